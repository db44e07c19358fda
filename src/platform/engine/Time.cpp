/*
 * Forwards these clock calls to the engine that Engine::Get returns. No time is kept here, so the
 * readings, the clamping of the scale and the fixed-step flag all come from that engine.
 */
#include "platform/engine/Time.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

double Time::time() { return Engine::Get().gameTime(); }
double Time::realtimeSinceStartup() { return Engine::Get().realTime(); }
float Time::deltaTime() { return Engine::Get().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime(); }
float Time::timeScale() { return Engine::Get().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
std::uint64_t Time::frameCount() { return Engine::Get().frameCount(); }
bool Time::inFixedStep() { return Engine::Get().inFixedStep(); }

}  // namespace engine
