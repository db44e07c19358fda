// The asset service: names resolve under one root and never leave it, each file
// is read once per type, and a missing or unreadable file gives an error that
// names it, once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/AssetService.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetService;

// A text file as one asset type; counts its reads. Text starting with "bad"
// is refused, as a malformed file would be.
struct Note {
  std::string text;
  static inline int reads = 0;
  static std::shared_ptr<Note> ReadAsset(const std::string& file, std::string& error) {
    ++reads;
    std::ifstream in(file);
    auto n = std::make_shared<Note>();
    std::getline(in, n->text);
    if (n->text.starts_with("bad")) {
      error = "not a note";
      return nullptr;
    }
    return n;
  }
};

// The same file read as another type: its length.
struct Size {
  std::uintmax_t bytes = 0;
  static std::shared_ptr<Size> ReadAsset(const std::string& file, std::string&) {
    auto s = std::make_shared<Size>();
    s->bytes = fs::file_size(file);
    return s;
  }
};

class AssetServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("rg_assets_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "notes");
    Write("notes/a.txt", "alpha");
    Note::reads = 0;
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text << "\n"; }
  fs::path root_;
};

TEST_F(AssetServiceTest, AFileIsReadOncePerTypeAndSharedUntilCleared) {
  AssetService assets(root_);
  auto first = assets.Load<Note>("notes/a.txt");
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_TRUE(first.firstLoad);
  EXPECT_EQ(first.value->text, "alpha");

  // Other spellings of the same file, and the absolute path, are the same entry.
  for (const std::string& same : {std::string("notes/a.txt"), std::string("notes/./a.txt"),
                                  std::string("notes/../notes/a.txt"), (root_ / "notes/a.txt").string()}) {
    auto again = assets.Load<Note>(same);
    EXPECT_EQ(again.value, first.value) << same;
    EXPECT_FALSE(again.firstLoad) << same;
  }
  EXPECT_EQ(Note::reads, 1);

  // Another type of the same file has its own entry.
  auto size = assets.Load<Size>("notes/a.txt");
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value->bytes, 6u);
  EXPECT_EQ(assets.cachedCount(), 2u);

  // A change on disk is seen after Clear, not before.
  Write("notes/a.txt", "beta");
  EXPECT_EQ(assets.Load<Note>("notes/a.txt").value->text, "alpha");
  assets.Clear();
  EXPECT_EQ(assets.Load<Note>("notes/a.txt").value->text, "beta");
  EXPECT_EQ(Note::reads, 2);
}

TEST_F(AssetServiceTest, NamesThatLeaveTheRootAreRefusedWithoutReading) {
  struct Case {
    const char* name;
    const char* says;  // empty: the name is fine
  };
  const Case cases[] = {
      {"notes/a.txt", ""},
      {"./notes/../notes/a.txt", ""},
      {"", "empty"},
      {"..", "leaves the assets folder"},
      {"../a.txt", "leaves the assets folder"},
      {"notes/../../a.txt", "leaves the assets folder"},
      {"notes/../notes/../../etc/passwd", "leaves the assets folder"},
      {"/etc/passwd", "absolute path"},
  };
  AssetService assets(root_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = AssetService::CheckName(c.name);
    if (*c.says == '\0') {
      EXPECT_EQ(why, "");
      continue;
    }
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    if (std::string(c.name).starts_with("/")) continue;  // the program may still name an absolute file
    std::string error;
    EXPECT_EQ(assets.Resolve(c.name, error), "");
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    auto a = assets.Load<Note>(c.name);
    EXPECT_FALSE(a);
    EXPECT_NE(a.error.find(c.says), std::string::npos) << a.error;
  }
  EXPECT_EQ(Note::reads, 0);
}

