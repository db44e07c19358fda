// The built-in shapes as the renderer draws them: whole triangles inside their
// stated bounds, unit normals pointing out of closed shapes, and round shapes
// shaded smoothly (no seam where two faces of the mesh meet).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/Mesh.h"

namespace {

using engine::Vec3;
using render::Mesh;
using render::PrimitiveType;

struct Shape {
  PrimitiveType type;
  bool closed;  // a solid around its origin: normals point away from it
  bool smooth;  // one normal wherever the surface passes
};

const Shape kShapes[] = {
    {PrimitiveType::Box, true, false},        {PrimitiveType::Sphere, true, true},
    {PrimitiveType::Capsule, true, true},     {PrimitiveType::Cylinder, true, false},
    {PrimitiveType::Plane, false, false},     {PrimitiveType::Quad, false, false},
    {PrimitiveType::RoundedBox, true, true},  {PrimitiveType::Cone, true, false},
    {PrimitiveType::SmallSphere, true, true},
};

TEST(MeshShapesTest, EveryShapeIsWholeTrianglesInItsBoundsWithOutwardNormals) {
  ASSERT_EQ(std::size(kShapes), std::size_t(render::kPrimitiveCount));
  for (const Shape& s : kShapes) {
    const Mesh& m = Mesh::Primitive(s.type);
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.name, Mesh::NameOf(s.type));
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const render::Vertex& v : m.vertices) {
      EXPECT_NEAR(v.normal.Length(), 1, 1e-4f);
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
      if (s.closed) {
        EXPECT_GT(engine::Dot(v.normal, v.position), 0) << "normal points inward";
      }
    }
    // The mesh fills its stated box exactly (the renderer's bounds come from it).
    for (int a = 0; a < 3; ++a) {
      const float e = a == 0 ? m.extents.x : a == 1 ? m.extents.y : m.extents.z;
      EXPECT_NEAR(a == 0 ? hi.x : a == 1 ? hi.y : hi.z, e, 1e-4f) << "axis " << a;
      EXPECT_NEAR(a == 0 ? lo.x : a == 1 ? lo.y : lo.z, -e, 1e-4f) << "axis " << a;
    }
    if (!s.closed) continue;
    // Every triangle faces the way its normals do (none is turned inside out).
    for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
      const Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, c = m.vertices[i + 2].position;
      const Vec3 face = engine::Cross(b - a, c - a);
      if (face.Length() < 1e-6f) continue;  // a sliver at a pole
      const Vec3 n = m.vertices[i].normal + m.vertices[i + 1].normal + m.vertices[i + 2].normal;
      EXPECT_GT(engine::Dot(face, n), 0) << "triangle " << i / 3;
    }
  }
}

TEST(MeshShapesTest, RoundShapesHaveOneNormalWhereverTheirSurfacePasses) {
  for (const Shape& s : kShapes) {
    if (!s.smooth) continue;
    const Mesh& m = Mesh::Primitive(s.type);
    SCOPED_TRACE(m.name);
    std::map<std::tuple<long, long, long>, Vec3> normalAt;
    int shared = 0;
    for (const render::Vertex& v : m.vertices) {
      const auto key = std::make_tuple(std::lround(v.position.x * 1e4), std::lround(v.position.y * 1e4),
                                       std::lround(v.position.z * 1e4));
      auto [it, fresh] = normalAt.emplace(key, v.normal);
      if (fresh) continue;
      ++shared;
      EXPECT_LT((it->second - v.normal).Length(), 1e-3f)
          << "a crease at " << v.position.x << " " << v.position.y << " " << v.position.z;
    }
    EXPECT_GT(shared, 0);
  }
}

TEST(MeshShapesTest, NewShapesAreReadByName) {
  engine::NullResolver nr;
  for (PrimitiveType t : {PrimitiveType::RoundedBox, PrimitiveType::Cone, PrimitiveType::SmallSphere}) {
    PrimitiveType read = PrimitiveType::Box;
    EXPECT_EQ(engine::FieldTraits<PrimitiveType>::Read(Mesh::NameOf(t), read, nr), "");
    EXPECT_EQ(read, t);
    EXPECT_EQ(engine::FieldTraits<PrimitiveType>::Read(int(t), read, nr), "");
  }
  PrimitiveType read{};
  EXPECT_NE(engine::FieldTraits<PrimitiveType>::Read(render::kPrimitiveCount, read, nr), "");
}

}  // namespace
