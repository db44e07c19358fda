#include "platform/engine/SceneData.h"

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/engine/AssetService.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoadError.h"

namespace engine {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kMaxPrefabDepth = 16;
// Objects nest at most this deep, counting the objects of prefab instances: the
// builder recurses once a level, and object paths grow with the depth.
constexpr int kMaxObjectDepth = 64;

std::function<int(std::string_view)>& LayerNames() {
  static std::function<int(std::string_view)> f;
  return f;
}

std::function<void(Scene&, const std::vector<std::string>&)>& ErrorScreen() {
  static std::function<void(Scene&, const std::vector<std::string>&)> f;
  return f;
}

struct FilePlan;

// A parsed file, or the reason it could not be read.
struct ParsedFile {
  json doc;
  std::string error;
  // What the file builds, decoded from `doc` the first time a load that
  // loaded without error builds it again (see FilePlan).
  mutable std::shared_ptr<const FilePlan> plan;
  mutable bool planRefused = false;  // the document has a shape the plan does not cover
  static std::shared_ptr<ParsedFile> ReadAsset(const std::string& file, std::string& error);
};

// Builds the document as the library's own parser does, and follows where it is
// (the names of the object entries around, the component type, the key) so that a
// number too large to read is reported at its object and field.
class LocatingParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  explicit LocatingParser(json& doc) : Base(doc, /*allow_exceptions=*/false) {}

  bool start_object(std::size_t n) {
    bool entry = !frames_.empty() &&
                 (frames_.back().object ? frames_.back().key == "object"
                                        : frames_.back().key == "objects" || frames_.back().key == "children");
    frames_.push_back({true, entry, {}, {}, {}});
    return Base::start_object(n);
  }
  bool end_object() {
    frames_.pop_back();
    return Base::end_object();
  }
  bool start_array(std::size_t n) {
    std::string under = !frames_.empty() && frames_.back().object ? frames_.back().key : std::string();
    frames_.push_back({false, false, std::move(under), {}, {}});
    return Base::start_array(n);
  }
  bool end_array() {
    frames_.pop_back();
    return Base::end_array();
  }
  bool key(std::string& k) {
    frames_.back().key = k;
    return Base::key(k);
  }
  bool string(std::string& v) {
    if (!frames_.empty() && frames_.back().object) {
      Frame& f = frames_.back();
      if (f.entry && f.key == "name") f.name = v;
      if (f.key == "type") f.type = v;
    }
    return Base::string(v);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    error = ex.id == 406 ? TooLarge(token) : std::string("not valid JSON: ") + ex.what();
    return Base::parse_error(position, token, ex);
  }

  std::string error;  // set when the text does not parse

 private:
  struct Frame {
    bool object;       // a JSON object (else an array)
    bool entry;        // an object entry of the file (a scene object, a prefab's object, a child)
    std::string key;   // the key being read (objects), or the key the array stands under
    std::string name;  // an entry's "name", once read
    std::string type;  // a component's "type", once read
  };

  std::string TooLarge(const std::string& token) const {
    std::string path, field;
    for (const Frame& f : frames_) {
      if (f.entry) path += (path.empty() ? "" : "/") + (f.name.empty() ? std::string("Object") : f.name);
      if (f.object) field = (f.type.empty() ? std::string() : f.type + ".") + f.key;
    }
    std::string where = path.empty() ? std::string() : "object \"" + path + "\": ";
    return where + (field.empty() ? std::string() : field + ": ") + "the number " + token + " is too large to read";
  }

  std::vector<Frame> frames_;
};

// Parses scene text; the error (when any) without the file's name. The text is
// read by the fast reader; what it leaves (comments, a byte order mark, deep
// nesting, any error) is read as written by the library's own parser, through
// the locating builder, which says where a text that does not parse fails.
std::shared_ptr<ParsedFile> ParseText(const std::string& text) {
  auto p = std::make_shared<ParsedFile>();
  if (!ReadJson(text, p->doc)) {
    p->doc = json();
    LocatingParser sax(p->doc);
    if (!json::sax_parse(text, &sax, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true)) {
      p->doc = json();
      p->error = sax.error;
      return p;
    }
  }
  if (!p->doc.is_object()) p->error = "the file must hold a JSON object";
  return p;
}

std::shared_ptr<const ParsedFile> Parse(const std::string& text, const std::string& fileName) {
  auto p = ParseText(text);
  if (!p->error.empty()) p->error = fileName + ": " + p->error;
  return p;
}

// A scene or prefab file through the asset service: parsed once per run, and
// read again only after the cache is cleared.
std::shared_ptr<const ParsedFile> ReadFile(const std::string& path) {
  Asset<ParsedFile> a = Assets().Load<ParsedFile>(path);
  if (a) return a.value;
  auto failed = std::make_shared<ParsedFile>();
  failed->error = a.error.empty() ? path + ": cannot be opened" : a.error;
  return failed;
}

std::string ResolvePath(const std::string& path) {
  std::string error;
  std::string full = Assets().Resolve(path, error);
  return full.empty() ? path : full;
}

std::shared_ptr<ParsedFile> ParsedFile::ReadAsset(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return nullptr;
  }
  // Read straight into one string as large as the file, then whatever else the
  // stream holds (all of it when the size is not known up front).
  std::string text;
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) {
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec) text.resize(std::size_t(size));
  }
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  if (in) {
    std::ostringstream rest;
    rest << in.rdbuf();
    text += rest.str();
  }
  auto p = ParseText(text);
  if (!p->error.empty()) {
    error = p->error;
    return nullptr;
  }
  return p;
}

// The keys each kind of entry may hold.
const std::set<std::string, std::less<>> kSceneKeys = {"name", "objects"};
const std::set<std::string, std::less<>> kPrefabKeys = {"object"};
const std::set<std::string, std::less<>> kObjectKeys = {"name",     "tag",   "layer",      "active",  "position",
                                                        "rotation", "scale", "components", "children"};
const std::set<std::string, std::less<>> kInstanceKeys = {"prefab",   "name",     "tag",   "layer",    "active",
                                                          "position", "rotation", "scale", "overrides"};
const std::set<std::string, std::less<>> kOverrideKeys = {"path",     "name",     "tag",   "layer",     "active",
                                                          "position", "rotation", "scale", "components"};

