#pragma once
// Plain settings records used by the joints and wheels, and how scene data reads
// them: a JSON object whose keys are the member names (absent keys keep defaults).
#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"

namespace physics {

// Angle limits of a hinge, in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
  float bounciness = 0;
  static constexpr auto kFields = std::make_tuple(std::pair{"min", &JointLimits::min}, std::pair{"max", &JointLimits::max},
                                                  std::pair{"bounciness", &JointLimits::bounciness});
};

// A motor turning a hinge toward a target angular velocity (degrees per second)
// with at most `force` (newton metres).
struct JointMotor {
  float targetVelocity = 0;
  float force = 0;
  bool freeSpin = false;
  static constexpr auto kFields = std::make_tuple(std::pair{"targetVelocity", &JointMotor::targetVelocity},
                                                  std::pair{"force", &JointMotor::force},
                                                  std::pair{"freeSpin", &JointMotor::freeSpin});
};

// A spring (stiffness, damping) toward a target position; wheel suspensions use
// its spring and damper (not targetPosition).
struct JointSpring {
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;
  static constexpr auto kFields = std::make_tuple(std::pair{"spring", &JointSpring::spring},
                                                  std::pair{"damper", &JointSpring::damper},
                                                  std::pair{"targetPosition", &JointSpring::targetPosition});
};

// A limit of a configurable joint: distance in metres (linear) or an angle in degrees.
struct SoftJointLimit {
  float limit = 0;
  float bounciness = 0;
  float contactDistance = 0;
  static constexpr auto kFields = std::make_tuple(std::pair{"limit", &SoftJointLimit::limit},
                                                  std::pair{"bounciness", &SoftJointLimit::bounciness},
                                                  std::pair{"contactDistance", &SoftJointLimit::contactDistance});
};

// A drive of a configurable joint: a spring of `positionSpring` toward the target
// position or rotation, damped by `positionDamper`, plus a push toward the target
// velocity of up to positionDamper × |target velocity|, that push capped at
// `maximumForce`. Stiffness too high for the bodies' masses at 0.02 s steps is
// lowered to the largest stable value.
struct JointDrive {
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = engine::kInfinity;
  static constexpr auto kFields = std::make_tuple(std::pair{"positionSpring", &JointDrive::positionSpring},
                                                  std::pair{"positionDamper", &JointDrive::positionDamper},
                                                  std::pair{"maximumForce", &JointDrive::maximumForce});
};

// Freedom of one axis of a configurable joint.
enum class ConfigurableJointMotion { Locked, Limited, Free };
// Which drives turn a configurable joint: angularXDrive and angularYZDrive, or slerpDrive on all axes.
enum class RotationDriveMode { XYAndZ, Slerp };

// Reads a settings record from a JSON object by its member names.
template <class S>
struct RecordTraits {
  static const char* Name() { return "settings object"; }
  static std::string Read(const nlohmann::json& v, S& out, engine::RefResolver& r) {
    if (!v.is_object()) return engine::TypeError("object", v);
    S tmp = out;
    std::string error;
    for (auto it = v.begin(); it != v.end() && error.empty(); ++it) {
      bool known = false;
      std::apply([&](auto... f) { (ReadOne(it.key(), it.value(), tmp, f, known, error, r), ...); }, S::kFields);
      if (!known) error = "unknown key \"" + it.key() + "\"";
    }
    if (error.empty()) out = tmp;
    return error;
  }
  static nlohmann::json Write(const S& s) {
    nlohmann::json j = nlohmann::json::object();
    std::apply([&](auto... f) { ((j[f.first] = engine::FieldTraits<std::remove_cvref_t<decltype(s.*(f.second))>>::Write(s.*(f.second))), ...); },
               S::kFields);
    return j;
  }

 private:
  template <class F>
  static void ReadOne(const std::string& key, const nlohmann::json& v, S& s, const F& f, bool& known, std::string& error,
                      engine::RefResolver& r) {
    if (known || key != f.first) return;
    known = true;
    using M = std::remove_cvref_t<decltype(s.*(f.second))>;
    std::string e = engine::FieldTraits<M>::Read(v, s.*(f.second), r);
    if (!e.empty()) error = key + ": " + e;
  }
};

}  // namespace physics

template <>
struct engine::FieldTraits<physics::JointLimits> : physics::RecordTraits<physics::JointLimits> {};
template <>
struct engine::FieldTraits<physics::JointMotor> : physics::RecordTraits<physics::JointMotor> {};
template <>
struct engine::FieldTraits<physics::JointSpring> : physics::RecordTraits<physics::JointSpring> {};
template <>
struct engine::FieldTraits<physics::SoftJointLimit> : physics::RecordTraits<physics::SoftJointLimit> {};
template <>
struct engine::FieldTraits<physics::JointDrive> : physics::RecordTraits<physics::JointDrive> {};
