#include "ragdoll/ImpactSparks.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/render/Lighting.h"
#include "platform/render/ParticleSystem.h"

namespace ImpactSparks {

namespace {
constexpr double kGapSeconds = 0.1;
// The last spray and when it started; it goes with its scene, so a new scene
// (or a new run) starts without one.
engine::Ref<engine::Object> lastSpray;
double lastSprayTime = 0;
}  // namespace

bool IsHardImpact(float speed, float breakSpeed) {
  return speed >= std::max(kMinSpeed, breakSpeed * kShareOfBreakSpeed);
}

engine::Object* Spawn(engine::Scene& scene, engine::Vec3 point) {
  if (render::CurrentQuality() == render::Quality::Low) return nullptr;
  const double now = engine::Time::time();
  if (lastSpray && now - lastSprayTime < kGapSeconds) return nullptr;
  engine::Object* spray = scene.CreateObject("HitSparks");
  spray->SetActive(false);
  spray->SetPosition(point);
  auto* ps = spray->AddComponent<render::ParticleSystem>();
  ps->effect = render::ParticleEffect::HitSpark;
  ps->detail = true;
  spray->SetActive(true);
  scene.engine().Destroy(spray, kLifeSeconds);
  lastSpray.Reset(spray);
  lastSprayTime = now;
  return spray;
}

}  // namespace ImpactSparks