// What one file builds, decoded once from its document: names and flags read,
// component types and fields looked up, placements converted, the prefabs that
// instances name found. A document is decoded only when it holds none of the
// faults that only a walk of the document reports (an unknown key, a value of
// the wrong kind, an unknown component type or field, a prefab that cannot be
// read or is named outside the assets folder); any such fault refuses the plan
// and the file is built from its document, which names each one. What depends
// on the objects built (a layer name, an override path, a reference, the depth
// of nesting) is checked as the plan is built, with the document's messages.
// Field values stay the document's values: they are read into the components
// as before, after every object of the build exists.
struct PlanProperties {
  std::optional<std::string> name, tag;
  std::optional<int> layer;              // a layer number
  std::optional<std::string> layerName;  // a layer name, turned into a number when built
  std::optional<bool> active;
  std::optional<Vec3> position, scale;
  std::optional<Quat> rotation;
};

struct PlanComponent {
  const ComponentType* type = nullptr;
  std::string typeName;
  std::optional<bool> enabled;
  std::vector<std::pair<const FieldInfo*, const json*>> fields;  // in the document's key order
};

struct PlanOverride {
  std::string path;
  PlanProperties properties;
  bool hasComponents = false;
  std::vector<PlanComponent> components;
};

struct PlanObject {
  const json* entry = nullptr;  // the document's entry it was decoded from
  bool instance = false;        // a prefab instance (else a plain object)
  std::string name;             // an object's name ("Object" when it has none); an instance's, when named
  bool named = false;           // an instance names itself
  bool declaredInactive = false;
  PlanProperties properties;
  // A plain object's content.
  bool hasComponents = false, hasChildren = false;
  std::vector<PlanComponent> components;
  std::vector<PlanObject> children;
  // An instance's prefab and overrides.
  std::string prefabPath;  // as written
  std::string prefabFile;  // resolved
  std::shared_ptr<const ParsedFile> prefab;
  bool hasOverrides = false;
  std::vector<PlanOverride> overrides;
};

struct FilePlan {
  std::vector<PlanObject> objects;  // a scene's roots, or a prefab's one object
};

bool OnlyKeys(const json& j, const std::set<std::string, std::less<>>& known) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!known.count(it.key())) return false;
  return true;
}

bool DecodeProperties(const json& j, PlanProperties& p) {
  NullResolver none;
  if (j.contains("name")) {
    if (!j["name"].is_string()) return false;
    p.name = j["name"].get<std::string>();
  }
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return false;
    p.tag = j["tag"].get<std::string>();
  }
  if (j.contains("layer")) {
    const json& v = j["layer"];
    if (v.is_number_integer()) {
      std::int64_t l = 0;
      if (!detail::ReadWhole(v, l, "layer number").empty() || l < 0 || l > 31) return false;
      p.layer = int(l);
    } else if (v.is_string()) {
      p.layerName = v.get<std::string>();
    } else {
      return false;
    }
  }
  auto read = [&](const char* key, auto& out) {
    if (!j.contains(key)) return true;
    typename std::remove_reference_t<decltype(out)>::value_type v{};
    if (!FieldTraits<decltype(v)>::Read(j[key], v, none).empty()) return false;
    out = v;
    return true;
  };
  return read("active", p.active) && read("position", p.position) && read("rotation", p.rotation) &&
         read("scale", p.scale);
}

bool DecodeComponents(const json& list, std::vector<PlanComponent>& out) {
  if (!list.is_array()) return false;
  for (const json& c : list) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return false;
    PlanComponent& pc = out.emplace_back();
    pc.typeName = c["type"].get<std::string>();
    pc.type = TypeRegistry::Get().Find(pc.typeName);
    if (!pc.type) return false;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") continue;
      if (key == "enabled") {
        if (!it->is_boolean()) return false;
        pc.enabled = it->get<bool>();
        continue;
      }
      const FieldInfo* f = pc.type->FindField(key);
      if (!f) return false;
      pc.fields.emplace_back(f, &*it);
    }
  }
  return true;
}

bool DeclaredInactive(const json& j) {
  return j.contains("active") && j["active"].is_boolean() && !j["active"].get<bool>();
}

std::shared_ptr<const ParsedFile> ReadFile(const std::string& path);
std::string ResolvePath(const std::string& path);

// `depth`: the object levels above this entry in its file; deeper nesting than
// the builder allows is left to the document's walk, which reports it.
bool DecodeObject(const json& j, PlanObject& p, int depth = 0) {
  if (!j.is_object() || depth >= kMaxObjectDepth) return false;
  p.entry = &j;
  p.declaredInactive = DeclaredInactive(j);
  if (!DecodeProperties(j, p.properties)) return false;
  if (j.contains("prefab")) {
    p.instance = true;
    p.named = p.properties.name.has_value();
    if (p.named) p.name = *p.properties.name;
    if (!OnlyKeys(j, kInstanceKeys) || !j["prefab"].is_string()) return false;
    p.prefabPath = j["prefab"].get<std::string>();
    if (!AssetService::CheckName(p.prefabPath).empty()) return false;
    p.prefabFile = ResolvePath(p.prefabPath);
    p.prefab = ReadFile(p.prefabFile);
    if (!p.prefab->error.empty() || !p.prefab->doc.contains("object") || !p.prefab->doc["object"].is_object())
      return false;
    if (j.contains("overrides")) {
      const json& ov = j["overrides"];
      if (!ov.is_array()) return false;
      p.hasOverrides = true;
      for (const json& e : ov) {
        if (!e.is_object() || !OnlyKeys(e, kOverrideKeys)) return false;
        PlanOverride& o = p.overrides.emplace_back();
        if (e.contains("path")) {
          if (!e["path"].is_string()) return false;
          o.path = e["path"].get<std::string>();
        }
        if (!DecodeProperties(e, o.properties)) return false;
        if (e.contains("components")) {
          o.hasComponents = true;
          if (!DecodeComponents(e["components"], o.components)) return false;
        }
      }
    }
    return true;
  }
  if (!OnlyKeys(j, kObjectKeys)) return false;
  p.name = p.properties.name.value_or("Object");
  if (j.contains("components")) {
    p.hasComponents = true;
    if (!DecodeComponents(j["components"], p.components)) return false;
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) return false;
    p.hasChildren = true;
    for (const json& c : j["children"])
      if (!DecodeObject(c, p.children.emplace_back(), depth + 1)) return false;
  }
  return true;
}

