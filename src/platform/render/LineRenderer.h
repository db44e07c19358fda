#pragma once
// A line through points, drawn as a flat ribbon facing the camera whose width
// runs from `startWidth` at the first point to `endWidth` at the last.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

class LineRenderer : public RenderComponent {
 public:
  // The points; world positions when `useWorldSpace`, else in the object's space.
  std::vector<engine::Vec3> positions{engine::Vec3{}, engine::Vec3{0, 1, 0}};
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  // Dark by default, so an elastic line reads against a light sky.
  engine::Color startColor{0.16f, 0.17f, 0.22f, 1};
  engine::Color endColor{0.16f, 0.17f, 0.22f, 1};
  bool useWorldSpace = true;
  // Optional material (its colour multiplies the line colours).
  MaterialRef material;

  static void Describe(engine::TypeBuilder<LineRenderer>& t);

  // Number of points.
  int positionCount() const { return int(positions.size()); }
  // Resizes the point list (new points at the origin); negative counts become 0.
  void SetPositionCount(int count);
  // Sets point `index`; an index out of range logs an error and changes nothing.
  void SetPosition(int index, engine::Vec3 p);
  // Point `index`, or the origin (and a logged error) when out of range.
  engine::Vec3 GetPosition(int index) const;
  // Point `index` in world space.
  engine::Vec3 WorldPoint(int index) const;
  engine::Bounds bounds() const override;
};

}  // namespace render
