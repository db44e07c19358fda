#pragma once
// Content files: one asset root and one cache per file type.
//
// Every content file (scenes, prefabs, textures, fonts, sounds, skeletons,
// tracks, hint clips) is named relative to the asset root, e.g.
// "prefabs/game/Puppet.json". The root is chosen once by the program (its
// --assets flag, else DefaultRoot()); each engine owns a service rooted there,
// and Assets() is the running engine's.
//
// Load<T>(name) reads a file once per service and hands out the same shared
// object afterwards. How a type is read is up to the type: AssetReader<T>
// calls `static std::shared_ptr<T> T::ReadAsset(const std::string& file,
// std::string& error)`, or a type specialises AssetReader. A missing file, a
// file the reader refuses and a name that leaves the root give an error that
// names the path; errors are kept too, so a bad file is read (and reported) once.
//
// The service also keeps what is learnt about the files under its root during
// a run: the scene files that have loaded once without error, and the prefab
// names (each prefab file under <root>/prefabs by its file name without the
// extension). Both end with the service, so a fresh engine starts from none.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace engine {

// How a file of type T is read: null with `error` set when it cannot be.
template <class T>
struct AssetReader {
  static std::shared_ptr<T> Read(const std::string& file, std::string& error) { return T::ReadAsset(file, error); }
};

// The outcome of one load.
template <class T>
struct Asset {
  std::shared_ptr<T> value;  // null when the file could not be loaded (or its stand-in)
  std::string error;         // "<path>: <what>" when the file could not be loaded
  bool firstLoad = false;    // this call read the file (false: it came from the cache)
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return value != nullptr; }
};

class AssetService {
 public:
  explicit AssetService(std::filesystem::path root = DefaultRoot());
  AssetService(const AssetService&) = delete;
  AssetService& operator=(const AssetService&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Moves the service to another root and forgets everything loaded.
  void SetRoot(std::filesystem::path root);

  // Why a file name written in a content file is refused: empty, absolute, or
  // leaving the root through "..". Empty when the name is fine.
  static std::string CheckName(std::string_view name);
  // The file a path stands for: a name under the root, or an absolute path the
  // program chose, as is. Empty, with `error` set, for a name CheckName refuses
  // (absolute paths aside).
  std::string Resolve(std::string_view path, std::string& error) const;
  // The same for callers that only need the file: empty when refused.
  std::string Resolve(std::string_view path) const {
    std::string error;
    return Resolve(path, error);
  }

  // The file `path` (see Resolve) read as a T, once per service.
  template <class T>
  Asset<T> Load(std::string_view path) {
    return LoadOr<T>(path, [](const std::string&) { return std::shared_ptr<T>(); });
  }
  // The same, with a stand-in for a file that cannot be loaded: `standIn(error)`
  // runs once, on the failed read, and what it returns is kept and handed out
  // (with the error) like a loaded file. Types that draw or play a placeholder
  // in place of a bad file use it, so the failure is reported once.
  template <class T, class F>
  Asset<T> LoadOr(std::string_view path, F&& standIn) {
    Asset<T> out;
    const std::string file = Resolve(path, out.error);
    if (file.empty()) {
      out.error = std::string(path) + ": " + out.error;
      out.value = standIn(out.error);
      out.firstLoad = true;
      return out;
    }
    const Key key{std::type_index(typeid(T)), file};
    {
      std::lock_guard lock(mutex_);
      if (auto it = cache_.find(key); it != cache_.end()) {
        out.value = std::static_pointer_cast<T>(it->second.value);
        out.error = it->second.error;
        return out;
      }
    }
    // Read outside the lock: a reader may load other files through this service.
    std::string why;
    if (!IsReadable(file, why)) {
      out.error = file + ": " + why;
    } else {
      out.value = AssetReader<T>::Read(file, why);
      if (!out.value) out.error = file + ": " + (why.empty() ? std::string("cannot be read") : why);
    }
    if (!out.value) out.value = standIn(out.error);
    std::lock_guard lock(mutex_);
    auto [it, fresh] = cache_.try_emplace(key, Entry{out.value, out.error});
    if (!fresh) {  // another thread read it first: hand out the kept copy
      out.value = std::static_pointer_cast<T>(it->second.value);
      out.error = it->second.error;
    }
    out.firstLoad = fresh;
    return out;
  }

  // Scene files (as Resolve gives them) that have loaded once without error.
  bool LoadedCleanly(const std::string& file) const;
  void MarkLoadedCleanly(const std::string& file);

  // The prefab file named `name`; empty when there is none. The prefabs folder
  // is scanned on the first lookup.
  std::string PrefabFile(std::string_view name);
  // Adds or replaces a prefab name by hand (tests, generated content).
  void RegisterPrefab(std::string name, std::string file);

  // Forgets every loaded file (the next Load reads again), which files loaded
  // cleanly and the prefab names (the next lookup scans again): for after
  // the files on disk change.
  void Clear();
  // How many files (of any type) are kept.
  std::size_t cachedCount() const;

  // The root a new service starts from: the one the program set, else the
  // assets folder of the install layout (beside the program or one folder
  // above it, as build/ragdoll_game has it), else the source tree's assets
  // folder the program was built from.
  static std::filesystem::path DefaultRoot();
  static void SetDefaultRoot(const std::filesystem::path& root);
  // The install-layout search on its own, for the program `exe`; empty when
  // no assets folder is found there.
  static std::filesystem::path FindBeside(const std::filesystem::path& exe);

 private:
  // True when `file` exists and can be opened; else `why` says what is wrong.
  static bool IsReadable(const std::string& file, std::string& why);
  // With mutex_ held: forgets everything learnt about the files.
  void ForgetLocked();
  // With mutex_ held: fills prefabs_ from <root>/prefabs once.
  void ScanPrefabsLocked();

  using Key = std::pair<std::type_index, std::string>;
  struct Entry {
    std::shared_ptr<void> value;
    std::string error;
  };
  std::filesystem::path root_;
  std::string prefix_;  // the normalised root a plain name is appended to (see Resolve)
  mutable std::mutex mutex_;
  std::map<Key, Entry> cache_;
  std::set<std::string, std::less<>> loadedCleanly_;
  std::map<std::string, std::string, std::less<>> prefabs_;
  bool prefabsScanned_ = false;
};

// The running engine's asset service; without an engine, a process-wide one at
// DefaultRoot() (tools and tests that load a file before any engine exists).
AssetService& Assets();

}  // namespace engine
