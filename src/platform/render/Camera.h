#pragma once
// A camera on an object: it looks along its object's forward (+z) with the
// object's up as up. Perspective or orthographic; its aspect follows the screen
// (so a window resize changes it) unless set by hand.
//
// Screen points are pixels with the origin at the bottom-left, y upward; a
// screen point's z is a depth: the distance in world units in front of the
// camera, along its forward direction.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Screen.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

class Camera : public engine::Component {
 public:
  bool orthographic = false;
  // Half the view's height in world units (orthographic).
  float orthographicSize = 5;
  // Vertical field of view in degrees (perspective).
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // The background: a vertical gradient from `backgroundTop` to `backgroundBottom`.
  engine::Color backgroundTop{0.53f, 0.74f, 0.92f, 1};
  engine::Color backgroundBottom{0.93f, 0.90f, 0.84f, 1};
  // Kept from scene data; the renderer draws the view of Camera::main() alone.
  float depth = 0;

  static void Describe(engine::TypeBuilder<Camera>& t);

  // width / height of the screen, or the value set by SetAspect.
  float aspect() const;
  // Fixes the aspect (until ResetAspect).
  void SetAspect(float aspect);
  // Lets the aspect follow the screen again.
  void ResetAspect();

  // The world point at screen pixel (x, y) and depth z in front of the camera.
  engine::Vec3 ScreenToWorldPoint(engine::Vec3 screenPointWithDepth) const;
  // The screen pixel of a world point; z is its depth in front of the camera.
  engine::Vec3 WorldToScreenPoint(engine::Vec3 world) const;
  // The ray from the near plane through a screen pixel (z ignored).
  engine::Ray ScreenPointToRay(engine::Vec3 screenPoint) const;
  engine::Ray ScreenPointToRay(engine::Vec2 screenPoint) const {
    return ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  }

  // World to camera space (camera looks along -z there, as OpenGL expects).
  engine::Mat4 worldToCameraMatrix() const;
  engine::Mat4 projectionMatrix() const;

  // The first active, enabled camera tagged "MainCamera" (active scene first,
  // then the survivors), else the first active, enabled camera; null if none.
  static Camera* main();

 private:
  // aspect() on a screen of `s`.
  float AspectOn(Screen::Pixels s) const {
    return aspectOverride_ > 0 ? aspectOverride_ : float(s.width) / float(s.height);
  }
  // The tangent of half the field of view, kept for the field of view it was
  // worked out for (the point conversions run every frame).
  float HalfTanFov() const;
  float aspectOverride_ = 0;
  mutable bool hasHalfTan_ = false;
  mutable float halfTanOf_ = 0, halfTan_ = 0;
};

}  // namespace render