// The file's plan, decoded at the first call; null when the document has a
// shape the plan does not cover (it is then built from the document).
const FilePlan* PlanOf(const ParsedFile& file, bool prefab) {
  if (file.plan || file.planRefused) return file.plan.get();
  auto plan = std::make_shared<FilePlan>();
  bool ok = file.error.empty();
  if (ok && prefab) {
    ok = OnlyKeys(file.doc, kPrefabKeys) && file.doc.contains("object") &&
         DecodeObject(file.doc["object"], plan->objects.emplace_back());
  } else if (ok) {
    ok = OnlyKeys(file.doc, kSceneKeys) && file.doc.contains("objects") && file.doc["objects"].is_array();
    if (ok)
      for (const json& o : file.doc["objects"])
        if (!(ok = DecodeObject(o, plan->objects.emplace_back()))) break;
  }
  if (!ok) {
    file.planRefused = true;
    return nullptr;
  }
  file.plan = std::move(plan);
  return file.plan.get();
}

// One file's frame of reference: where its object paths start.
class Context : public RefResolver {
 public:
  std::string file;
  // The same name, shared by the content this file keeps as data.
  std::shared_ptr<const std::string> sharedFile;
  const std::shared_ptr<const std::string>& SharedFile() {
    if (!sharedFile) sharedFile = std::make_shared<const std::string>(file);
    return sharedFile;
  }
  Object* prefabRoot = nullptr;  // set for a prefab file: paths start at its root
  std::vector<Object*> roots;    // a scene file's roots, in order

  Object* Find(std::string_view path) const {
    if (prefabRoot) return path.empty() || path == "." ? prefabRoot : prefabRoot->Find(path);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Object* r : roots) {
      if (r->name() != first) continue;
      if (slash == std::string_view::npos) return r;
      if (Object* o = r->Find(path.substr(slash + 1))) return o;
    }
    return nullptr;
  }

  Object* ResolveObject(const json& value, std::string& error) override {
    const json* p = &value;
    if (value.is_object()) {
      if (!value.contains("ref")) {
        error =
            "expected a reference (an object path, or {\"ref\": path, \"component\": type}), got an object without "
            "\"ref\"";
        return nullptr;
      }
      p = &value["ref"];
    }
    if (!p->is_string()) {
      error = TypeError("object path text", *p);
      return nullptr;
    }
    const std::string& path = p->get_ref<const std::string&>();
    Object* o = Find(path);
    if (!o) error = "reference \"" + path + "\" not found";
    return o;
  }
};

struct PendingField {
  Component* component;
  const FieldInfo* field;
  const json* value;
  Context* ctx;
  const std::string* where;  // object path (kept by the builder)
};

// An inactive object's components and children kept as data (defined below);
// `plan` is the entry's decoded form when it was built from its file's plan.
std::unique_ptr<DeferredContent> KeepAsData(std::shared_ptr<const ParsedFile> file, const json& entry,
                                            std::shared_ptr<const std::string> fileName, std::string where, int depth,
                                            const PlanObject* plan = nullptr);

// An inactive prefab instance's content kept as data (defined below).
std::unique_ptr<DeferredContent> KeepInstanceAsData(std::shared_ptr<const ParsedFile> sceneFile,
                                                    std::shared_ptr<const ParsedFile> prefabFile, const json& instance,
                                                    const std::string& prefabName, const std::string& outerFile,
                                                    const std::string& where, int depth,
                                                    const PlanObject* plan = nullptr);

// Storage for the fields a build reads once every object exists, kept from
// earlier builds (see Builder); one per level of builds started inside others.
std::vector<std::vector<PendingField>>& SparePending() {
  thread_local std::vector<std::vector<PendingField>> spares;
  return spares;
}

// Builds one file (and the prefabs it uses) into a scene, collecting errors.
class Builder {
 public:
  // The pending fields of a whole scene run to tens of kilobytes: the storage
  // is kept for the next build (a build started inside another takes its own),
  // so a load neither grows it again nor frees a block that large each time.
  Builder(Scene& scene, std::vector<std::string>& errors) : scene_(scene), errors_(errors) {
    auto& spares = SparePending();
    if (spares.empty()) return;
    pending_.swap(spares.back());
    spares.pop_back();
  }
  ~Builder() {
    constexpr std::size_t kKept = 8;  // levels of nested builds whose storage is kept
    auto& spares = SparePending();
    pending_.clear();
    if (spares.size() < kKept) spares.push_back(std::move(pending_));
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Objects declared inactive keep their components and children as data
  // until they are activated or looked into (for files already loaded once
  // without error in this run, so every error still shows at the first load).
  void DeferInactive(std::shared_ptr<const ParsedFile> file) { deferFrom_ = std::move(file); }

  // Builds the components and/or the children a deferred object kept as data;
  // with `shells`, each child keeps its own content as data.
  void BuildContent(Object& o, const json& j, const std::shared_ptr<const std::string>& file, const std::string& where,
                    int depth, bool components, bool children, bool shells) {
    Context& ctx = NewContext(*file);
    ctx.sharedFile = file;
    ctx.roots = scene_.roots();
    objectDepth_ = depth;
    shells_ = shells;
    if (components && j.contains("components")) ApplyComponents(&o, j["components"], ctx, where, false);
    if (children && j.contains("children") && j["children"].is_array()) {
      ++objectDepth_;
      for (const json& c : j["children"]) {
        Build(c, &o, ctx, where);
        if (tooDeep_) break;
      }
      --objectDepth_;
    }
  }

  // Builds a scene document's roots.
  void BuildScene(const json& doc, const std::string& file) {
    Context& ctx = NewContext(file);
    ReportUnknownKeys(doc, kSceneKeys, file, "");
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
      Error(file, "", "\"objects\" must be a list of objects");
      return;
    }
    for (const json& o : doc["objects"]) {
      Object* built = Build(o, nullptr, ctx, "");
      if (built) ctx.roots.push_back(built);
    }
  }

  // Builds a prefab document as one instance under `parent`; null on a hard error.
  Object* BuildPrefab(const std::string& path, Object* parent, const std::string& where, const std::string& from) {
    std::string full = ResolvePath(path);
    if (depth_ >= kMaxPrefabDepth) {
      Error(from, where, "prefab \"" + path + "\" nests too deeply (does it contain itself?)");
      return nullptr;
    }
    auto parsed = ReadFile(full);
    keep_.push_back(parsed);
    if (!parsed->error.empty()) {
      Error(from, where, "prefab \"" + path + "\": " + parsed->error);
      return nullptr;
    }
    const json& doc = parsed->doc;
    ReportUnknownKeys(doc, kPrefabKeys, full, "");
    if (!doc.contains("object") || !doc["object"].is_object()) {
      Error(full, "", "a prefab file holds one \"object\"");
      return nullptr;
    }
    Context& ctx = NewContext(full);
    ++depth_;
    Object* root = Build(doc["object"], parent, ctx, "");
    --depth_;
    ctx.prefabRoot = root;
    return root;
  }

