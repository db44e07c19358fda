/*
 * Builds the built-in shapes and reads shape names from scene data. Flat shapes are put together
 * by Quad(), round ones by Revolve() from a profile of rings, and the rounded box from its own
 * grid; all of them end in Tri(), which appends three unindexed vertices. Primitive() makes the
 * whole table on its first call and hands out references into it from then on. The order of shapes
 * there, in NameOf() and in PrimitiveType has to agree, since the enum value is the index.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

using engine::Vec2;
using engine::Vec3;

namespace {

void Tri(Mesh& m, Vertex a, Vertex b, Vertex c) {
  m.vertices.push_back(a);
  m.vertices.push_back(b);
  m.vertices.push_back(c);
}

// Corners go round the edge in order: u grows from p0 to p1 and v from p0 to p3. Both triangles
// share the diagonal p0-p2 and keep the winding of the corners.
void Quad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec2 uvScale = {1, 1}) {
  Vertex a{p0, n, {0, 0}}, b{p1, n, {uvScale.x, 0}}, c{p2, n, {uvScale.x, uvScale.y}}, d{p3, n, {0, uvScale.y}};
  Tri(m, a, b, c);
  Tri(m, a, c, d);
}

Mesh MakeBox() {
  Mesh m;
  const float h = 0.5f;
  // Each face: four corners counter-clockwise seen from outside.
  Quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  Quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  Quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  Quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  Quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  Quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  m.extents = {h, h, h};
  return m;
}

// A surface of revolution about y: `profile` gives (radius, y, normal radius, normal y) per ring.
Mesh Revolve(const std::vector<std::array<float, 4>>& profile, int segments) {
  Mesh m;
  for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      float a0 = 2 * engine::kPi * float(s) / float(segments), a1 = 2 * engine::kPi * float(s + 1) / float(segments);
      // The normal has its own radial part, separate from the ring's radius, so a ring of radius 0
      // can still carry a sideways normal, as the cone's tip does.
      auto vert = [&](const std::array<float, 4>& p, float a, float u, float v) {
        return Vertex{{p[0] * std::cos(a), p[1], p[0] * std::sin(a)},
                      Vec3{p[2] * std::cos(a), p[3], p[2] * std::sin(a)}.Normalized(),
                      {u, v}};
      };
      // The last segment ends at u = 1 instead of going back to 0, so the texture does not run
      // backwards across the seam.
      float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
      float v0 = float(r) / float(profile.size() - 1), v1 = float(r + 1) / float(profile.size() - 1);
      Vertex a = vert(profile[r], a0, u0, v0), b = vert(profile[r], a1, u1, v0);
      Vertex c = vert(profile[r + 1], a1, u1, v1), d = vert(profile[r + 1], a0, u0, v1);
      // This order faces outward only when the profile runs from bottom to top along the outside.
      // Where a ring has radius 0, one of the two triangles has no area.
      Tri(m, a, c, b);
      Tri(m, a, d, c);
    }
  }
  return m;
}

// Rings of a hemisphere of radius `rad` centred at y = `cy`, from the pole (top) or to the pole.
void Hemisphere(std::vector<std::array<float, 4>>& out, float rad, float cy, bool bottom, int rings) {
  for (int i = 0; i <= rings; ++i) {
    float t = float(i) / float(rings);
    // The angle runs from -90 to 0 degrees for the bottom half and from 0 to 90 for the top, so y
    // rises in both, as Revolve() needs. With rad 0.5, cy 0 and 10 rings, ring 5 of the bottom is
    // at -45 degrees: radius 0.354, y -0.354.
    float ang = bottom ? -engine::kPi / 2 + t * engine::kPi / 2 : t * engine::kPi / 2;
    float c = std::cos(ang), s = std::sin(ang);
    out.push_back({rad * c, cy + rad * s, c, s});
  }
}

Mesh MakeSphere(int rings = 10, int segments = 28) {
  std::vector<std::array<float, 4>> p;
  Hemisphere(p, 0.5f, 0, true, rings);
  // The top half starts with the same equator ring, so one of the two is dropped to avoid a band
  // of no height.
  p.pop_back();
  std::vector<std::array<float, 4>> top;
  Hemisphere(top, 0.5f, 0, false, rings);
  p.insert(p.end(), top.begin(), top.end());
  Mesh m = Revolve(p, segments);
  m.extents = {0.5f, 0.5f, 0.5f};
  return m;
}

Mesh MakeCapsule() {
  std::vector<std::array<float, 4>> p;
  // Both equator rings stay here: they lie at y = -0.5 and y = 0.5, and the band Revolve() puts
  // between them is the straight side.
  Hemisphere(p, 0.5f, -0.5f, true, 8);
  std::vector<std::array<float, 4>> top;
  Hemisphere(top, 0.5f, 0.5f, false, 8);
  p.insert(p.end(), top.begin(), top.end());
  Mesh m = Revolve(p, 28);
  m.extents = {0.5f, 1, 0.5f};
  return m;
}

Mesh MakeCylinder() {
  // The rim rings appear twice, at the same place but with different normals, which keeps the edge
  // between cap and side sharp. The bands between the twins have no area.
  Mesh m = Revolve(
      {{0, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}, {0.5f, 1, 0, 1}, {0, 1, 0, 1}}, 28);
  m.extents = {0.5f, 1, 0.5f};
  return m;
}

Mesh MakePlane() {
  Mesh m;
  Quad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  m.extents = {5, 0, 5};
  return m;
}

Mesh MakeQuad() {
  Mesh m;
  Quad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  m.extents = {0.5f, 0.5f, 0};
  return m;
}

// A unit cube whose edges and corners are rounded with radius `kRound`: each face
// is a grid whose points are pushed onto the surface around the inner box
// (half size 0.5 - kRound), so the normals turn smoothly over every edge.
Mesh MakeRoundedBox() {
  constexpr float kRound = 0.2f;
  constexpr int kSteps = 3;  // grid steps across each rounded band
  const float inner = 0.5f - kRound;
  // Grid coordinates along one axis: even angle steps over the rounded bands.
  std::vector<float> coords;
  // Tangents space the points evenly by angle. The offsets past 0.3 are 0.2 * tan(15, 30, 45
  // degrees), giving 0.354, 0.415 and exactly 0.5, the cube's face. With the mirrored half that
  // makes 8 coordinates, so 7 x 7 cells per face.
  for (int j = kSteps; j >= 1; --j)
    coords.push_back(-(inner + kRound * std::tan(engine::kPi / 4 * float(j) / float(kSteps))));
  coords.push_back(-inner);
  coords.push_back(inner);
  for (int j = 1; j <= kSteps; ++j)
    coords.push_back(inner + kRound * std::tan(engine::kPi / 4 * float(j) / float(kSteps)));
  auto onSurface = [&](Vec3 p) {
    // q is the nearest point of the inner box. A grid point lies on a cube face, 0.2 outside that
    // box, so p - q is never zero and can be normalised. For example (0.5, 0.5, 0) gives q = (0.3,
    // 0.3, 0) and a diagonal normal, and lands at (0.441, 0.441, 0).
    const Vec3 q{std::clamp(p.x, -inner, inner), std::clamp(p.y, -inner, inner), std::clamp(p.z, -inner, inner)};
    const Vec3 n = (p - q).Normalized();
    return Vertex{q + n * kRound, n, {p.x + 0.5f, p.y + 0.5f}};
  };
  Mesh m;
  const int n = int(coords.size());
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-0.5f, 0.5f})
      for (int a = 0; a + 1 < n; ++a)
        for (int b = 0; b + 1 < n; ++b) {
          // The other two axes follow in cyclic order, so a cell's corners run counter-clockwise
          // from outside on the +0.5 side and clockwise on the -0.5 side; the swap below evens
          // this out.
          auto at = [&](int i, int j) {
            float c[3];
            c[axis] = side;
            c[(axis + 1) % 3] = coords[std::size_t(i)];
            c[(axis + 2) % 3] = coords[std::size_t(j)];
            return onSurface({c[0], c[1], c[2]});
          };
          Vertex v0 = at(a, b), v1 = at(a + 1, b), v2 = at(a + 1, b + 1), v3 = at(a, b + 1);
          // Wind each triangle counter-clockwise seen from outside.
          if (engine::Dot(engine::Cross(v1.position - v0.position, v2.position - v0.position), v0.normal + v2.normal) <
              0)
            std::swap(v1, v3);
          Tri(m, v0, v1, v2);
          Tri(m, v0, v2, v3);
        }
  m.extents = {0.5f, 0.5f, 0.5f};
  return m;
}

// Base disc at y = -0.5, tip at y = +0.5; the side's normal leans up by the slope.
Mesh MakeCone() {
  // The side goes in by 0.5 while rising by 1, along (-0.5, 1); (1, 0.5) is at right angles to it.
  const Vec3 side = Vec3{1, 0.5f, 0}.Normalized();
  Mesh m =
      Revolve({{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}, {0.5f, -0.5f, side.x, side.y}, {0, 0.5f, side.x, side.y}}, 20);
  m.extents = {0.5f, 0.5f, 0.5f};
  return m;
}

}  // namespace

const Mesh& Mesh::Primitive(PrimitiveType type) {
  // Built once and never changed, so references to the meshes stay valid for the rest of the run.
  static const std::array<Mesh, kPrimitiveCount> meshes = [] {
    std::array<Mesh, kPrimitiveCount> a{MakeBox(),  MakeSphere(),     MakeCapsule(), MakeCylinder(),   MakePlane(),
                                        MakeQuad(), MakeRoundedBox(), MakeCone(),    MakeSphere(5, 16)};
    for (int i = 0; i < kPrimitiveCount; ++i) a[std::size_t(i)].name = NameOf(PrimitiveType(i));
    return a;
  }();
  // A value outside the enum falls back to entry 0, the box, as NameOf() does.
  int i = int(type);
  return meshes[std::size_t(i >= 0 && i < kPrimitiveCount ? i : 0)];
}

const char* Mesh::NameOf(PrimitiveType type) {
  static const char* names[kPrimitiveCount] = {"Box",  "Sphere",     "Capsule", "Cylinder",   "Plane",
                                               "Quad", "RoundedBox", "Cone",    "SmallSphere"};
  int i = int(type);
  return i >= 0 && i < kPrimitiveCount ? names[i] : "Box";
}

}  // namespace render

namespace engine {

std::string FieldTraits<render::PrimitiveType, void>::Read(const nlohmann::json& v, render::PrimitiveType& out,
                                                           RefResolver&) {
  if (v.is_string()) {
    // Names have to match exactly, including case; `out` is written only on a match.
    for (int i = 0; i < render::kPrimitiveCount; ++i)
      if (v.get<std::string>() == render::Mesh::NameOf(render::PrimitiveType(i))) {
        out = render::PrimitiveType(i);
        return {};
      }
    return "unknown shape \"" + v.get<std::string>() + "\"";
  }
  // The enum's number is accepted too, 0 to 8; a number with a fraction part, even 1.0, is a type
  // error.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < render::kPrimitiveCount) {
    out = render::PrimitiveType(int(v.get<std::int64_t>()));
    return {};
  }
  return TypeError(Name(), v);
}

}  // namespace engine
