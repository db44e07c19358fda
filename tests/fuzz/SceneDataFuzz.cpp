// Fuzz target: the scene and prefab loader. The input is a scene document, and
// the same text and any further parts (split at lines "===") are prefab files
// prefabs/P0.json, P1.json, ... of a scratch assets folder. Each input is loaded
// as a scene, instantiated as a prefab and checked as the asset checker does.
// Any input must give either built objects or errors that each start with the
// file they are about, never an exception caught by the loader's last resort,
// and a failed load must leave no object behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"

namespace {

namespace fs = std::filesystem;
using engine::Object;
using engine::Ref;

enum class Mode { Off, Slow, Fast };

// One field of every kind the loader reads.
class Probe : public engine::Component {
 public:
  float amount = 0;
  int count = 0;
  std::int64_t big = 0;
  std::uint8_t small = 0;
  bool flag = false;
  Mode mode = Mode::Off;
  std::string label;
  engine::Vec2 size;
  engine::Vec3 offset;
  engine::Quat turn;
  engine::Color tint;
  std::vector<int> quota;
  std::vector<std::string> words;
  Ref<Object> target;
  Ref<Probe> other;
  std::vector<Ref<Object>> targets;
  static void Describe(engine::TypeBuilder<Probe>& t) {
    t.Field("amount", &Probe::amount)
        .Field("count", &Probe::count)
        .Field("big", &Probe::big)
        .Field("small", &Probe::small)
        .Field("flag", &Probe::flag)
        .Field("mode", &Probe::mode)
        .Field("label", &Probe::label)
        .Field("size", &Probe::size)
        .Field("offset", &Probe::offset)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint)
        .Field("quota", &Probe::quota)
        .Field("words", &Probe::words)
        .Field("target", &Probe::target)
        .Field("other", &Probe::other)
        .Field("targets", &Probe::targets);
  }
};
RG_COMPONENT(Probe)

struct World {
  fs::path root;
  // Kept to the end of the process: the engine's own statics may be gone before
  // this one's destructor runs.
  engine::Engine* engine = nullptr;
  ~World() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// The engine and the scratch assets folder, made on the first input and removed at exit.
World& Setup() {
  static World world;
  if (world.engine) return world;
  std::string tmpl = (fs::temp_directory_path() / "rg_scene_fuzz_XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  world.root = tmpl;
  fs::create_directories(world.root / "prefabs");
  fs::create_directories(world.root / "scenes");
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::EngineConfig config;
  config.assetRoot = world.root.string();
  world.engine = new engine::Engine(config);
  engine::SceneData::SetLayerNames([](std::string_view n) { return n == "Ragdoll" ? 8 : -1; });
  return world;
}

std::vector<std::string> Parts(std::string_view text) {
  std::vector<std::string> parts;
  constexpr std::string_view kSeparator = "\n===\n";
  while (parts.size() < 4) {
    auto at = text.find(kSeparator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(text);
  return parts;
}

// Every error starts with the file it is about; none is the loader's last resort
// ("<file>: cannot be loaded (<exception>)"). File names here hold no ": ", so the
// text after the first one is the loader's own.
void CheckErrors(const std::vector<std::string>& errors, const std::string& root) {
  for (const std::string& e : errors) {
    if (e.rfind("fuzz.json: ", 0) != 0 && e.rfind(root, 0) != 0 && e.rfind("prefabs/", 0) != 0) std::abort();
    if (e.compare(e.find(": ") + 2, 18, "cannot be loaded (") == 0) std::abort();
  }
}

void Clear(engine::Engine& e, const engine::SceneLoadResult& r) {
  for (Object* o : r.roots) e.Destroy(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = Setup();
  engine::Engine& e = *w.engine;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(w.root / "prefabs", ec)) fs::remove(entry.path(), ec);
  std::vector<std::string> parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i < parts.size(); ++i)
    std::ofstream(w.root / "prefabs" / ("P" + std::to_string(i) + ".json"), std::ios::binary) << parts[i];
  std::ofstream(w.root / "scenes" / "S.json", std::ios::binary) << parts[0];
  engine::SceneData::ClearCache();
  const std::size_t before = e.activeScene().objectCount();
  const std::string root = w.root.string();

  engine::SceneLoadResult scene = engine::SceneData::LoadSceneText(parts[0], "fuzz.json", e.activeScene());
  CheckErrors(scene.errors, root);
  if (!scene.ok() && !scene.roots.empty()) std::abort();
  engine::SceneLoadResult prefab = engine::SceneData::InstantiateChecked("prefabs/P0.json");
  CheckErrors(prefab.errors, root);
  if (!prefab.ok() && !prefab.roots.empty()) std::abort();
  CheckErrors(engine::SceneData::CheckAssets(root), root);

  Clear(e, scene);
  Clear(e, prefab);
  e.RunFrames(1);
  if (e.activeScene().objectCount() != before) std::abort();
  engine::Log::ClearLines();
  return 0;
}
