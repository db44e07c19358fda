#pragma once
// Frames the stage the same way on every screen shape. On its first frame it
// notes the view of the main (orthographic) camera: half-height = orthographic
// size, half-width = orthographic size × aspect. Every frame after that, so a
// window resized live is reframed at once:
// - with `maintainwidth`, the orthographic size becomes half-width / aspect, so
//   the width seen at start stays visible on narrower and wider screens alike;
//   with `keepHeight` too, the size never drops below the starting half-height,
//   so on a screen wider than the reference the sides widen instead of the top
//   and bottom being cut, and the whole starting view stays inside the screen;
// - without it, the camera moves sideways instead: x = (half-width − size ×
//   aspect) × `adaptposition` (that offset alone), y and z as at start.
//
// The starting half-width is measured at `referenceAspect` when set, so the
// framing a stage was authored for does not depend on the window's shape at
// launch (a phone started in portrait keeps the landscape stage's width).
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class Camera;
}

class CameraResolutionAdjustment : public engine::Component {
 public:
  bool maintainwidth = true;  // true: keep the width; false: shift the camera instead
  int adaptposition = 0;      // factor of the sideways shift (typically -1, 0 or 1)
  float referenceAspect = 0;  // aspect the orthographic size is authored for; 0: the screen's at start
  bool keepHeight = false;    // with maintainwidth, never show less than the starting height

  static void Describe(engine::TypeBuilder<CameraResolutionAdjustment>& t);

  // --- Hooks. ---
  // Notes the main camera's position, orthographic size and half-width.
  void Start() override;
  // Reframes the main camera for the current aspect.
  void Update() override;

  // --- Operations. ---
  // Visible half-width noted at start.
  float defaultwidth() const { return defaultwidth_; }
  // Orthographic size noted at start.
  float defaultheight() const { return defaultheight_; }
  // The orthographic size that shows the starting view on a screen of `aspect`.
  float SizeFor(float aspect) const;

 private:
  // render::Camera::main(), asked again only once the structure version moved on.
  render::Camera* MainCamera();

  float defaultwidth_ = 0;
  float defaultheight_ = 0;
  engine::Vec3 CameraPos_;
  bool started_ = false;
  engine::Ref<render::Camera> camera_;
  std::uint64_t cameraAt_ = 0;
  bool cameraKnown_ = false;
};