  // Builds the content an inactive prefab instance kept as data: the prefab
  // root's components and children, then the instance's overrides.
  void BuildInstanceContent(Object& o, const json& root, const std::string& prefabName, const json& instance,
                            const std::string& outerFile, const std::string& where, int depth) {
    Context& ctx = NewContext(prefabName);
    ctx.prefabRoot = &o;
    objectDepth_ = depth;
    ++depth_;
    if (root.contains("components")) ApplyComponents(&o, root["components"], ctx, where, false);
    if (root.contains("children") && root["children"].is_array()) {
      ++objectDepth_;
      for (const json& c : root["children"]) {
        Build(c, &o, ctx, where);
        if (tooDeep_) break;
      }
      --objectDepth_;
    }
    --depth_;
    Context& outer = NewContext(outerFile);
    outer.roots = scene_.roots();
    if (instance.contains("overrides") && instance["overrides"].is_array())
      for (const json& e : instance["overrides"]) ApplyOverride(&o, e, outer, where);
  }

  // Reads every collected field, now that all objects exist.
  void ReadFields() {
    for (const PendingField& p : pending_) {
      std::string e = p.field->read(*p.component, *p.value, *p.ctx);
      if (!e.empty()) Error(p.ctx->file, *p.where, p.component->type().name + "." + p.field->name + ": " + e);
    }
    pending_.clear();
  }

  // --- The same builds from a file's plan (see FilePlan): the same objects,
  // calls and order as from the document, without looking anything up in it.

  void BuildScenePlan(const FilePlan& plan, const std::string& file) {
    Context& ctx = NewContext(file);
    for (const PlanObject& p : plan.objects) {
      Object* built = BuildPlan(p, nullptr, ctx, "");
      if (built) ctx.roots.push_back(built);
    }
  }

  void BuildContentPlan(Object& o, const PlanObject& p, const std::shared_ptr<const std::string>& file,
                        const std::string& where, int depth, bool components, bool children, bool shells) {
    Context& ctx = NewContext(*file);
    ctx.sharedFile = file;
    ctx.roots = scene_.roots();
    objectDepth_ = depth;
    shells_ = shells;
    if (components && p.hasComponents) ApplyComponentsPlan(&o, p.components, ctx, where, false);
    if (children && p.hasChildren) BuildChildrenPlan(p, &o, ctx, where);
  }

  void BuildInstanceContentPlan(Object& o, const PlanObject& root, const PlanObject& instance,
                                const std::string& prefabName, const std::string& outerFile, const std::string& where,
                                int depth) {
    Context& ctx = NewContext(prefabName);
    ctx.prefabRoot = &o;
    objectDepth_ = depth;
    ++depth_;
    if (root.hasComponents) ApplyComponentsPlan(&o, root.components, ctx, where, false);
    if (root.hasChildren) BuildChildrenPlan(root, &o, ctx, where);
    --depth_;
    Context& outer = NewContext(outerFile);
    outer.roots = scene_.roots();
    for (const PlanOverride& e : instance.overrides) ApplyOverridePlan(&o, e, outer, where);
  }

  // Roots created by this build, with the active flag their data declares.
  std::vector<std::pair<Object*, bool>> tops;

 private:
  Context& NewContext(const std::string& file) {
    contexts_.emplace_back();
    contexts_.back().file = file;
    return contexts_.back();
  }

  void Error(const std::string& file, const std::string& where, const std::string& what) {
    errors_.push_back(file + ": " + (where.empty() ? std::string() : "object \"" + where + "\": ") + what);
  }