// Plain names are joined to the root as text; the file must be the one the
// normalising walk gives, whatever the spelling of the root, and names with
// "." parts or stray separators still go the long way. An absolute name
// stands for itself, normalised.
TEST_F(AssetServiceTest, PlainAndDottedNamesResolveAsTheNormalisedJoin) {
  const std::string root = root_.string();
  const std::string roots[] = {root, root + "/", root + "/./", root + "/notes/..", ".", "", "assets/../x/", "/"};
  const char* names[] = {"notes/a.txt", "a",        "notes/./a.txt", "./a.txt",      "notes//a.txt",
                         "notes/",      "a..b/c.d", "/abs/a.txt",    "/abs/./a.txt", "//abs/a.txt"};
  for (const std::string& r : roots) {
    AssetService assets{fs::path(r)};
    for (const char* name : names) {
      SCOPED_TRACE("root \"" + r + "\", name \"" + name + "\"");
      std::string error;
      EXPECT_EQ(assets.Resolve(name, error), (fs::path(r) / name).lexically_normal().string());
      EXPECT_EQ(error, "");
    }
  }
  // A moved root moves the plain join with it.
  AssetService assets(root_);
  assets.SetRoot(root_ / "notes");
  EXPECT_EQ(assets.Resolve("a.txt"), (root_ / "notes/a.txt").string());
}

TEST_F(AssetServiceTest, MissingAndMalformedFilesNameThePathAndAreReportedOnce) {
  Write("notes/broken.txt", "bad note");
  fs::create_directories(root_ / "notes/folder");
  AssetService assets(root_);
  struct Case {
    const char* name;
    const char* says;
    int reads;  // reads of the file the first load makes
  };
  const Case cases[] = {
      {"notes/none.txt", "cannot be opened (no such file)", 0},
      {"notes/folder", "cannot be opened (a folder, not a file)", 0},
      {"notes/broken.txt", "not a note", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Note::reads = 0;
    int standIns = 0;
    auto standIn = [&](const std::string&) {
      ++standIns;
      return std::make_shared<Note>(Note{"stand-in"});
    };
    auto first = assets.LoadOr<Note>(c.name, standIn);
    EXPECT_FALSE(first.ok());
    EXPECT_TRUE(first.firstLoad);
    EXPECT_EQ(first.error, (root_ / c.name).string() + ": " + c.says);
    ASSERT_TRUE(first.value);
    EXPECT_EQ(first.value->text, "stand-in");
    // The failure is kept: no second read, no second stand-in, the same error.
    auto second = assets.LoadOr<Note>(c.name, standIn);
    EXPECT_FALSE(second.firstLoad);
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(second.error, first.error);
    EXPECT_EQ(standIns, 1);
    EXPECT_EQ(Note::reads, c.reads);
    // The file's one entry is the stand-in, with its error, for a plain load too.
    auto plain = assets.Load<Note>(c.name);
    EXPECT_FALSE(plain.ok());
    EXPECT_EQ(plain.value, first.value);
    // Without a stand-in, a failed load has no value and the same error.
    AssetService fresh(root_);
    auto none = fresh.Load<Note>(c.name);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error, first.error);
  }
}

TEST_F(AssetServiceTest, EachEngineHasItsOwnRootAndCache) {
  fs::create_directories(root_ / "other/notes");
  std::ofstream(root_ / "other/notes/a.txt") << "other\n";
  engine::EngineConfig first, second;
  first.assetRoot = root_.string();
  second.assetRoot = (root_ / "other").string();
  engine::Engine a(first);
  EXPECT_EQ(engine::Assets().Load<Note>("notes/a.txt").value->text, "alpha");
  {
    engine::Engine b(second);
    EXPECT_EQ(&engine::Assets(), &b.assets()) << "the running engine's";
    EXPECT_EQ(engine::Assets().Load<Note>("notes/a.txt").value->text, "other");
  }
  EXPECT_EQ(&engine::Assets(), &a.assets());
  EXPECT_EQ(a.assets().cachedCount(), 1u);
  EXPECT_EQ(Note::reads, 2);
}

