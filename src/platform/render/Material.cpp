/*
 * Keeps a registry of materials by name and converts material references to and from scene data.
 * Read() resolves names through Shared(), so two fields naming the same material hold one object,
 * and an object value with a name edits that material in place. Write() stores the name alone,
 * without colour, texture or the other settings.
 */
#include "platform/render/Material.h"

#include <map>

#include "platform/engine/AssetService.h"

namespace render {

namespace {
std::map<std::string, MaterialRef>& SharedMaterials() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static std::map<std::string, MaterialRef> m;
  return m;
}
}  // namespace

MaterialRef Material::Create(std::string name, engine::Color color) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = color;
  return m;
}

MaterialRef Material::Shared(const std::string& name) {
  // A new name inserts a null entry; holding it by reference lets the next line fill the map
  // itself.
  MaterialRef& m = SharedMaterials()[name];
  if (!m) m = Create(name);
  return m;
}

MaterialRef Material::Clone() const { return std::make_shared<Material>(*this); }

// Materials still held by a renderer live on, but a later Shared() with the same name makes a
// different one.
void Material::ClearShared() { SharedMaterials().clear(); }

}  // namespace render

namespace engine {

std::string FieldTraits<render::MaterialRef>::Read(const nlohmann::json& v, render::MaterialRef& out, RefResolver& r) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (v.is_string()) {
    out = render::Material::Shared(v.get<std::string>());
    return {};
  }
  if (!v.is_object()) return TypeError("material name or object", v);
  if (v.contains("name") && !v["name"].is_string()) return "name: " + TypeError("text", v["name"]);
  std::string name = v.contains("name") ? v["name"].get<std::string>() : std::string();
  // Without a name the material stays out of the registry, so unnamed definitions never share.
  // Keys left out below keep the material's current values.
  render::MaterialRef m = name.empty() ? render::Material::Create("") : render::Material::Shared(name);
  if (v.contains("color")) {
    if (auto e = FieldTraits<Color>::Read(v["color"], m->color, r); !e.empty()) return "color: " + e;
  }
  if (v.contains("texture")) {
    if (!v["texture"].is_string()) return "texture: " + TypeError("texture path", v["texture"]);
    if (std::string why = AssetService::CheckName(v["texture"].get<std::string>()); !why.empty())
      return "texture: " + why;
    m->mainTexture = render::Texture::Load(v["texture"].get<std::string>());
  }
  if (v.contains("offset")) {
    if (auto e = FieldTraits<Vec2>::Read(v["offset"], m->mainTextureOffset, r); !e.empty()) return "offset: " + e;
  }
  if (v.contains("scale")) {
    if (auto e = FieldTraits<Vec2>::Read(v["scale"], m->mainTextureScale, r); !e.empty()) return "scale: " + e;
  }
  if (v.contains("lit")) {
    if (!v["lit"].is_boolean()) return "lit: " + TypeError("bool", v["lit"]);
    m->lit = v["lit"].get<bool>();
  }
  out = m;
  return {};
}

nlohmann::json FieldTraits<render::MaterialRef>::Write(const render::MaterialRef& m) {
  return m ? nlohmann::json(m->name) : nlohmann::json(nullptr);
}

}  // namespace engine
