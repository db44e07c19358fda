// Scene and prefab files: objects, fields, references, prefab overrides, the
// resource registry, and errors that name the file, object and field.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneLoadError.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Object;
using engine::Ref;

// A component with one field for each kind of value the scene texts below use: numbers, flag,
// text, vector, list, reference and list of references. It also records its own waking, which is
// how the tests tell what ran and in which order.
class Gauge : public engine::Component {
 public:
  float amount = 1;
  int count = 0;
  bool flag = false;
  std::string label;
  engine::Vec3 offset;
  std::vector<int> quota;
  Ref<Object> target;
  std::vector<Ref<Object>> targets;
  // Static, so the count runs on over objects and scene loads. SetUp sets it back to zero; a test
  // that loads several scenes has to compare against a count taken just before the step it checks.
  static inline int awakes = 0;
  static inline std::vector<std::string> woken;  // labels, in the order they woke
  void Awake() override {
    ++awakes;
    woken.push_back(label);
  }
  // The names given here are the keys the JSON uses, and errors quote them as "Gauge.amount". A
  // key missing from this list is an error, as the case "amout" shows; "type" and "enabled" are
  // accepted without being listed.
  static void Describe(engine::TypeBuilder<Gauge>& t) {
    t.Field("amount", &Gauge::amount)
        .Field("count", &Gauge::count)
        .Field("flag", &Gauge::flag)
        .Field("label", &Gauge::label)
        .Field("offset", &Gauge::offset)
        .Field("quota", &Gauge::quota)
        .Field("target", &Gauge::target)
        .Field("targets", &Gauge::targets);
  }
};
RG_COMPONENT(Gauge)

class Pointer : public engine::Component {
 public:
  // The JSON gives the path of an object, and the reference then holds that object's Gauge. A path
  // to an object without a Gauge is an error, unlike for Ref<Object>, which takes the object
  // itself.
  Ref<Gauge> gauge;
  static void Describe(engine::TypeBuilder<Pointer>& t) { t.Field("gauge", &Pointer::gauge); }
};
RG_COMPONENT(Pointer)

class SceneDataTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Gauge::awakes = 0;
    Gauge::woken.clear();
    // The process id and the test's name keep test processes that run side by side out of each
    // other's files. SetUp still empties the folder, since an aborted run may have left one under
    // the same name.
    dir_ = fs::temp_directory_path() / ("scenedata_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "prefabs");
    fs::create_directories(dir_ / "scenes");
    // Paths such as "prefabs/Puppet.json" in the texts are looked up below this folder.
    E().assets().SetRoot(dir_);
    // The table knows a single name: "Ragdoll" is layer 8, and -1 marks a name as unknown, which
    // makes the layer "Water" an error further down.
    engine::SceneData::SetLayerNames([](std::string_view n) { return n == "Ragdoll" ? 8 : -1; });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // The layer table is set through a static function and not on this fixture, so it is replaced
    // by an empty one here to keep it out of later tests.
    engine::SceneData::SetLayerNames({});
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete when the next
  // line loads it. It creates no folders: the parent of rel must exist.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  // Builds straight into the running scene, without a scene change, so objects of an earlier call
  // stay until the test destroys them. "test.json" is no file, just the name that errors will
  // quote.
  engine::SceneLoadResult Load(const std::string& text) {
    return engine::SceneData::LoadSceneText(text, "test.json", E().activeScene());
  }
  fs::path dir_;
};

// Root's Pointer names Other/Deep, which stands later in the text, while Deep's Gauge points back
// to Root/Hidden. Neither order of building would satisfy both, so references have to be resolved
// after the objects exist.
TEST_F(SceneDataTest, ObjectsFieldsAndForwardReferencesLoad) {
  auto r = Load(R"({"name": "T", "objects": [
    {"name": "Root", "tag": "Car", "layer": "Ragdoll", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Pointer", "gauge": "Other/Deep"}],
     "children": [{"name": "Hidden", "active": false, "layer": 4}]},
    {"name": "Other", "children": [{"name": "Deep", "components": [
      {"type": "Gauge", "amount": 2.5, "count": 7, "flag": true, "label": "LEVEL ", "offset": [0, 1, 0],
       "quota": [1, 2, 1], "target": "Root/Hidden", "targets": ["Root", null, {"ref": "Other"}]}]}]}
  ]})");
  // The message reads errors.front() just when the assertion fails, as gtest evaluates the
  // streamed part only then; on a successful load the list is empty and is not touched.
  ASSERT_TRUE(r.ok()) << r.errors.front();
  ASSERT_EQ(r.roots.size(), 2u);
  Object* root = E().activeScene().Find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Car");
  EXPECT_EQ(root->layer(), 8) << "layer names go through the layer table";
  EXPECT_NEAR(root->localPosition().y, 2, 1e-6);
  EXPECT_NEAR(root->localEulerAngles().y, 90, 1e-3);
  Object* hidden = E().activeScene().Find("Root/Hidden");
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(hidden->layer(), 4);

  auto* g = E().activeScene().Find("Other/Deep")->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->amount, 2.5f);
  EXPECT_EQ(g->count, 7);
  EXPECT_TRUE(g->flag);
  EXPECT_EQ(g->label, "LEVEL ");
  EXPECT_EQ(g->quota, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(g->target.get(), hidden);
  // The three entries are the three ways to write a reference: a path, null, and an object with
  // "ref". The null keeps its place in the list, so Other is still at index 2.
  ASSERT_EQ(g->targets.size(), 3u);
  EXPECT_EQ(g->targets[0].get(), root);
  EXPECT_FALSE(g->targets[1]) << "null is an empty reference";
  EXPECT_EQ(g->targets[2].get(), E().activeScene().Find("Other"));
  EXPECT_EQ(root->GetComponent<Pointer>()->gauge.get(), g) << "a reference written before its target resolves";
  EXPECT_EQ(Gauge::awakes, 1) << "the loaded, active component woke once";
}

