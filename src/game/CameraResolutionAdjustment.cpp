/*
 * Start measures the main camera once, and Update turns those start values and the current aspect
 * into a new size or sideways position each frame. Update does nothing until Start has found a
 * camera. Both of its branches write absolute values instead of adding to the last frame's, so the
 * framing does not drift.
 */
#include "game/CameraResolutionAdjustment.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"

RG_COMPONENT(CameraResolutionAdjustment)

void CameraResolutionAdjustment::Describe(engine::TypeBuilder<CameraResolutionAdjustment>& t) {
  t.Field("maintainwidth", &CameraResolutionAdjustment::maintainwidth)
      .Field("adaptposition", &CameraResolutionAdjustment::adaptposition)
      .Field("referenceAspect", &CameraResolutionAdjustment::referenceAspect)
      .Field("keepHeight", &CameraResolutionAdjustment::keepHeight);
}

void CameraResolutionAdjustment::Start() {
  render::Camera* cam = render::Camera::main();
  if (!cam) {
    engine::Log::Warning("CameraResolutionAdjustment on " + object().name() + ": no main camera to frame");
    return;
  }
  CameraPos_ = cam->object().position();
  defaultheight_ = cam->orthographicSize;
  const float aspect = referenceAspect > 0 ? referenceAspect : cam->aspect();
  defaultwidth_ = cam->orthographicSize * aspect;
  started_ = true;
}

float CameraResolutionAdjustment::SizeFor(float aspect) const {
  // A starting size of 5 at aspect 2 gives a half-width of 10: aspect 1.6 then needs 6.25, and
  // aspect 2.5 needs 4, which keepHeight raises to 5.
  const float size = defaultwidth_ / aspect;
  return keepHeight ? std::max(size, defaultheight_) : size;
}

render::Camera* CameraResolutionAdjustment::MainCamera() {
  // Which camera is the main one changes only with the hierarchy: a camera
  // added, removed, enabled, disabled, moved in the hierarchy or re-tagged, each
  // of which changes the structure version; while it stands, the answer stands.
  const std::uint64_t structure = engine::Object::structureVersion();
  // cameraKnown_ forces the first lookup even when the structure version equals cameraAt_'s
  // initial 0.
  if (!cameraKnown_ || structure != cameraAt_) {
    camera_.Reset(render::Camera::main());
    cameraAt_ = structure;
    cameraKnown_ = true;
  }
  return camera_.get();
}

void CameraResolutionAdjustment::Update() {
  render::Camera* cam = MainCamera();
  if (!started_ || !cam) return;
  const float aspect = cam->aspect();
  // The negated form rejects NaN as well as zero and negative aspects, before SizeFor divides.
  if (!(aspect > 0)) return;
  if (maintainwidth) {
    cam->orthographicSize = SizeFor(aspect);
  } else {
    const float x = (defaultwidth_ - cam->orthographicSize * aspect) * float(adaptposition);
    cam->object().SetPosition({x, CameraPos_.y, CameraPos_.z});
  }
}
