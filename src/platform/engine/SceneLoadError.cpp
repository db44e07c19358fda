/*
 * Logs how many messages are held when Awake runs; ones added later go uncounted.
 */
#include "platform/engine/SceneLoadError.h"

#include "platform/engine/Log.h"

namespace engine {

void SceneLoadError::Awake() {
  Log::Error("showing the scene error screen (" + std::to_string(messages.size()) + " error(s))");
}

RG_COMPONENT(SceneLoadError)

}  // namespace engine