// A path is read from a different start depending on where it is written. In the prefab file
// "Hips/Head" starts at the instance's root; in an override "Red" and "Blue/Hips" start at the
// scene's roots.
TEST_F(SceneDataTest, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
  Write("prefabs/Puppet.json", R"({"object": {"name": "Puppet", "children": [
    {"name": "Hips", "components": [{"type": "Gauge", "amount": 1, "target": "Hips/Head"}],
     "children": [{"name": "Head"}]}],
    "components": [{"type": "Pointer", "gauge": "Hips"}]}})");
  // Blue's two overrides show both outcomes for components. Hips already has a Gauge, so its
  // amount goes from 1 to 3 and its target is replaced; Head has no Pointer, so one is added.
  auto r = Load(R"({"objects": [
    {"prefab": "prefabs/Puppet.json", "name": "Red", "position": [5, 0, 0]},
    {"prefab": "prefabs/Puppet.json", "name": "Blue", "active": false, "overrides": [
      {"path": "Hips", "components": [{"type": "Gauge", "amount": 3, "target": "Red"}]},
      {"path": "Hips/Head", "scale": [2, 2, 2], "components": [{"type": "Pointer", "gauge": "Blue/Hips"}]}]}
  ]})");
  ASSERT_TRUE(r.ok()) << r.errors.front();
  Object* red = E().activeScene().Find("Red");
  Object* blue = E().activeScene().Find("Blue");
  ASSERT_TRUE(red && blue);
  EXPECT_NEAR(red->localPosition().x, 5, 1e-6);
  EXPECT_TRUE(red->activeSelf());
  EXPECT_FALSE(blue->activeSelf());

  auto* redGauge = red->Find("Hips")->GetComponent<Gauge>();
  auto* blueGauge = blue->Find("Hips")->GetComponent<Gauge>();
  EXPECT_EQ(redGauge->target.get(), red->Find("Hips/Head")) << "prefab paths start at the instance's root";
  EXPECT_EQ(red->GetComponent<Pointer>()->gauge.get(), redGauge);
  // Red comes from the same prefab file as Blue and keeps the amount 1, so an override changes its
  // own instance and not the prefab's shared content.
  EXPECT_FLOAT_EQ(redGauge->amount, 1);
  EXPECT_FLOAT_EQ(blueGauge->amount, 3) << "an override replaces the prefab's value";
  EXPECT_EQ(blueGauge->target.get(), red) << "override values resolve in the scene";
  Object* blueHead = blue->Find("Hips/Head");
  EXPECT_NEAR(blueHead->localScale().x, 2, 1e-6);
  ASSERT_NE(blueHead->GetComponent<Pointer>(), nullptr) << "an override may add a component";
  EXPECT_EQ(blueHead->GetComponent<Pointer>()->gauge.get(), blueGauge);
  EXPECT_EQ(Gauge::awakes, 1) << "only the active instance's component woke";
}