  // One error for each key of `j` that is not in `known`.
  void ReportUnknownKeys(const json& j, const std::set<std::string, std::less<>>& known, const std::string& file,
                         const std::string& where) {
    // A file built again after a load without error has none: its data is the same.
    if (deferFrom_) return;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!known.count(it.key())) Error(file, where, "unknown key \"" + it.key() + "\"");
  }

  static bool DeclaredInactive(const json& j) {
    return j.contains("active") && j["active"].is_boolean() && !j["active"].get<bool>();
  }

  static std::string Join(const std::string& parentPath, const std::string& name) {
    if (parentPath.empty()) return name;
    std::string path;
    path.reserve(parentPath.size() + 1 + name.size());  // one allocation for the whole path
    path.append(parentPath).append(1, '/').append(name);
    return path;
  }

  // True when an object here would nest deeper than the builder allows;
  // reported once: the deeper levels and their siblings are not built.
  bool TooDeep(Context& ctx, const std::string& parentPath) {
    if (objectDepth_ < kMaxObjectDepth) return false;
    if (!tooDeep_)
      Error(ctx.file, parentPath,
            "children: objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    tooDeep_ = true;
    return true;
  }

  Object* Build(const json& j, Object* parent, Context& ctx, const std::string& parentPath) {
    if (!j.is_object()) {
      Error(ctx.file, parentPath, std::string("an object entry must be a JSON object, got ") + j.type_name());
      return nullptr;
    }
    if (TooDeep(ctx, parentPath)) return nullptr;
    if (j.contains("prefab")) return BuildInstance(j, parent, ctx, parentPath);
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
    std::string where = Join(parentPath, name);
    ReportUnknownKeys(j, kObjectKeys, ctx.file, where);
    Object* o = Create(name, parent);
    ApplyProperties(o, j, ctx, where);
    // Only a scene file's own objects: a prefab's paths start at its instance.
    if (deferFrom_ && depth_ == 0 && (shells_ || DeclaredInactive(j)) &&
        (j.contains("components") || j.contains("children"))) {
      o->SetDeferredContent(KeepAsData(deferFrom_, j, ctx.SharedFile(), std::move(where), objectDepth_));
      return o;
    }
    if (j.contains("components")) ApplyComponents(o, j["components"], ctx, where, false);
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        Error(ctx.file, where, "children: " + TypeError("list", j["children"]));
      } else {
        ++objectDepth_;
        for (const json& c : j["children"]) {
          Build(c, o, ctx, where);
          if (tooDeep_) break;
        }
        --objectDepth_;
      }
    }
    return o;
  }

  Object* BuildInstance(const json& j, Object* parent, Context& outer, const std::string& parentPath) {
    bool named = j.contains("name") && j["name"].is_string();
    std::string where = Join(parentPath, named ? j["name"].get<std::string>() : "(prefab instance)");
    ReportUnknownKeys(j, kInstanceKeys, outer.file, where);
    if (!j["prefab"].is_string()) {
      Error(outer.file, where, "prefab: " + TypeError("prefab file path", j["prefab"]));
      return nullptr;
    }
    // A file names its prefabs under the assets folder, never outside it.
    if (std::string why = AssetService::CheckName(j["prefab"].get<std::string>()); !why.empty()) {
      Error(outer.file, where, "prefab: " + why);
      return nullptr;
    }
    if (deferFrom_ && depth_ == 0 && (shells_ || DeclaredInactive(j)))
      if (Object* shell = InactiveInstance(j, parent, outer, parentPath, named, where)) return shell;
    Object* o = BuildPrefab(j["prefab"].get<std::string>(), parent, where, outer.file);
    if (!o) return nullptr;
    if (!named) where = Join(parentPath, o->name());
    ApplyProperties(o, j, outer, where);
    if (j.contains("overrides")) {
      const json& ov = j["overrides"];
      if (!ov.is_array()) {
        Error(outer.file, where, "overrides: " + TypeError("list", ov));
        return o;
      }
      for (const json& e : ov) ApplyOverride(o, e, outer, where);
    }
    return o;
  }

  // An inactive instance of a prefab whose root is a plain object: the root with
  // its own and the instance's properties; the rest stays data. Null when the
  // prefab cannot be kept so (it is then built as usual).
  Object* InactiveInstance(const json& j, Object* parent, Context& outer, const std::string& parentPath, bool named,
                           std::string& where) {
    const std::string full = ResolvePath(j["prefab"].get<std::string>());
    auto parsed = ReadFile(full);
    if (!parsed->error.empty() || !parsed->doc.contains("object") || !parsed->doc["object"].is_object()) return nullptr;
    const json& root = parsed->doc["object"];
    if (root.contains("prefab")) return nullptr;
    keep_.push_back(parsed);
    const std::string name =
        root.contains("name") && root["name"].is_string() ? root["name"].get<std::string>() : "Object";
    Object* o = Create(name, parent);
    Context& ctx = NewContext(full);
    ApplyProperties(o, root, ctx, name);
    if (!named) where = Join(parentPath, o->name());
    ApplyProperties(o, j, outer, where);
    o->SetDeferredContent(KeepInstanceAsData(deferFrom_, parsed, j, full, outer.file, where, objectDepth_));
    return o;
  }

  void ApplyOverride(Object* instance, const json& e, Context& outer, const std::string& where) {
    if (!e.is_object()) {
      Error(outer.file, where, std::string("an override must be a JSON object, got ") + e.type_name());
      return;
    }
    if (e.contains("path") && !e["path"].is_string()) {
      Error(outer.file, where, "override path: " + TypeError("object path text", e["path"]));
      return;
    }
    std::string path = e.contains("path") ? e["path"].get<std::string>() : std::string();
    Object* target = path.empty() || path == "." ? instance : instance->Find(path);
    std::string targetWhere = path.empty() || path == "." ? where : where + "/" + path;
    if (!target) {
      Error(outer.file, targetWhere, "override path \"" + path + "\" is not in the prefab");
      return;
    }
    ReportUnknownKeys(e, kOverrideKeys, outer.file, targetWhere);
    ApplyProperties(target, e, outer, targetWhere);
    if (e.contains("components")) ApplyComponents(target, e["components"], outer, targetWhere, true);
  }

  Object* BuildPlan(const PlanObject& p, Object* parent, Context& ctx, const std::string& parentPath) {
    if (TooDeep(ctx, parentPath)) return nullptr;
    if (p.instance) return BuildInstancePlan(p, parent, ctx, parentPath);
    std::string where = Join(parentPath, p.name);
    Object* o = Create(p.name, parent);
    ApplyPropertiesPlan(o, p.properties, ctx, where);
    if (deferFrom_ && depth_ == 0 && (shells_ || p.declaredInactive) && (p.hasComponents || p.hasChildren)) {
      o->SetDeferredContent(KeepAsData(deferFrom_, *p.entry, ctx.SharedFile(), std::move(where), objectDepth_, &p));
      return o;
    }
    if (p.hasComponents) {
      // The path moves to where the pending fields keep it; the children's paths start from it there.
      const std::string& kept = wheres_.emplace_back(std::move(where));
      ApplyComponentsPlan(o, p.components, ctx, kept, false, &kept);
      if (p.hasChildren) BuildChildrenPlan(p, o, ctx, kept);
      return o;
    }
    if (p.hasChildren) BuildChildrenPlan(p, o, ctx, where);
    return o;
  }

  void BuildChildrenPlan(const PlanObject& p, Object* o, Context& ctx, const std::string& where) {
    ++objectDepth_;
    for (const PlanObject& c : p.children) {
      BuildPlan(c, o, ctx, where);
      if (tooDeep_) break;
    }
    --objectDepth_;
  }

  Object* BuildInstancePlan(const PlanObject& p, Object* parent, Context& outer, const std::string& parentPath) {
    const FilePlan* prefab = PlanOf(*p.prefab, true);
    if (!prefab) return BuildInstance(*p.entry, parent, outer, parentPath);
    const PlanObject& root = prefab->objects.front();
    std::string where = Join(parentPath, p.named ? p.name : std::string("(prefab instance)"));
    if (deferFrom_ && depth_ == 0 && (shells_ || p.declaredInactive) && !root.instance) {
      // An inactive instance: its root with its own and the instance's
      // properties; the rest stays data (as InactiveInstance does).
      keep_.push_back(p.prefab);
      Object* o = Create(root.name, parent);
      Context& ctx = NewContext(p.prefabFile);
      ApplyPropertiesPlan(o, root.properties, ctx, root.name);
      if (!p.named) where = Join(parentPath, o->name());
      ApplyPropertiesPlan(o, p.properties, outer, where);
      o->SetDeferredContent(
          KeepInstanceAsData(deferFrom_, p.prefab, *p.entry, p.prefabFile, outer.file, where, objectDepth_, &p));
      return o;
    }
    if (depth_ >= kMaxPrefabDepth) {
      Error(outer.file, where, "prefab \"" + p.prefabPath + "\" nests too deeply (does it contain itself?)");
      return nullptr;
    }
    keep_.push_back(p.prefab);
    Context& ctx = NewContext(p.prefabFile);
    ++depth_;
    Object* o = BuildPlan(root, parent, ctx, "");
    --depth_;
    ctx.prefabRoot = o;
    if (!o) return nullptr;
    if (!p.named) where = Join(parentPath, o->name());
    ApplyPropertiesPlan(o, p.properties, outer, where);
    for (const PlanOverride& e : p.overrides) ApplyOverridePlan(o, e, outer, where);
    return o;
  }

  void ApplyOverridePlan(Object* instance, const PlanOverride& e, Context& outer, const std::string& where) {
    const bool self = e.path.empty() || e.path == ".";
    Object* target = self ? instance : instance->Find(e.path);
    std::string targetWhere = self ? where : where + "/" + e.path;
    if (!target) {
      Error(outer.file, targetWhere, "override path \"" + e.path + "\" is not in the prefab");
      return;
    }
    ApplyPropertiesPlan(target, e.properties, outer, targetWhere);
    if (e.hasComponents) ApplyComponentsPlan(target, e.components, outer, targetWhere, true);
  }

  void ApplyPropertiesPlan(Object* o, const PlanProperties& p, Context& ctx, const std::string& where) {
    // The name an object was made with is not set again (no copy of it).
    if (p.name && o->name() != *p.name) o->SetName(*p.name);
    if (p.tag) o->SetTag(*p.tag);
    if (p.layer) {
      o->SetLayer(*p.layer);
    } else if (p.layerName) {
      int l = LayerNames() ? LayerNames()(*p.layerName) : -1;
      if (l < 0) Error(ctx.file, where, "layer: no layer is named \"" + *p.layerName + "\"");
      else o->SetLayer(l);
    }
    if (p.active) SetActiveDeclared(o, *p.active);
    if (p.position) o->SetLocalPosition(*p.position);
    if (p.rotation) o->SetLocalRotation(*p.rotation);
    if (p.scale) o->SetLocalScale(*p.scale);
  }

  // `kept`: `where` when it is already kept with the pending fields.
  void ApplyComponentsPlan(Object* o, const std::vector<PlanComponent>& list, Context& ctx, const std::string& where,
                           bool merge, const std::string* kept = nullptr) {
    // One copy of the path for all the fields of this list.
    for (const PlanComponent& c : list) {
      Component* comp = merge ? o->GetComponentByTypeName(c.typeName) : nullptr;
      if (!comp) {
        if (!c.type->create) {
          Error(ctx.file, where, "component type \"" + c.typeName + "\" cannot be created");
          continue;
        }
        comp = o->AddComponent(*c.type);
      }
      if (c.enabled) comp->SetEnabled(*c.enabled);
      for (const auto& [field, value] : c.fields) {
        if (!kept) kept = &wheres_.emplace_back(where);
        pending_.push_back({comp, field, value, &ctx, kept});
      }
    }
  }

  Object* Create(const std::string& name, Object* parent) {
    Object* o = scene_.CreateObject(name, parent);
    if (!parent) {
      // Roots stay inactive until the whole file has loaded without error.
      tops.emplace_back(o, true);
      o->SetActive(false);
    }
    return o;
  }

  void SetActiveDeclared(Object* o, bool active) {
    for (auto& t : tops)
      if (t.first == o) {
        t.second = active;
        return;
      }
    o->SetActive(active);
  }

  void ApplyProperties(Object* o, const json& j, Context& ctx, const std::string& where) {
    if (j.contains("name")) {
      if (j["name"].is_string()) o->SetName(j["name"].get<std::string>());
      else Error(ctx.file, where, "name: " + TypeError("text", j["name"]));
    }
    if (j.contains("tag")) {
      if (j["tag"].is_string()) o->SetTag(j["tag"].get<std::string>());
      else Error(ctx.file, where, "tag: " + TypeError("text", j["tag"]));
    }
    if (j.contains("layer")) ReadLayer(o, j["layer"], ctx, where);
    ReadProperty<bool>(j, "active", ctx, where, [&](bool a) { SetActiveDeclared(o, a); });
    ReadProperty<Vec3>(j, "position", ctx, where, [o](Vec3 p) { o->SetLocalPosition(p); });
    ReadProperty<Quat>(j, "rotation", ctx, where, [o](Quat q) { o->SetLocalRotation(q); });
    ReadProperty<Vec3>(j, "scale", ctx, where, [o](Vec3 s) { o->SetLocalScale(s); });
  }

  // Reads `key` of `j`, when present, as a T and hands it to `apply`; a bad value
  // is an error of the file.
  template <class T, class Apply>
  void ReadProperty(const json& j, const char* key, Context& ctx, const std::string& where, Apply apply) {
    if (!j.contains(key)) return;
    NullResolver none;
    T v{};
    std::string e = FieldTraits<T>::Read(j[key], v, none);
    if (e.empty()) apply(v);
    else Error(ctx.file, where, key + (": " + e));
  }

  void ReadLayer(Object* o, const json& v, Context& ctx, const std::string& where) {
    if (v.is_number_integer()) {
      std::int64_t l = 0;
      if (!detail::ReadWhole(v, l, "layer number").empty() || l < 0 || l > 31)
        Error(ctx.file, where, "layer: " + v.dump() + " is outside 0 to 31");
      else o->SetLayer(int(l));
      return;
    }
    if (v.is_string()) {
      int l = LayerNames() ? LayerNames()(v.get<std::string>()) : -1;
      if (l < 0) Error(ctx.file, where, "layer: no layer is named \"" + v.get<std::string>() + "\"");
      else o->SetLayer(l);
      return;
    }
    Error(ctx.file, where, "layer: " + TypeError("layer number or name", v));
  }

  void ApplyComponents(Object* o, const json& list, Context& ctx, const std::string& where, bool merge) {
    if (!list.is_array()) {
      Error(ctx.file, where, "components: " + TypeError("list", list));
      return;
    }
    const std::string* kept = nullptr;  // one copy of the path for all the fields of this list
    for (const json& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        Error(ctx.file, where, "a component entry needs a \"type\" text");
        continue;
      }
      std::string typeName = c["type"].get<std::string>();
      const ComponentType* type = TypeRegistry::Get().Find(typeName);
      if (!type) {
        Error(ctx.file, where, "unknown component type \"" + typeName + "\"");
        continue;
      }
      Component* comp = merge ? o->GetComponentByTypeName(typeName) : nullptr;
      if (!comp) {
        if (!type->create) {
          Error(ctx.file, where, "component type \"" + typeName + "\" cannot be created");
          continue;
        }
        comp = o->AddComponent(*type);
      }
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        if (key == "enabled") {
          if (it->is_boolean()) comp->SetEnabled(it->get<bool>());
          else Error(ctx.file, where, typeName + ".enabled: " + TypeError("bool", *it));
          continue;
        }
        const FieldInfo* f = type->FindField(key);
        if (!f) {
          std::string what = typeName;
          what += " has no field \"";
          what += key;
          what += '"';
          Error(ctx.file, where, what);
          continue;
        }
        if (!kept) kept = &wheres_.emplace_back(where);
        pending_.push_back({comp, f, &*it, &ctx, kept});
      }
    }
  }

  Scene& scene_;
  std::vector<std::string>& errors_;
  std::shared_ptr<const ParsedFile> deferFrom_;
  std::deque<Context> contexts_;
  std::vector<std::shared_ptr<const ParsedFile>> keep_;
  std::vector<PendingField> pending_;
  std::deque<std::string> wheres_;  // the object paths of the pending fields
  int depth_ = 0;                   // prefab files open
  int objectDepth_ = 0;             // object levels open, across prefab instances
  bool tooDeep_ = false;
  bool shells_ = false;  // the objects built keep their content as data (see BuildContent)
};