// What a run learns about its files (prefab names, hand-added ones, which
// scene files loaded cleanly) is its engine's, and Clear() forgets it.
TEST_F(AssetServiceTest, PrefabNamesAndCleanLoadsAreEachEnginesOwnUntilCleared) {
  fs::create_directories(root_ / "prefabs/ui");
  fs::create_directories(root_ / "other/prefabs");
  Write("prefabs/ui/Toast.json", "{}");
  std::ofstream(root_ / "other/prefabs/Other.json") << "{}\n";
  engine::EngineConfig first, second;
  first.assetRoot = root_.string();
  second.assetRoot = (root_ / "other").string();
  engine::Engine a(first);
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  EXPECT_EQ(engine::Resources::PathOf("Toast"), (root_ / "prefabs/ui/Toast.json").string());
  EXPECT_FALSE(engine::Resources::Has("Other"));
  engine::Resources::Register("Hand", "made.json");
  a.assets().MarkLoadedCleanly("scenes/s.json");
  {
    engine::Engine b(second);
    EXPECT_TRUE(engine::Resources::Has("Other"));
    EXPECT_FALSE(engine::Resources::Has("Toast"));
    EXPECT_FALSE(engine::Resources::Has("Hand")) << "added by hand to the other engine";
    EXPECT_FALSE(b.assets().LoadedCleanly("scenes/s.json"));
  }
  EXPECT_EQ(engine::Resources::PathOf("Hand"), "made.json");
  EXPECT_TRUE(a.assets().LoadedCleanly("scenes/s.json"));

  Write("prefabs/Late.json", "{}");
  EXPECT_FALSE(engine::Resources::Has("Late")) << "the folder is scanned once";
  a.assets().Clear();
  EXPECT_TRUE(engine::Resources::Has("Late"));
  EXPECT_FALSE(engine::Resources::Has("Hand"));
  EXPECT_FALSE(a.assets().LoadedCleanly("scenes/s.json"));
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);
}

// The kept log lines start with an engine's run: the first live engine clears
// them, one made beside it does not.
TEST(EngineLogLines, TheFirstLiveEngineStartsThemAfresh) {
  engine::Log::Info("before any engine");
  engine::Engine a;
  EXPECT_FALSE(engine::Log::Contains("before any engine"));
  engine::Log::Info("in the first engine");
  {
    engine::Engine b;
    EXPECT_TRUE(engine::Log::Contains("in the first engine"));
  }
  EXPECT_TRUE(engine::Log::Contains("in the first engine"));
}

TEST(AssetServiceRoot, TheDefaultRootHoldsTheGamesContent) {
  // Beside the test program there is none, so the source tree's folder is used.
  const fs::path root = AssetService::DefaultRoot();
  EXPECT_TRUE(fs::is_directory(root / "scenes")) << root;
  EXPECT_TRUE(fs::is_directory(root / "prefabs")) << root;
  // The program's choice wins, and going back to none restores the search.
  AssetService::SetDefaultRoot("/tmp/chosen-assets");
  EXPECT_EQ(AssetService::DefaultRoot(), fs::path("/tmp/chosen-assets"));
  EXPECT_EQ(engine::Assets().root(), fs::path("/tmp/chosen-assets")) << "with no engine running";
  AssetService::SetDefaultRoot({});
  EXPECT_EQ(AssetService::DefaultRoot(), root);
}

TEST(AssetServiceRoot, AnAssetsFolderBesideOrAboveTheProgramIsFound) {
  const fs::path base = fs::temp_directory_path() / ("rg_install_" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "bin");
  EXPECT_EQ(AssetService::FindBeside(base / "bin/game"), fs::path()) << "none there";
  fs::create_directories(base / "assets");
  EXPECT_EQ(AssetService::FindBeside(base / "bin/game"), base / "assets") << "above, as build/ragdoll_game has it";
  fs::create_directories(base / "bin/assets");
  EXPECT_EQ(AssetService::FindBeside(base / "bin/game"), base / "bin/assets") << "beside wins";
  fs::remove_all(base);
}

}  // namespace