// `levels` objects nested through "children", the innermost holding `inner`.
std::string Nested(int levels, const std::string& inner = "{\"name\": \"Leaf\"}") {
  // Nested(2) gives L0 holding L1 holding Leaf, so the text is levels + 1 objects deep when inner
  // is a single object. The second loop closes one list and one object for each level the first
  // loop opened.
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
  text += inner;
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// A table of faulty texts, each with the words its error must contain. Every text is loaded under
// the name test.json, then as a scene file, then as text under that file's full path, and the last
// two must report exactly the same errors.
TEST_F(SceneDataTest, BadFilesNameTheFileObjectAndFieldAndBuildNothing) {
  // Loop holds an instance of itself, so building it would not end without a limit on depth; the
  // error speaks of nesting too deeply.
  Write("prefabs/Loop.json", R"({"object": {"name": "Loop", "children": [{"prefab": "prefabs/Loop.json"}]}})");
  Write("prefabs/Leaf.json", R"({"object": {"name": "Leaf", "children": [{"name": "Hips"}]}})");
  // Forty levels and a leaf stay below the limit of 64, so Tall is valid alone. The last case puts
  // it below 30 further levels: 30 + 40 = 70 passes the limit, although neither file does so by
  // itself.
  Write("prefabs/Tall.json", "{\"object\": " + Nested(40) + "}");
  Write("prefabs/Odd.json", R"({"object": {"name": "Odd"}, "objects": []})");
  Write("prefabs/OddChild.json", R"({"object": {"name": "Odd", "children": [{"name": "C", "colour": 1}]}})");
  struct Case {
    const char* why;
    std::string text;
    // These parts must be found together in one error, not spread over several.
    std::vector<const char*> mustSay;
    std::size_t errors = 1;  // how many errors the file gives
  };
  // The large numbers are chosen for what narrowing would do to them. 4294967297 is 2^32 + 1 and
  // would become 1 in 32 bits, a plausible count or flag; 4294967304 is 2^32 + 8 and would become
  // 8, a valid layer. 3e9 lies just beyond the int maximum of 2147483647, and -1e300 fits a double
  // but no integer type, while 1e400 and -2e308 are beyond a double, whose largest value is about
  // 1.8e308. The override on Loop gives two errors: the endless nesting and the path that is not
  // there.
  const Case cases[] = {
      {"unknown component",
       R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       {"test.json", "object \"A\"", "unknown component type \"Nope\""}},
      {"missing reference",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Gauge", "target": "A/C"}]}]}]})",
       {"test.json", "object \"A/B\"", "Gauge.target", "reference \"A/C\" not found"}},
      {"wrong field type",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "amount": "lots"}]}]})",
       {"object \"A\"", "Gauge.amount", "expected float, got string"}},
      {"wrong element type",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "quota": [1, true]}]}]})",
       {"Gauge.quota", "element 1"}},
      {"misspelt field",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "amout": 1}]}]})",
       {"object \"A\"", "Gauge has no field \"amout\""}},
      {"component ref to an object without it",
       R"({"objects": [{"name": "A", "components": [{"type": "Pointer", "gauge": "A"}]}]})",
       {"Pointer.gauge", "no component of the expected type"}},
      {"unknown layer name", R"({"objects": [{"name": "A", "layer": "Water"}]})", {"object \"A\"", "layer", "Water"}},
      {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"unknown key \"positon\""}},
      {"unknown scene key", R"({"objects": [], "object": {}})", {"test.json", "unknown key \"object\""}},
      {"unknown instance key",
       R"({"objects": [{"prefab": "prefabs/Leaf.json", "name": "L", "children": []}]})",
       {"object \"L\"", "unknown key \"children\""}},
      {"unknown override key",
       R"({"objects": [{"prefab": "prefabs/Leaf.json", "name": "L", "overrides": [{"path": "Hips", "prefab": "x"}]}]})",
       {"object \"L/Hips\"", "unknown key \"prefab\""}},
      {"unknown key of a prefab file",
       R"({"objects": [{"prefab": "prefabs/Odd.json"}]})",
       {"Odd.json", "unknown key \"objects\""}},
      {"unknown key in a prefab's child",
       R"({"objects": [{"prefab": "prefabs/OddChild.json"}]})",
       {"OddChild.json", "object \"Odd/C\"", "unknown key \"colour\""}},
      {"missing prefab file",
       R"({"objects": [{"prefab": "prefabs/None.json", "name": "P"}]})",
       {"object \"P\"", "prefabs/None.json", "cannot be opened"}},
      {"prefab containing itself", R"({"objects": [{"prefab": "prefabs/Loop.json"}]})", {"nests too deeply"}},
      {"prefab outside the assets folder",
       R"({"objects": [{"prefab": "prefabs/../../outside.json", "name": "P"}]})",
       {"object \"P\"", "prefabs/../../outside.json", "leaves the assets folder"}},
      {"prefab by absolute path",
       R"({"objects": [{"prefab": "/etc/hostname", "name": "P"}]})",
       {"object \"P\"", "/etc/hostname", "absolute path"}},
      {"override path not in the prefab",
       R"({"objects": [{"prefab": "prefabs/Loop.json", "name": "L", "overrides": [{"path": "Nope"}]}]})",
       {"not in the prefab"},
       2},
      {"not JSON", R"({"objects": [ {"name": "A",, ]})", {"test.json", "not valid JSON", "line 1"}},
      {"number too large for a double",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "label": "x", "amount": 1e400}]}]})",
       {"test.json: object \"A\": Gauge.amount: the number 1e400 is too large"}},
      {"number too large in a child's position",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [0, -2e308, 0]}]}]})",
       {"test.json: object \"A/B\": position: the number -2e308 is too large"}},
      {"instance name not text",
       R"({"objects": [{"prefab": "prefabs/Leaf.json", "name": 7}]})",
       {"test.json", "object \"Leaf\"", "name: expected text, got number"}},
      {"override path not text",
       R"({"objects": [{"prefab": "prefabs/Leaf.json", "name": "L", "overrides": [{"path": ["Hips"]}]}]})",
       {"test.json", "object \"L\"", "override path: expected object path text, got array"}},
      {"override name not text",
       R"({"objects": [{"prefab": "prefabs/Leaf.json", "name": "L", "overrides": [{"path": "Hips", "name": {}}]}]})",
       {"object \"L/Hips\"", "name: expected text, got object"}},
      {"int given 3e9",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "count": 3e9}]}]})",
       {"object \"A\"", "Gauge.count: expected int from -2147483648 to 2147483647, got 3000000000"}},
      {"int given 1e300",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "count": -1e300}]}]})",
       {"Gauge.count: expected int from", "got -1e+300"}},
      {"int given an integer beyond 32 bits",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "count": 4294967297}]}]})",
       {"Gauge.count: expected int from", "got 4294967297"}},
      {"list element beyond range",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "quota": [1, 1e19]}]}]})",
       {"Gauge.quota: element 1: expected int from"}},
      {"bool given 2^32 + 1",
       R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "flag": 4294967297}]}]})",
       {"Gauge.flag: expected bool"}},
      {"layer given 2^32 + 8",
       R"({"objects": [{"name": "A", "layer": 4294967304}]})",
       {"object \"A\"", "layer: 4294967304 is outside 0 to 31"}},
      {"children 6000 levels deep",
       "{\"objects\": [" + Nested(6000) + "]}",
       {"test.json", "object \"L0/L1/L2", "children: objects nest more than 64 levels deep"}},
      {"nesting counted through prefab instances",
       "{\"objects\": [" + Nested(30, R"({"prefab": "prefabs/Tall.json"})") + "]}",
       {"Tall.json", "children: objects nest more than 64 levels deep"}},
  };
  int fileNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = Load(c.text);
    // The same text as a scene file: its first load, built from what was
    // decoded of it when it decodes, names the same faults in the same order.
    {
      // A new number for each case makes this the first load of its path, whatever the earlier
      // cases loaded.
      const std::string rel = "scenes/case" + std::to_string(fileNo++) + ".json";
      Write(rel, c.text);
      // Errors from a file quote its full path. The comparison below is of whole strings, so the
      // text has to be loaded under exactly that name, with the path in its normal form.
      const std::string full = (dir_ / rel).lexically_normal().string();
      auto fromFile = engine::SceneData::LoadScene(rel, E().activeScene());
      auto fromText = engine::SceneData::LoadSceneText(c.text, full, E().activeScene());
      // Comparing the lists as they are covers the wording, the number and the order of the
      // errors.
      EXPECT_EQ(fromFile.errors, fromText.errors);
      EXPECT_TRUE(fromFile.roots.empty());
    }
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(r.errors.size(), c.errors) << r.errors.front() << " / " << r.errors.back();
    // Passes when at least one error holds all the required parts. With two errors, as for the
    // override on Loop, it does not matter which of them comes first.
    bool any = false;
    for (const std::string& e : r.errors) {
      bool all = true;
      for (const char* s : c.mustSay) all = all && e.find(s) != std::string::npos;
      any = any || all;
    }
    EXPECT_TRUE(any) << "first error: " << r.errors.front();
  }
  // Many of the cases hold a valid, active object or component next to the faulty one. The count
  // of zero shows that waking waits until the whole text has been accepted.
  EXPECT_EQ(Gauge::awakes, 0) << "nothing of a failed file runs";
  Frames(1);
  EXPECT_EQ(E().activeScene().objectCount(), 0u) << "the partly built objects are gone at the end of the frame";
}