// Builds kept content under `o` in one build pass, deferring what is inactive
// in `file` again. The file loaded without error before: what fails now is a
// reference the game has since changed (an object renamed or destroyed), so it
// is logged, named by `what`.
template <class F>
void BuildKept(Object& o, const std::shared_ptr<const ParsedFile>& file, const std::string& what, F&& build) {
  Scene& scene = o.scene();
  Engine& engine = scene.engine();
  std::vector<std::string> errors;
  engine.BeginBuild();
  {
    Builder b(scene, errors);
    b.DeferInactive(file);
    try {
      build(b);
      b.ReadFields();
    } catch (const std::exception& e) {
      errors.push_back(what + ": cannot be loaded (" + e.what() + ")");
    }
  }
  engine.EndBuild();
  for (const std::string& e : errors) Log::Error(e);
}

// An inactive object's components and children, kept as the parsed data they
// came from until the object is activated or looked into.
class DataContent : public DeferredContent {
 public:
  DataContent(std::shared_ptr<const ParsedFile> file, const json& entry, std::shared_ptr<const std::string> fileName,
              std::string where, int depth, const PlanObject* plan)
      : file_(std::move(file)),
        entry_(entry),
        plan_(plan),
        fileName_(std::move(fileName)),
        where_(std::move(where)),
        depth_(depth) {}

