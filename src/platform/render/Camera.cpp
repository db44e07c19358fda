/*
 * Converts between world space and screen pixels, builds the view and projection matrices, and
 * picks the main camera. Pixels are mapped to -1..1 on both axes and scaled by half the view's
 * extent at the wanted depth; the way back divides by the same factors. The object's position and
 * rotation are applied at the world end. The main camera is cached per engine and searched for
 * again only when the cached answer may be out of date.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <cstdint>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/render/SceneQuery.h"
#include "platform/render/Screen.h"

namespace render {

using engine::Vec3;

void Camera::Describe(engine::TypeBuilder<Camera>& t) {
  t.Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundTop", &Camera::backgroundTop)
      .Field("backgroundBottom", &Camera::backgroundBottom)
      .Field("depth", &Camera::depth);
}
RG_COMPONENT(Camera)

float Camera::aspect() const { return aspectOverride_ > 0 ? aspectOverride_ : Screen::aspect(); }
// Zero means following the screen, so zero, a negative number or NaN acts like ResetAspect.
void Camera::SetAspect(float a) { aspectOverride_ = a > 0 ? a : 0; }
void Camera::ResetAspect() { aspectOverride_ = 0; }

namespace {
// The clamp keeps the tangent positive and finite, since it runs away as the half angle nears 90
// degrees. A field of view of 60 gives tan(30°), about 0.577.
float HalfTan(float fov) { return std::tan(engine::Clamp(fov, 1.0f, 179.0f) * engine::kDeg2Rad * 0.5f); }
}  // namespace

float Camera::HalfTanFov() const {
  // The field of view is a public field that can be written without a call, so a change is noticed
  // by comparing it here.
  if (!hasHalfTan_ || !engine::SameBits(halfTanOf_, fieldOfView)) {
    halfTan_ = HalfTan(fieldOfView);
    halfTanOf_ = fieldOfView;
    hasHalfTan_ = true;
  }
  return halfTan_;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 sp) const {
  const Screen::Pixels screen = Screen::size();
  // On a screen 800 pixels wide, x = 600 gives 2 * 600 / 800 - 1 = 0.5, halfway from the centre to
  // the right edge.
  const float nx = 2.0f * sp.x / float(screen.width) - 1.0f;
  const float ny = 2.0f * sp.y / float(screen.height) - 1.0f;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * AspectOn(screen), ny * orthographicSize, sp.z};
  } else {
    const float t = HalfTanFov();
    local = {nx * t * AspectOn(screen) * sp.z, ny * t * sp.z, sp.z};
  }
  return object().position() + object().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 local = object().rotation().Inverse() * (world - object().position());
  float nx, ny;
  if (orthographic) {
    nx = local.x / (orthographicSize * aspect());
    ny = local.y / orthographicSize;
  } else {
    const float t = HalfTan(fieldOfView);
    // A point in the camera's plane has no screen position; keep it finite.
    const float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    nx = local.x / (z * t * aspect());
    ny = local.y / (z * t);
  }
  return {(nx + 1) * 0.5f * float(Screen::width()), (ny + 1) * 0.5f * float(Screen::height()), local.z};
}

engine::Ray Camera::ScreenPointToRay(Vec3 sp) const {
  engine::Ray r;
  r.origin = ScreenToWorldPoint({sp.x, sp.y, nearClipPlane});
  if (orthographic) {
    r.direction = object().forward();
  } else {
    const float nx = 2.0f * sp.x / float(Screen::width()) - 1.0f;
    const float ny = 2.0f * sp.y / float(Screen::height()) - 1.0f;
    const float t = HalfTan(fieldOfView);
    // The offsets are those at depth 1, so scaling this vector by a depth gives the same point as
    // ScreenToWorldPoint before normalizing.
    r.direction = (object().rotation() * Vec3{nx * t * aspect(), ny * t, 1}).Normalized();
  }
  return r;
}

// A scale of one keeps the object's own scale out of the view, in line with the point conversions.
engine::Mat4 Camera::worldToCameraMatrix() const {
  engine::Mat4 flip;
  flip.at(2, 2) = -1;
  return flip * engine::Mat4::TRS(object().position(), object().rotation(), Vec3::One()).Inverse();
}

engine::Mat4 Camera::projectionMatrix() const {
  return orthographic ? engine::Mat4::Orthographic(orthographicSize, aspect(), nearClipPlane, farClipPlane)
                      : engine::Mat4::Perspective(engine::Clamp(fieldOfView, 1.0f, 179.0f), aspect(), nearClipPlane,
                                                  farClipPlane);
}

namespace {

// The main camera of one engine, as last worked out, and the structure version
// it was worked out at. Which camera is the main one changes only with the
// hierarchy (a camera added, removed, enabled, disabled, activated, moved or
// re-tagged, a scene loaded), each of which moves the structure version on;
// while it stands and the camera found lives, the answer stands.
struct MainCameraCache {
  engine::Ref<Camera> camera;
  std::uint64_t at = 0;
  bool known = false;
};

Camera* FindMain() {
  Camera* first = nullptr;
  for (Camera* c : detail::ActiveComponents<Camera>()) {
    if (!c->enabled()) continue;
    // A tagged camera ends the search at once; an untagged one is only remembered, because a
    // tagged one may still follow.
    if (c->object().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace

Camera* Camera::main() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return nullptr;
  MainCameraCache& cache = e->services().Get<MainCameraCache>();
  const std::uint64_t structure = engine::Object::structureVersion();
  if (!cache.known || cache.at != structure || cache.camera.expired()) {
    cache.camera.Reset(FindMain());
    cache.at = structure;
    cache.known = true;
  }
  return cache.camera.get();
}

}  // namespace render