// Whitespace counts where the text says so: inside strings, between the parts
// of a number or word, after a comment and before a byte order mark; the text
// the fast reader leaves to the library's parser (comments, a byte order mark,
// errors) loads as it reads there, and an error names its line as written.
TEST_F(SceneDataTest, WhitespaceCountsOnlyWhereTheTextSaysSo) {
  struct Case {
    const char* why;
    std::string text;
    const char* error;  // a part of the error, or null when the text loads
    // The label expected on the object's Gauge; it is looked at just for the case that has one.
    const char* label = "";
  };
  // The first text is escaped twice, once for C++ and once for JSON: eight backslashes in the
  // source are four in the JSON and two in the label. The reader has to take them in pairs to find
  // the quote that ends the string. In "a comment left open by a line break" the line comment has
  // no break after its words, so it swallows the brackets that would close the list and the
  // object.
  const Case cases[] = {
      {"indented text with spaces, escapes and line breaks in strings",
       "{\n  \"objects\": [\n    {\"name\": \"A\",\n     \"components\": [{\"type\" : \"Gauge\",\t\"label\": "
       "\" two  spaces \\\" \\\\\\\\ \\\\\\\"\\t \", \"quota\": [ 1 ,\r\n 2 ]}]}\n  ]\n}\n",
       nullptr, " two  spaces \" \\\\ \\\"\t "},
      {"numbers apart", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "quota": [1 2]}]}]})",
       "not valid JSON"},
      {"a word apart", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "flag": tr ue}]}]})",
       "not valid JSON"},
      {"a sign apart", R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "amount": - 1}]}]})",
       "not valid JSON"},
      {"a line comment", "{\"objects\": [ // the roots\n {\"name\": \"A\"}]}", nullptr},
      {"a block comment", "{\"objects\": [ /* the roots */ {\"name\": \"A\"}]}", nullptr},
      {"a comment left open by a line break", "{\"objects\": [ // the roots {\"name\": \"A\"}]}\n", "not valid JSON"},
      {"a byte order mark first", "\xEF\xBB\xBF{\"objects\": [{\"name\": \"A\"}]}", nullptr},
      {"a byte order mark after a space", " \xEF\xBB\xBF{\"objects\": [{\"name\": \"A\"}]}", "not valid JSON"},
      {"an error on the third line", "{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}\n", "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = Load(c.text);
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.errors.front().find(c.error), std::string::npos) << r.errors.front();
      // A text that fails returns no roots, so there is nothing to check or destroy and the next
      // case can follow at once.
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.errors.front();
    ASSERT_EQ(r.roots.size(), 1u);
    EXPECT_EQ(r.roots[0]->name(), "A");
    // Most texts hold a bare object A; the label and quota are compared just where a Gauge was
    // loaded.
    if (auto* g = r.roots[0]->GetComponent<Gauge>()) {
      EXPECT_EQ(g->label, c.label);
      EXPECT_EQ(g->quota, (std::vector<int>{1, 2}));
    }
    // Load adds to the same running scene, so the objects are removed before the next case.
    // Destroying takes effect at the end of a frame, hence the frame that follows.
    for (Object* o : r.roots) E().Destroy(o);
    Frames(1);
  }
}

TEST_F(SceneDataTest, RegisteredScenesLoadByNameAndAFailedOneShowsTheErrorScreen) {
  Write("scenes/good.json", R"({"name": "Good Scene", "objects": [{"name": "G", "components": [{"type": "Gauge"}]}]})");
  // 1.5 is a number but not a whole one. An int field refuses it instead of cutting it to 1.
  Write("scenes/broken.json",
        R"({"name": "Broken", "objects": [{"name": "X", "components": [{"type": "Gauge", "count": 1.5}]}]})");
  auto names = engine::SceneData::RegisterScenes();
  // The names come from the "name" inside the files, not from the file names good and broken.
  EXPECT_EQ(names, (std::vector<std::string>{"Broken", "Good Scene"}));

  // The call just asks for the scene; the change happens in the frames that follow, so nothing can
  // be checked before Frames has run.
  E().LoadSceneAsync("Good Scene");
  Frames(1);
  EXPECT_NE(E().activeScene().Find("G"), nullptr);
  EXPECT_EQ(Gauge::awakes, 1);

  E().LoadSceneAsync("Broken");
  Frames(2);
  // The scene keeps the name that was asked for although its objects are replaced by the error
  // screen, so the name alone does not tell whether a load succeeded.
  EXPECT_EQ(E().activeSceneName(), "Broken");
  EXPECT_EQ(E().activeScene().Find("X"), nullptr);
  auto* screen = E().activeScene().FindComponent<engine::SceneLoadError>();
  ASSERT_NE(screen, nullptr) << "the game shows the error screen instead of the scene";
  ASSERT_EQ(screen->messages.size(), 1u);
  EXPECT_NE(screen->messages[0].find("broken.json: object \"X\": Gauge.count: expected int"), std::string::npos)
      << screen->messages[0];
  EXPECT_EQ(engine::Log::Count("Gauge.count: expected int"), 1) << "the error is logged once";
}

