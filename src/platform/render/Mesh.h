#pragma once
// The built-in shapes, as triangle lists with normals and texture coordinates.
// Each is centred on its object's origin, one unit in size as the usual game
// primitives are: box 1x1x1, sphere diameter 1, capsule height 2 and diameter 1
// (along y), cylinder height 2 and diameter 1, plane 10x10 on x/z facing +y,
// quad 1x1 on x/y facing -z (toward a camera looking along +z).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"

namespace render {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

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
// Shapes are written by name in scene data: "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad".
template <>
struct FieldTraits<render::PrimitiveType, void> {
  static const char* Name() { return "shape (Box, Sphere, Capsule, Cylinder, Plane or Quad)"; }
  static std::string Read(const nlohmann::json& v, render::PrimitiveType& out, RefResolver&);
  static nlohmann::json Write(render::PrimitiveType t) { return render::Mesh::NameOf(t); }
};
}  // namespace engine
