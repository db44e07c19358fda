#pragma once
// The built-in shapes, as triangle lists with normals and texture coordinates.
// Each is centred on its object's origin, one unit in size as the usual game
// primitives are: box 1x1x1, sphere diameter 1, capsule height 2 and diameter 1
// (along y), cylinder height 2 and diameter 1, plane 10x10 on x/z facing +y,
// quad 1x1 on x/y facing -z (toward a camera looking along +z); rounded box
// 1x1x1 with smoothly rounded edges and corners (for bodies, shoes, clothes),
// cone height 1 and base diameter 1 with its tip at +y (spikes, horns), and a
// coarser sphere of diameter 1 for small details (eyes, buttons, bubbles).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"

namespace render {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad, RoundedBox, Cone, SmallSphere };
inline constexpr int kPrimitiveCount = 9;

struct Vertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
  engine::Color color = engine::Color::White();
};

struct Mesh {
  std::vector<Vertex> vertices;  // three per triangle
  engine::Vec3 extents;          // half size of the local bounding box
  std::string name;

  // The shared mesh of a built-in shape.
  static const Mesh& Primitive(PrimitiveType type);
  static const char* NameOf(PrimitiveType type);
};

}  // namespace render

namespace engine {
// Shapes are written by name in scene data: "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad",
// "RoundedBox", "Cone", "SmallSphere".
template <>
struct FieldTraits<render::PrimitiveType, void> {
  static const char* Name() {
    return "shape (Box, Sphere, Capsule, Cylinder, Plane, Quad, RoundedBox, Cone or SmallSphere)";
  }
  static std::string Read(const nlohmann::json& v, render::PrimitiveType& out, RefResolver&);
  static nlohmann::json Write(render::PrimitiveType t) { return render::Mesh::NameOf(t); }
};
}  // namespace engine
