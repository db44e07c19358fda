#include "platform/puppet/PuppetTarget.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace puppet {

namespace {

// The turn Quat::Euler(degrees, 0, 0) gives, with the same products in the
// same order: its turns of zero degrees about y and z are exactly the identity
// (a sine of 0 and a cosine of 1), so only the turn about x is worked out.
engine::Quat TurnAboutX(float degrees) {
  constexpr engine::Quat kNoTurn{0, 0, 0, 1};
  return kNoTurn * engine::Quat::AngleAxis(degrees, engine::Vec3::Right()) * kNoTurn;
}

}  // namespace

void PuppetTarget::Describe(engine::TypeBuilder<PuppetTarget>& t) {
  t.Field("breathingAngle", &PuppetTarget::breathingAngle).Field("breathingPeriod", &PuppetTarget::breathingPeriod);
}
RG_COMPONENT(PuppetTarget)

void PuppetTarget::Awake() {
  breathers_.clear();
  const std::pair<const char*, float> parts[] = {{"spine", 0.4f}, {"chest", 0.6f}};
  for (auto [name, share] : parts) {
    engine::Object* found = nullptr;
    std::vector<engine::Object*> stack{&object()};
    while (!stack.empty() && !found) {
      engine::Object* cur = stack.back();
      stack.pop_back();
      if (cur->name() == name) found = cur;
      for (engine::Object* c : cur->children()) stack.push_back(c);
    }
    if (found) breathers_.push_back({engine::Ref<engine::Object>(found), found->localRotation(), share});
  }
}

void PuppetTarget::FixedUpdate() {
  if (!(breathingPeriod > 0) || !std::isfinite(breathingAngle)) return;
  float phase = float(std::sin(engine::Time::time() * 2 * engine::kPi / breathingPeriod));
  for (const Breather& b : breathers_)
    if (engine::Object* o = b.bone.get()) o->SetLocalRotation(b.rest * TurnAboutX(breathingAngle * b.share * phase));
}

}  // namespace puppet