TEST_F(SceneDataTest, ScenesThatCannotBeReadOrBuiltShowTheErrorScreenInPlay) {
  Write("prefabs/Leaf.json", R"({"object": {"name": "Leaf"}})");
  // A file that does not parse is registered under its file name.
  struct Case {
    // Serves as the file's name, as the "name" in its text and as the name to load. Because they
    // agree, the scene is found whether its text could be parsed or not.
    const char* scene;
    std::string text;
    const char* message;
  };
  // In "named" and "path" the instance has no usable name of its own, so the error calls the
  // object Leaf, after the prefab's root.
  const Case cases[] = {
      {"huge", R"({"name": "huge", "objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
       "huge.json: object \"A\": position: the number 1e999 is too large"},
      {"named", R"({"name": "named", "objects": [{"prefab": "prefabs/Leaf.json", "name": false}]})",
       "named.json: object \"Leaf\": name: expected text, got boolean"},
      {"path", R"({"name": "path", "objects": [{"prefab": "prefabs/Leaf.json", "overrides": [{"path": 1}]}]})",
       "path.json: object \"Leaf\": override path: expected object path text, got number"},
      {"deep", "{\"name\": \"deep\", \"objects\": [" + Nested(5000) + "]}", "objects nest more than 64 levels deep"},
  };
  // The files are all written before the scenes are registered, as registering goes by what is in
  // the folder at that time.
  for (const Case& c : cases) Write(std::string("scenes/") + c.scene + ".json", c.text);
  engine::SceneData::RegisterScenes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    E().LoadSceneAsync(c.scene);
    Frames(2);
    EXPECT_EQ(E().activeSceneName(), c.scene);
    auto* screen = E().activeScene().FindComponent<engine::SceneLoadError>();
    ASSERT_NE(screen, nullptr);
    // One fault gives one message, even for the text nested 5000 levels deep, where the levels
    // below the limit are not reported one by one.
    ASSERT_EQ(screen->messages.size(), 1u);
    EXPECT_NE(screen->messages[0].find(c.message), std::string::npos) << screen->messages[0];
  }
}

TEST_F(SceneDataTest, ResourcesInstantiateTemplatesByNameUnderAParent) {
  // Toast lies in a folder below prefabs, yet the game asks for it by its bare name, with no path
  // and no extension.
  fs::create_directories(dir_ / "prefabs" / "ui");
  Write("prefabs/ui/Toast.json", R"({"object": {"name": "Toast", "components": [{"type": "Gauge", "label": "hi"}]}})");
  Object* canvas = Create("Canvas");
  EXPECT_TRUE(engine::Resources::Has("Toast"));
  Object* a = engine::Resources::Instantiate("Toast", canvas);
  // Without a parent the copy becomes a root of the scene, so its parent is null.
  Object* b = engine::Resources::Instantiate("Toast");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->parent(), canvas);
  EXPECT_EQ(b->parent(), nullptr);
  // No frame has run since the two calls, so both copies woke inside Instantiate.
  EXPECT_EQ(Gauge::awakes, 2) << "a runtime copy is active at once";
  EXPECT_EQ(a->GetComponent<Gauge>()->label, "hi");

  // An unknown name gives a null pointer and one line in the log, so callers have to check the
  // result.
  EXPECT_EQ(engine::Resources::Instantiate("Missing"), nullptr);
  EXPECT_EQ(engine::Log::Count("no resource named \"Missing\""), 1);
}

TEST_F(SceneDataTest, CheckAssetsReportsEveryBadFileWithoutRunningAnything) {
  // This scene has no "name", which is allowed: the check below finds nothing wrong with it.
  Write("scenes/ok.json", R"({"objects": [{"prefab": "prefabs/Fine.json"}]})");
  // "." is the prefab's root itself, the start of its paths.
  Write("prefabs/Fine.json", R"({"object": {"name": "F", "components": [{"type": "Gauge", "target": "."}]}})");
  EXPECT_TRUE(engine::SceneData::CheckAssets().empty());
  EXPECT_EQ(Gauge::awakes, 0);

  Write("prefabs/Bad.json", R"({"object": {"name": "B", "components": [{"type": "Pointer", "gauge": "Nowhere"}]}})");
  Write("scenes/bad.json", R"({"objects": [{"name": "S", "components": [{"type": "Unknown"}]}]})");
  // Two files were added after a check had already run, so the cache is cleared before the second
  // check.
  engine::SceneData::ClearCache();
  auto errors = engine::SceneData::CheckAssets();
  // One error for each bad file, the scene's before the prefab's; the expectations below rely on
  // that order. No scene uses Bad.json, so prefabs are checked on their own as well.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad.json: object \"S\": unknown component type"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Bad.json: object \"B\": Pointer.gauge: reference \"Nowhere\" not found"), std::string::npos)
      << errors[1];
  EXPECT_EQ(Gauge::awakes, 0);
  EXPECT_EQ(E().activeScene().objectCount(), 0u) << "checking leaves the running scene untouched";
}

}  // namespace

