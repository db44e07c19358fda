/*
 * Holds a line's points and answers questions about them in world space. bounds() asks
 * WorldPoint() for each point, which takes it from the range-checked GetPosition() and applies the
 * object's transform unless the points are world positions already. SetPositionCount() has to make
 * room before SetPosition() can fill an index.
 */
#include "platform/render/LineRenderer.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace render {

void LineRenderer::Describe(engine::TypeBuilder<LineRenderer>& t) {
  t.Field("positions", &LineRenderer::positions)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("material", &LineRenderer::material);
}
RG_COMPONENT(LineRenderer)

void LineRenderer::SetPositionCount(int count) { positions.resize(std::size_t(count < 0 ? 0 : count)); }

void LineRenderer::SetPosition(int index, engine::Vec3 p) {
  if (index < 0 || index >= positionCount()) {
    engine::Log::Error("LineRenderer on " + object().name() + ": point " + std::to_string(index) + " out of range (" +
                       std::to_string(positionCount()) + " points)");
    return;
  }
  positions[std::size_t(index)] = p;
}

engine::Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    engine::Log::Error("LineRenderer on " + object().name() + ": point " + std::to_string(index) + " out of range (" +
                       std::to_string(positionCount()) + " points)");
    return {};
  }
  return positions[std::size_t(index)];
}

engine::Vec3 LineRenderer::WorldPoint(int index) const {
  engine::Vec3 p = GetPosition(index);
  // In object space an index out of range ends up at the object's position, because the origin
  // GetPosition() returns is transformed too.
  return useWorldSpace ? p : object().TransformPoint(p);
}

engine::Bounds LineRenderer::bounds() const {
  if (positions.empty()) return {object().position(), {}};
  // Starting from the first point, not from a default box, keeps the world origin out of the
  // bounds.
  engine::Bounds b{WorldPoint(0), {}};
  for (int i = 1; i < positionCount(); ++i) b.Encapsulate(WorldPoint(i));
  return b;
}

}  // namespace render