  void Build(Object& o) override { BuildParts(o, true, false); }

  // A reference to one of the object's components needs those, not the
  // children (a whole panel or mission behind a button's target).
  bool BuildComponents(Object& o) override {
    BuildParts(o, false, false);
    return true;
  }

  // A path through the object needs its children as objects, not what they hold.
  bool BuildShallow(Object& o) override {
    BuildParts(o, true, true);
    return true;
  }

 private:
  // Builds the parts not built yet (each is marked before it is built: reading
  // its fields may look into the object again).
  void BuildParts(Object& o, bool children, bool shells) {
    const bool components = !componentsBuilt_;
    children = children && !childrenBuilt_;
    if (!components && !children) return;
    componentsBuilt_ = true;
    childrenBuilt_ = childrenBuilt_ || children;
    BuildKept(o, file_, *fileName_, [&](Builder& b) {
      if (plan_) b.BuildContentPlan(o, *plan_, fileName_, where_, depth_, components, children, shells);
      else b.BuildContent(o, entry_, fileName_, where_, depth_, components, children, shells);
    });
  }

  std::shared_ptr<const ParsedFile> file_;  // keeps the data below alive (and its plan)
  const json& entry_;
  const PlanObject* plan_;                       // the entry decoded, when it was built from its file's plan
  std::shared_ptr<const std::string> fileName_;  // shared by the objects kept from one file
  std::string where_;
  int depth_;
  bool componentsBuilt_ = false;
  bool childrenBuilt_ = false;
};

std::unique_ptr<DeferredContent> KeepAsData(std::shared_ptr<const ParsedFile> file, const json& entry,
                                            std::shared_ptr<const std::string> fileName, std::string where, int depth,
                                            const PlanObject* plan) {
  return std::make_unique<DataContent>(std::move(file), entry, std::move(fileName), std::move(where), depth, plan);
}

// An inactive prefab instance's root, its overrides and the prefab's content,
// kept as data until the instance is activated or looked into.
class InstanceContent : public DeferredContent {
 public:
  InstanceContent(std::shared_ptr<const ParsedFile> sceneFile, std::shared_ptr<const ParsedFile> prefabFile,
                  const json& instance, std::string prefabName, std::string outerFile, std::string where, int depth,
                  const PlanObject* plan)
      : sceneFile_(std::move(sceneFile)),
        prefabFile_(std::move(prefabFile)),
        instance_(instance),
        plan_(plan),
        prefabName_(std::move(prefabName)),
        outerFile_(std::move(outerFile)),
        where_(std::move(where)),
        depth_(depth) {}

  void Build(Object& o) override {
    const FilePlan* prefab = plan_ ? PlanOf(*prefabFile_, true) : nullptr;
    BuildKept(o, sceneFile_, prefabName_, [&](Builder& b) {
      if (prefab)
        b.BuildInstanceContentPlan(o, prefab->objects.front(), *plan_, prefabName_, outerFile_, where_, depth_);
      else b.BuildInstanceContent(o, prefabFile_->doc["object"], prefabName_, instance_, outerFile_, where_, depth_);
    });
  }

 private:
  std::shared_ptr<const ParsedFile> sceneFile_;  // keeps `instance_` and `plan_` alive
  std::shared_ptr<const ParsedFile> prefabFile_;
  const json& instance_;
  const PlanObject* plan_;  // the instance decoded, when it was built from its file's plan
  std::string prefabName_;
  std::string outerFile_;
  std::string where_;
  int depth_;
};