// From the second load of a file on, objects declared inactive keep their
// components and children as data until they are activated or looked into;
// what the game then finds is what a full build gives.
TEST_F(SceneDataTest, InactiveObjectsStayDataUntilActivatedOrLookedInto) {
  // Ten objects in all: Hud, Boss, Stages, One with A and B, Two with Deep, and Three with C. Boss
  // points into the inactive Two, which forces that one to be built; nothing outside points into
  // One or Three.
  Write("scenes/Stages.json", R"({"name": "Stages", "objects": [
    {"name": "Hud"},
    {"name": "Boss", "components": [{"type": "Gauge", "target": "Stages/Two/Deep"}]},
    {"name": "Stages", "children": [
      {"name": "One", "active": false, "components": [{"type": "Gauge", "amount": 3, "target": "Hud",
                                                        "targets": ["Stages/One/A", "Stages/One/A/B"]}],
       "children": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Gauge", "count": 7}]}]}]},
      {"name": "Two", "active": false, "children": [{"name": "Deep"}]},
      {"name": "Three", "active": false, "children": [{"name": "C", "components": [{"type": "Gauge"}]}]}]}]})");
  engine::SceneData::RegisterScenes(dir_.string());
  // Set anew by each load, so the lines below look at the scene now running and not at the one it
  // replaced.
  engine::Scene* loaded = nullptr;
  auto load = [&] {
    E().LoadSceneAsync("Stages");
    Frames(1);
    loaded = &E().activeScene();
    return loaded->objectCount();
  };
  const std::size_t full = load();
  EXPECT_EQ(full, 10u);
  EXPECT_FALSE(loaded->Find("Stages/One")->deferred()) << "the first load builds and checks everything";

  // The second load leaves A, B and C as data, so it counts fewer than ten objects.
  EXPECT_LT(load(), full);
  engine::Scene& s = *loaded;
  // Paths that stop at an object build nothing (a search by name alone looks everywhere).
  Object* one = s.Find("Stages/One");
  Object* two = s.Find("Stages/Two");
  // Hud and Boss are taken by index on purpose. A search for "Hud" by name alone could build One
  // and Three before their state is checked.
  Object* hud = s.roots()[0];
  Object* boss = s.roots()[1];
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->deferred());
  EXPECT_FALSE(two->deferred()) << "a reference from outside reached into it";
  EXPECT_EQ(boss->GetComponent<Gauge>()->target.get(), two->Find("Deep"));

  // Boss woke at both loads, so the count is not zero here. Activating One adds exactly two: its
  // own Gauge and the one on B.
  const int awakesBefore = Gauge::awakes;
  one->SetActive(true);
  EXPECT_FALSE(one->deferred());
  auto* g = one->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->amount, 3);
  EXPECT_EQ(g->target.get(), hud) << "references out of the kept data resolve at the build";
  ASSERT_EQ(g->targets.size(), 2u);
  EXPECT_EQ(g->targets[1].get(), one->Find("A/B"));
  EXPECT_EQ(one->Find("A/B")->GetComponent<Gauge>()->count, 7);
  EXPECT_EQ(Gauge::awakes, awakesBefore + 2) << "activation wakes the built components";

  // Looking into an inactive object builds it without waking anything.
  Object* three = s.Find("Stages/Three");
  EXPECT_TRUE(three->deferred());
  // The argument true includes inactive objects. The one Gauge found is C's, which did not exist
  // until this call looked into Three.
  EXPECT_EQ(three->GetComponentsInChildren<Gauge>(true).size(), 1u);
  EXPECT_FALSE(three->deferred());
  EXPECT_EQ(Gauge::awakes, awakesBefore + 2);
  // With One and Three built, the second load has arrived at the same ten objects as the first,
  // none missing and none built twice.
  EXPECT_EQ(s.objectCount(), full);
  EXPECT_EQ(s.AllObjects().size(), full);
}

// A reference into an inactive panel builds what it points at and the objects
// on its path; the rest stays data until the panel is activated, and then wakes
// in the order the first, complete load woke it.
TEST_F(SceneDataTest, AReferenceIntoAnInactivePanelBuildsOnlyItsPath) {
  // Seven objects. Two references reach into the inactive Panel: Hud's, from outside, to the Gauge
  // on Face, and the Panel's own, to Side. Nothing refers to Deep, so it is the one that can stay
  // data.
  Write("scenes/Panels.json", R"({"name": "Panels", "objects": [
    {"name": "Hud", "components": [{"type": "Pointer", "gauge": "Panel/Card/Face"}]},
    {"name": "Panel", "active": false, "components": [{"type": "Gauge", "label": "panel", "target": "Panel/Side"}],
     "children": [
       {"name": "Card", "components": [{"type": "Gauge", "label": "card"}],
        "children": [{"name": "Face", "components": [{"type": "Gauge", "label": "face"}]},
                     {"name": "Back", "components": [{"type": "Gauge", "label": "back"}]}]},
       {"name": "Side", "children": [{"name": "Deep", "components": [{"type": "Gauge", "label": "deep"}]}]}]}]})");
  engine::SceneData::RegisterScenes(dir_.string());
  std::vector<std::vector<std::string>> orders;
  std::vector<std::size_t> counts;
  // Load 0 builds everything and serves as the model; load 1 keeps inactive content as data. Both
  // must end with the same objects and the same order of waking.
  for (int load = 0; load < 2; ++load) {
    E().LoadSceneAsync("Panels");
    Frames(1);
    engine::Scene& s = E().activeScene();
    counts.push_back(s.objectCount());
    // By index again, so that finding the panel does not itself build what is in it.
    Object* panel = s.roots()[1];
    auto* pointer = s.roots()[0]->GetComponent<Pointer>();
    ASSERT_TRUE(pointer && pointer->gauge);
    EXPECT_EQ(pointer->gauge->label, "face");
    if (load == 1) {
      EXPECT_EQ(s.objectCount(), 6u) << "all but Side's child, which is still data";
      Object* side = panel->Find("Side");
      ASSERT_NE(side, nullptr);
      EXPECT_TRUE(side->deferred());
      EXPECT_EQ(panel->GetComponent<Gauge>()->target.get(), side);
    }
    EXPECT_TRUE(Gauge::woken.empty()) << "nothing of the inactive panel woke";
    panel->SetActive(true);
    orders.push_back(Gauge::woken);
    // Emptied for the next pass, whose check that nothing woke at the load depends on it.
    Gauge::woken.clear();
    EXPECT_EQ(s.objectCount(), 7u);
    auto* deep = panel->Find("Side/Deep")->GetComponent<Gauge>();
    ASSERT_NE(deep, nullptr);
    // Deep was built by the activation two levels above it and has to be as live as if it had been
    // there from the start.
    EXPECT_TRUE(deep->isActiveAndEnabled());
  }
  EXPECT_LT(counts[1], counts[0]);
  // Parents come before their children, and children in the order of the file. In the second load
  // Face was built before the activation and Deep during it, yet neither moves from its place.
  EXPECT_EQ(orders[0], (std::vector<std::string>{"panel", "card", "face", "back", "deep"}));
  EXPECT_EQ(orders[1], orders[0]);
}

