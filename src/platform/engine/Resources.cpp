#include "platform/engine/Resources.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"

namespace engine {
namespace {

bool g_scanned = false;

}  // namespace

std::map<std::string, std::string, std::less<>>& Resources::Registry() {
  static std::map<std::string, std::string, std::less<>> r;
  if (!g_scanned) {
    g_scanned = true;
    namespace fs = std::filesystem;
    fs::path dir = Assets().root() / "prefabs";
    std::error_code ec;
    if (fs::is_directory(dir, ec))
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
          r.emplace(it->path().stem().string(), it->path().string());
  }
  return r;
}

bool Resources::Has(std::string_view name) { return Registry().count(name) > 0; }

std::string Resources::PathOf(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  if (it == r.end()) {
    Log::Error("Resources: no resource named \"" + std::string(name) + "\" under " +
               (Assets().root() / "prefabs").string());
    return {};
  }
  return it->second;
}

Object* Resources::Instantiate(std::string_view name, Object* parent) {
  std::string path = PathOf(name);
  return path.empty() ? nullptr : SceneData::Instantiate(path, parent);
}

void Resources::Register(std::string name, std::string prefabPath) {
  Registry()[std::move(name)] = std::move(prefabPath);
}

void Resources::Reset() {
  Registry().clear();
  g_scanned = false;
}

}  // namespace engine
