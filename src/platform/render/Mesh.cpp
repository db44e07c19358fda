#include "platform/render/Mesh.h"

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
      auto vert = [&](const std::array<float, 4>& p, float a, float u, float v) {
        return Vertex{{p[0] * std::cos(a), p[1], p[0] * std::sin(a)}, Vec3{p[2] * std::cos(a), p[3], p[2] * std::sin(a)}.Normalized(), {u, v}};
      };
      float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
      float v0 = float(r) / float(profile.size() - 1), v1 = float(r + 1) / float(profile.size() - 1);
      Vertex a = vert(profile[r], a0, u0, v0), b = vert(profile[r], a1, u1, v0);
      Vertex c = vert(profile[r + 1], a1, u1, v1), d = vert(profile[r + 1], a0, u0, v1);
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
    float ang = bottom ? -engine::kPi / 2 + t * engine::kPi / 2 : t * engine::kPi / 2;
    float c = std::cos(ang), s = std::sin(ang);
    out.push_back({rad * c, cy + rad * s, c, s});
  }
}

Mesh MakeSphere() {
  std::vector<std::array<float, 4>> p;
  Hemisphere(p, 0.5f, 0, true, 10);
  p.pop_back();
  std::vector<std::array<float, 4>> top;
  Hemisphere(top, 0.5f, 0, false, 10);
  p.insert(p.end(), top.begin(), top.end());
  Mesh m = Revolve(p, 28);
  m.extents = {0.5f, 0.5f, 0.5f};
  return m;
}

Mesh MakeCapsule() {
  std::vector<std::array<float, 4>> p;
  Hemisphere(p, 0.5f, -0.5f, true, 8);
  std::vector<std::array<float, 4>> top;
  Hemisphere(top, 0.5f, 0.5f, false, 8);
  p.insert(p.end(), top.begin(), top.end());
  Mesh m = Revolve(p, 28);
  m.extents = {0.5f, 1, 0.5f};
  return m;
}

Mesh MakeCylinder() {
  Mesh m = Revolve({{0, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}, {0.5f, 1, 0, 1}, {0, 1, 0, 1}}, 28);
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

}  // namespace

const Mesh& Mesh::Primitive(PrimitiveType type) {
  static const std::array<Mesh, 6> meshes = [] {
    std::array<Mesh, 6> a{MakeBox(), MakeSphere(), MakeCapsule(), MakeCylinder(), MakePlane(), MakeQuad()};
    for (int i = 0; i < 6; ++i) a[i].name = NameOf(PrimitiveType(i));
    return a;
  }();
  int i = int(type);
  return meshes[i >= 0 && i < 6 ? i : 0];
}

const char* Mesh::NameOf(PrimitiveType type) {
  static const char* names[] = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
  int i = int(type);
  return i >= 0 && i < 6 ? names[i] : "Box";
}

}  // namespace render

namespace engine {

std::string FieldTraits<render::PrimitiveType, void>::Read(const nlohmann::json& v, render::PrimitiveType& out, RefResolver&) {
  if (v.is_string()) {
    for (int i = 0; i < 6; ++i)
      if (v.get<std::string>() == render::Mesh::NameOf(render::PrimitiveType(i))) {
        out = render::PrimitiveType(i);
        return {};
      }
    return "unknown shape \"" + v.get<std::string>() + "\"";
  }
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < 6) {
    out = render::PrimitiveType(int(v.get<std::int64_t>()));
    return {};
  }
  return TypeError(Name(), v);
}

}  // namespace engine