// An inactive prefab instance is kept as data the same way; once built it
// holds the prefab's root, its content and the instance's overrides.
TEST_F(SceneDataTest, InactivePrefabInstancesStayDataAndBuildWithTheirOverrides) {
  Write("prefabs/Crate.json", R"({"object": {"name": "Crate", "tag": "Prop", "position": [1, 2, 3],
    "components": [{"type": "Gauge", "amount": 2, "target": "Lid"}],
    "children": [{"name": "Lid", "components": [{"type": "Gauge", "count": 1}]}]}})");
  // The instance and the prefab both set a position; the tag comes from the prefab alone. The
  // override changes Lid's count from 1 to 9 and gives its Gauge a target in the scene.
  Write("scenes/Yard.json", R"({"name": "Yard", "objects": [
    {"name": "Hud"},
    {"prefab": "prefabs/Crate.json", "name": "Spare", "active": false, "position": [0, 5, 0],
     "overrides": [{"path": "Lid", "components": [{"type": "Gauge", "count": 9, "target": "Hud"}]}]}]})");
  engine::SceneData::RegisterScenes(dir_.string());
  for (int load = 0; load < 2; ++load) {
    E().LoadSceneAsync("Yard");
    Frames(1);
    engine::Scene& s = E().activeScene();
    Object* spare = s.roots()[1];
    EXPECT_EQ(spare->deferred(), load == 1);
    // Name, tag and position are read before the activation. In the second load the object is
    // still data at that point, so what belongs to its root has to be there without a build.
    EXPECT_EQ(spare->name(), "Spare");
    EXPECT_EQ(spare->tag(), "Prop");
    EXPECT_EQ(spare->localPosition().y, 5) << "the instance's values over the prefab root's";
    spare->SetActive(true);
    ASSERT_FALSE(spare->deferred());
    auto* g = spare->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->amount, 2);
    EXPECT_EQ(g->target.get(), spare->Find("Lid")) << "prefab paths start at the instance";
    auto* lid = spare->Find("Lid")->GetComponent<Gauge>();
    EXPECT_EQ(lid->count, 9) << "the override";
    EXPECT_EQ(lid->target.get(), s.roots()[0]) << "override references resolve in the scene";
    // Counts the components on Spare itself, not Lid's: building the kept data must not add the
    // prefab's Gauge a second time.
    EXPECT_EQ(spare->GetComponents<Gauge>().size(), 1u);
  }
}

