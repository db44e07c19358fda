#include "platform/engine/AssetService.h"

#include <fstream>
#include <system_error>

#include "platform/engine/Engine.h"

#ifndef RG_SOURCE_ASSETS
#error "RG_SOURCE_ASSETS (the source tree's assets folder) must be defined by the build"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex& DefaultRootMutex() {
  static std::mutex m;
  return m;
}

fs::path& ChosenRoot() {
  static fs::path root;
  return root;
}

// The service used while no engine runs.
AssetService& Fallback() {
  static AssetService service(AssetService::DefaultRoot());
  return service;
}

// A relative name made only of plain parts: no empty, "." or ".." part and no
// leading or trailing "/". Such a name stays under the root and needs no
// normalising, so it is checked and joined as text; everything else takes the
// path-by-path walk.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// What a plain name is appended to: the normalised root with its separator
// (empty for a root that normalises to nothing, as "." does).
std::string JoinPrefix(const fs::path& root) {
  std::string joined = (root / "x").lexically_normal().string();
  joined.pop_back();
  return joined;
}

}  // namespace

AssetService::AssetService(fs::path root) : root_(std::move(root)), prefix_(JoinPrefix(root_)) {}

void AssetService::SetRoot(fs::path root) {
  std::lock_guard lock(mutex_);
  root_ = std::move(root);
  prefix_ = JoinPrefix(root_);
  ForgetLocked();
}

std::string AssetService::CheckName(std::string_view name) {
  if (IsPlainName(name)) return {};
  if (name.empty()) return "an empty file name";
  const fs::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
    return "\"" + std::string(name) + "\" is an absolute path (name files relative to the assets folder)";
  // Walks the parts: ".." may only step back out of a folder entered before it.
  int depth = 0;
  for (const fs::path& part : p) {
    if (part == "..") {
      if (--depth < 0) return "\"" + std::string(name) + "\" leaves the assets folder";
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return {};
}

std::string AssetService::Resolve(std::string_view path, std::string& error) const {
  if (IsPlainName(path)) {
    std::lock_guard lock(mutex_);
    std::string file;
    file.reserve(prefix_.size() + path.size());
    file.append(prefix_).append(path);
    return file;
  }
  // An absolute path the program chose, already in normal form.
  if (path.size() > 1 && path.front() == '/' && IsPlainName(path.substr(1))) return std::string(path);
  if (!path.empty() && fs::path(path).is_absolute()) return fs::path(path).lexically_normal().string();
  if (std::string why = CheckName(path); !why.empty()) {
    error = why;
    return {};
  }
  std::lock_guard lock(mutex_);
  return (root_ / fs::path(path)).lexically_normal().string();
}

bool AssetService::IsReadable(const std::string& file, std::string& why) {
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (st.type() == fs::file_type::not_found) {
    why = "cannot be opened (no such file)";
    return false;
  }
  if (fs::is_directory(st)) {
    why = "cannot be opened (a folder, not a file)";
    return false;
  }
  if (!std::ifstream(file, std::ios::binary)) {
    why = "cannot be opened";
    return false;
  }
  return true;
}

void AssetService::Clear() {
  std::lock_guard lock(mutex_);
  ForgetLocked();
}

void AssetService::ForgetLocked() {
  cache_.clear();
  loadedCleanly_.clear();
  prefabs_.clear();
  prefabsScanned_ = false;
}

bool AssetService::LoadedCleanly(const std::string& file) const {
  std::lock_guard lock(mutex_);
  return loadedCleanly_.count(file) > 0;
}

void AssetService::MarkLoadedCleanly(const std::string& file) {
  std::lock_guard lock(mutex_);
  loadedCleanly_.insert(file);
}

std::string AssetService::PrefabFile(std::string_view name) {
  std::lock_guard lock(mutex_);
  ScanPrefabsLocked();
  auto it = prefabs_.find(name);
  return it == prefabs_.end() ? std::string() : it->second;
}

void AssetService::RegisterPrefab(std::string name, std::string file) {
  std::lock_guard lock(mutex_);
  ScanPrefabsLocked();  // a later scan would not see a name added before it
  prefabs_[std::move(name)] = std::move(file);
}

void AssetService::ScanPrefabsLocked() {
  if (prefabsScanned_) return;
  prefabsScanned_ = true;
  const fs::path dir = root_ / "prefabs";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      prefabs_.emplace(it->path().stem().string(), it->path().string());
}

std::size_t AssetService::cachedCount() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

fs::path AssetService::FindBeside(const fs::path& exe) {
  std::error_code ec;
  for (const fs::path& dir : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
    if (fs::is_directory(dir, ec)) return fs::absolute(dir, ec).lexically_normal();
  return {};
}

fs::path AssetService::DefaultRoot() {
  {
    std::lock_guard lock(DefaultRootMutex());
    if (!ChosenRoot().empty()) return ChosenRoot();
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    if (fs::path beside = FindBeside(exe); !beside.empty()) return beside;
  return fs::path(RG_SOURCE_ASSETS);
}

void AssetService::SetDefaultRoot(const fs::path& root) {
  {
    std::lock_guard lock(DefaultRootMutex());
    ChosenRoot() = root;
  }
  Fallback().SetRoot(root.empty() ? DefaultRoot() : root);
}

AssetService& Assets() {
  if (Engine* e = Engine::TryGet()) return e->assets();
  return Fallback();
}

}  // namespace engine
