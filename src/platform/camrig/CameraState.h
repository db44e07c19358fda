#pragma once
// The camera state a virtual camera's pipeline computes each frame, and the
// stages of that pipeline. Extensions see the state after every stage.
#include "platform/engine/Math.h"

namespace camrig {

// Pipeline stages, in the order they run.
enum class RigStage {
  Body,      // position: follow target plus offset, damped
  Aim,       // orientation: toward the look-at target, damped
  Noise,     // procedural shake added as a correction
  Finalize,  // last chance to change the raw pose before it is applied
};

struct CameraState {
  engine::Vec3 rawPosition;            // pose computed by the body stage
  engine::Quat rawOrientation;         // pose computed by the aim stage
  engine::Vec3 positionCorrection;     // added on top of the raw position (noise)
  engine::Quat orientationCorrection;  // applied after the raw orientation (noise)
  engine::Vec3 referenceLookAt;        // the look-at point used by the aim stage
  bool hasLookAt = false;              // whether referenceLookAt is set

  // The position the camera is put at.
  engine::Vec3 finalPosition() const { return rawPosition + positionCorrection; }
  // The orientation the camera is given.
  engine::Quat finalOrientation() const { return (rawOrientation * orientationCorrection).Normalized(); }
};

}  // namespace camrig