namespace {

// Everything a built scene holds, in scene order: each object's name, tag,
// layer, active flags and exact placement, and each component's type, enabled
// flag and field values (references as the paths they point at).
std::vector<std::string> Dump(const engine::Scene& s) {
  std::vector<std::string> out;
  for (const Object* o : s.AllObjects()) {
    const engine::Vec3 p = o->localPosition(), sc = o->localScale();
    const engine::Quat r = o->localRotation();
    char place[256];
    // %a writes a number in hexadecimal with no rounding, so two dumps agree only when the
    // placements are exactly equal; decimal digits could hide a small difference between two ways
    // of building.
    std::snprintf(place, sizeof place, " at %a %a %a turned %a %a %a %a scaled %a %a %a", double(p.x), double(p.y),
                  double(p.z), double(r.x), double(r.y), double(r.z), double(r.w), double(sc.x), double(sc.y),
                  double(sc.z));
    out.push_back(o->name() + " tag " + o->tag() + " layer " + std::to_string(o->layer()) +
                  (o->activeSelf() ? " on" : " off") + (o->activeInHierarchy() ? " live" : "") + place +
                  (o->parent() ? " under " + o->parent()->name() : std::string()));
    // Components are listed in the order the object holds them, so a component added in another
    // place counts as a difference too.
    for (const auto& c : o->components()) {
      std::string line = "  " + c->type().name + (c->enabled() ? " enabled" : " disabled");
      for (const engine::FieldInfo& f : c->type().fields) line += " " + f.name + "=" + f.write(*c).dump();
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace

// A scene file is built from what was decoded of it, at its first load and
// (keeping inactive content as data) at later ones: every object, placement,
// flag, component and field a load gives (prefabs, a prefab whose root is
// another prefab's instance, unnamed and inactive instances, overrides that set
// properties, merge components and add new ones, layer names, rotations as
// angles and as quaternions) is the same as a build from the document's text,
// and components wake in the same order.
TEST_F(SceneDataTest, LoadsAfterTheFirstBuildTheSameScene) {
  // Bulb's Gauge is disabled but its object is active, which separates the two flags: it will
  // still wake.
  Write("prefabs/Lamp.json", R"({"object": {"name": "Lamp", "tag": "Light", "layer": 3, "scale": [2, 2, 0.5],
    "components": [{"type": "Gauge", "label": "lamp", "amount": 4, "target": "Bulb"}, {"type": "Pointer", "gauge": "Bulb"}],
    "children": [{"name": "Bulb", "position": [0, 1.25, 0],
                  "components": [{"type": "Gauge", "label": "bulb", "count": 2, "enabled": false}]}]}})");
  // The prefab's root is itself an instance of Lamp, so its content passes through two files. The
  // override changes just the label and layer of Bulb; the count of 2 comes from Lamp.
  Write("prefabs/Post.json", R"({"object": {"prefab": "prefabs/Lamp.json", "name": "Post",
    "overrides": [{"path": "Bulb", "layer": "Ragdoll", "components": [{"type": "Gauge", "label": "post bulb"}]}]}})");
  // The entry that holds just a tag has no path and so applies to the instance's root, Lamp A. The
  // second lamp has no name and keeps "Lamp" from its prefab. A rotation of three numbers is in
  // angles, one of four is a quaternion: 0.6 and 0.8 give 0.36 + 0.64 = 1, a unit length.
  Write("scenes/Street.json", R"({"name": "Street", "objects": [
    {"name": "Hud", "layer": "Ragdoll", "rotation": [10, 20, 30],
     "components": [{"type": "Gauge", "label": "hud", "enabled": false, "targets": ["Street/Lamp A/Bulb", "Street/Post"]}]},
    {"name": "Street", "position": [1, 2, 3], "children": [
      {"prefab": "prefabs/Lamp.json", "name": "Lamp A", "position": [5, 0, 0],
       "overrides": [{"path": "Bulb", "active": false,
                      "components": [{"type": "Gauge", "count": 5, "target": "Hud"}, {"type": "Pointer", "gauge": "Hud"}]},
                     {"tag": "Lit"}]},
      {"prefab": "prefabs/Lamp.json", "active": false, "overrides": [{"components": [{"type": "Gauge", "label": "unnamed"}]}]},
      {"prefab": "prefabs/Post.json"},
      {"name": "Shed", "active": false, "tag": "Wood", "children": [
        {"name": "Door", "rotation": [0, 0, 0.6, 0.8],
         "components": [{"type": "Gauge", "label": "door", "offset": [1, 2, 3], "quota": [3], "target": "Street/Lamp A"}]}]}]}]})");
  engine::SceneData::RegisterScenes(dir_.string());
  // The reference: the same text built by walking its document.
  std::stringstream text;
  text << std::ifstream(dir_ / "scenes/Street.json").rdbuf();
  // Registered as a scene so that the model goes through the same scene change and frame as the
  // file. The lambda holds its own copy of the text, since the registration is static and may
  // outlive this test's variables.
  engine::Engine::RegisterScene("Street (document)", [doc = text.str()](engine::Scene& scene) {
    auto r = engine::SceneData::LoadSceneText(doc, "Street.json", scene);
    // An ASSERT that fails returns from the lambda alone; the test itself goes on and meets the
    // fault in its later checks.
    ASSERT_TRUE(r.ok()) << r.errors.front();
  });
  struct Seen {
    // The first two are taken after the load, the last two after the inactive objects have been
    // activated.
    std::vector<std::string> woken, loaded, woken2, activated;
  };
  std::vector<Seen> loads;
  // Load 0 is the model built from the text, load 1 the file's first load, and loads 2 and 3 are
  // later ones that keep inactive content as data. The last shows that a load does not use up or
  // change what was decoded.
  for (int load = 0; load < 4; ++load) {
    Gauge::woken.clear();
    E().LoadSceneAsync(load == 0 ? "Street (document)" : "Street");
    Frames(1);
    engine::Scene& s = E().activeScene();
    ASSERT_EQ(s.name(), load == 0 ? "Street (document)" : "Street");
    ASSERT_EQ(engine::Log::Count("Street.json"), 0) << "the scene loads without error";
    Seen seen;
    // Copied before the dump, which walks the inactive objects as well, so the list holds just
    // what the load woke.
    seen.woken = Gauge::woken;
    seen.loaded = Dump(s);
    Gauge::woken.clear();
    // Shed goes before Lamp, and the expected order of waking below depends on it.
    s.Find("Street/Shed")->SetActive(true);
    // The instance without a name, found under the one it takes from the prefab.
    s.Find("Street/Lamp")->SetActive(true);
    seen.woken2 = Gauge::woken;
    seen.activated = Dump(s);
    loads.push_back(seen);
  }
  // Guards against comparing dumps that are almost empty. The scene has 10 objects and 12
  // components, one line for each, so 22 lines.
  ASSERT_GT(loads[0].loaded.size(), 20u);
  // "hud" and "post bulb" are on disabled components and wake all the same; what holds waking back
  // is an inactive object. The two "lamp" entries are Lamp A and Post, whose label comes unchanged
  // from Lamp.
  EXPECT_EQ(loads[0].woken, (std::vector<std::string>{"hud", "lamp", "lamp", "post bulb"}));
  // Lamp A's Bulb is missing here because its override made it inactive and nothing activates it;
  // the "bulb" listed belongs to the lamp without a name.
  EXPECT_EQ(loads[0].woken2, (std::vector<std::string>{"door", "unnamed", "bulb"}));
  for (int load = 1; load < 4; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    EXPECT_EQ(loads[load].woken, loads[0].woken);
    EXPECT_EQ(loads[load].loaded, loads[0].loaded);
    EXPECT_EQ(loads[load].woken2, loads[0].woken2);
    EXPECT_EQ(loads[load].activated, loads[0].activated);
  }
}