std::unique_ptr<DeferredContent> KeepInstanceAsData(std::shared_ptr<const ParsedFile> sceneFile,
                                                    std::shared_ptr<const ParsedFile> prefabFile, const json& instance,
                                                    const std::string& prefabName, const std::string& outerFile,
                                                    const std::string& where, int depth, const PlanObject* plan) {
  return std::make_unique<InstanceContent>(std::move(sceneFile), std::move(prefabFile), instance, prefabName, outerFile,
                                           where, depth, plan);
}

// Builds `file` with `build`, reads the fields, then activates (or, on error, discards) the roots.
SceneLoadResult Run(Scene& scene, const std::string& file, bool activate, bool discardOnError,
                    const std::function<void(Builder&)>& build) {
  SceneLoadResult result;
  Engine& engine = scene.engine();
  engine.BeginBuild();
  Builder b(scene, result.errors);
  try {
    build(b);
    b.ReadFields();
  } catch (const std::exception& e) {
    // A value the checks above let through: the file is refused, the game goes on.
    result.errors.push_back(file + ": cannot be loaded (" + e.what() + ")");
  }
  if (result.ok()) {
    for (auto& [o, active] : b.tops) {
      result.roots.push_back(o);
      if (activate) o->SetActive(active);
    }
  } else if (discardOnError) {
    for (auto& t : b.tops) engine.Destroy(t.first);
  }
  engine.EndBuild();
  return result;
}

std::string SceneNameOf(const std::string& path) {
  auto parsed = ReadFile(path);
  if (parsed->error.empty() && parsed->doc.contains("name") && parsed->doc["name"].is_string())
    return parsed->doc["name"].get<std::string>();
  return fs::path(path).stem().string();
}

std::vector<std::string> JsonFilesUnder(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      out.push_back(fs::absolute(it->path()).lexically_normal().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string SceneData::AssetsRoot() { return Assets().root().string(); }

SceneLoadResult SceneData::LoadScene(const std::string& path, Scene& scene) {
  const std::string full = ResolvePath(path);
  auto parsed = ReadFile(full);
  if (!parsed->error.empty()) return SceneLoadResult{{parsed->error}, {}};
  const bool clean = Assets().LoadedCleanly(full);
  SceneLoadResult r = Run(scene, full, true, true, [&](Builder& b) {
    // Loaded without error before: inactive content stays data. The first
    // load builds everything, so every error of the file shows there.
    if (clean) b.DeferInactive(parsed);
    // Built from the file's plan when its document decodes into one (the
    // plan's build reports the faults that depend on the objects built, as
    // the document's walk does); else from the document, which names each fault.
    if (const FilePlan* plan = PlanOf(*parsed, false)) b.BuildScenePlan(*plan, full);
    else b.BuildScene(parsed->doc, full);
  });
  if (r.ok()) Assets().MarkLoadedCleanly(full);
  return r;
}

SceneLoadResult SceneData::LoadSceneText(const std::string& text, const std::string& fileName, Scene& scene) {
  auto parsed = Parse(text, fileName);
  if (!parsed->error.empty()) return SceneLoadResult{{parsed->error}, {}};
  return Run(scene, fileName, true, true, [&](Builder& b) { b.BuildScene(parsed->doc, fileName); });
}

SceneLoadResult SceneData::InstantiateChecked(const std::string& prefabPath, Object* parent) {
  Scene& scene = parent ? parent->scene() : Engine::Get().activeScene();
  // Built as an inactive root, then moved under the parent and activated.
  std::vector<bool> declared;
  SceneLoadResult r = Run(scene, prefabPath, false, true, [&](Builder& b) {
    b.BuildPrefab(prefabPath, nullptr, "", prefabPath);
    for (auto& t : b.tops) declared.push_back(t.second);
  });
  for (std::size_t i = 0; i < r.roots.size(); ++i) {
    if (parent) r.roots[i]->SetParent(parent, false);
    r.roots[i]->SetActive(declared[i]);
  }
  return r;
}

Object* SceneData::Instantiate(const std::string& prefabPath, Object* parent) {
  SceneLoadResult r = InstantiateChecked(prefabPath, parent);
  for (const std::string& e : r.errors) Log::Error(e);
  return r.ok() && !r.roots.empty() ? r.roots.front() : nullptr;
}

std::vector<std::string> SceneData::RegisterScenes(const std::string& root) {
  std::vector<std::string> names;
  for (const std::string& path : JsonFilesUnder(fs::path(root) / "scenes")) {
    std::string name = SceneNameOf(path);
    Engine::RegisterScene(name, [path](Scene& scene) {
      SceneLoadResult r = LoadScene(path, scene);
      if (r.ok()) return;
      for (const std::string& e : r.errors) Log::Error(e);
      BuildErrorScreen(scene, r.errors);
    });
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> SceneData::CheckAssets(const std::string& root) {
  std::vector<std::string> errors;
  auto check = [&](const std::string& path, bool isScene) {
    Scene scratch(Engine::Get(), "check");
    SceneLoadResult r = Run(scratch, path, false, false, [&](Builder& b) {
      if (!isScene) {
        b.BuildPrefab(path, nullptr, "", path);
        return;
      }
      auto parsed = ReadFile(path);
      if (!parsed->error.empty()) errors.push_back(parsed->error);
      else b.BuildScene(parsed->doc, path);
    });
    errors.insert(errors.end(), r.errors.begin(), r.errors.end());
  };
  std::vector<std::string> scenes = JsonFilesUnder(fs::path(root) / "scenes");
  if (scenes.empty()) errors.push_back(root + "/scenes: no scene files");
  for (const std::string& p : scenes) check(p, true);
  for (const std::string& p : JsonFilesUnder(fs::path(root) / "prefabs")) check(p, false);
  return errors;
}

void SceneData::SetLayerNames(std::function<int(std::string_view)> nameToLayer) {
  LayerNames() = std::move(nameToLayer);
}

void SceneData::SetErrorScreen(std::function<void(Scene&, const std::vector<std::string>&)> build) {
  ErrorScreen() = std::move(build);
}

void SceneData::BuildErrorScreen(Scene& scene, const std::vector<std::string>& errors) {
  if (ErrorScreen()) {
    ErrorScreen()(scene, errors);
    return;
  }
  Object* o = scene.CreateObject("Scene Load Error");
  o->AddComponent<SceneLoadError>()->messages = errors;
}

void SceneData::ClearCache() { Assets().Clear(); }

}  // namespace engine
