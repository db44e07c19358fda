#pragma once
// An axis-aligned box in world space (a collider's or a renderer's bounds).
#include <algorithm>

#include "platform/engine/Math.h"

namespace engine {

struct Bounds {
  engine::Vec3 center;
  engine::Vec3 extents;  // half the size on each axis

  // The full size on each axis.
  engine::Vec3 size() const { return extents * 2.0f; }
  engine::Vec3 min() const { return center - extents; }
  engine::Vec3 max() const { return center + extents; }
  // True when `p` lies inside or on the box.
  bool Contains(engine::Vec3 p) const {
    engine::Vec3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  // True when the two boxes overlap or touch.
  bool Intersects(const Bounds& o) const {
    engine::Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // Grows the box to hold `p`.
  void Encapsulate(engine::Vec3 p) {
    engine::Vec3 a = min(), b = max();
    a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
    b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
    center = (a + b) * 0.5f;
    extents = (b - a) * 0.5f;
  }
};

}  // namespace engine
