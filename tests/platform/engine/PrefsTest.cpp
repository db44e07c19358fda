// Stored settings: persistence across restarts, durability under SIGKILL, corrupt files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearLines();
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    dir_ = fs::temp_directory_path() / ("rg-prefs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path() const { return (dir_ / "settings.db").string(); }
  engine::EngineConfig Config() const {
    engine::EngineConfig c;
    c.settingsPath = Path();
    return c;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveARestartAndAbsentKeysReadAsZero) {
  {
    engine::Engine e(Config());
    EXPECT_EQ(e.prefs().GetInt("LevelNo"), 0);
    EXPECT_EQ(e.prefs().GetString("Name"), "");
    e.prefs().SetInt("LevelNo", 7);
    e.prefs().SetFloat("Volume", 0.5f);
    e.prefs().SetString("Name", "it's \"quoted\"; DROP TABLE settings;");
    e.appPrefs().SetInt("LevelNo", 99);
  }
  engine::Engine e(Config());
  EXPECT_EQ(e.prefs().GetInt("LevelNo"), 7);
  EXPECT_FLOAT_EQ(e.prefs().GetFloat("Volume"), 0.5f);
  EXPECT_EQ(e.prefs().GetString("Name"), "it's \"quoted\"; DROP TABLE settings;");
  EXPECT_EQ(e.appPrefs().GetInt("LevelNo"), 99) << "application preferences are a separate table";
  EXPECT_EQ(e.prefs().GetInt("Volume"), 0) << "a float key does not read as an integer";
}

// A further table (the remote settings cache) is created on first use, keeps
// its keys apart from the stored settings and survives a restart; texts keep
// every byte, a NUL included.
TEST_F(PrefsTest, AnotherTableOfTheStoreIsSeparateAndDurable) {
  const std::string text("{\"a\":1}\0tail", 13);
  {
    engine::Engine e(Config());
    engine::Prefs cache = e.prefs().Table("remote_settings_cache");
    EXPECT_EQ(cache.GetString("settings"), "");
    cache.SetString("settings", text);
    e.prefs().SetString("settings", "game");
  }
  engine::Engine e(Config());
  EXPECT_EQ(e.prefs().Table("remote_settings_cache").GetString("settings"), text);
  EXPECT_EQ(e.prefs().GetString("settings"), "game");
  for (const engine::LogLine& l : engine::Log::Lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST_F(PrefsTest, EveryWriteThatReturnedSurvivesSigkill) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    engine::SettingsDatabase db(Path());
    engine::Prefs p(std::shared_ptr<engine::SettingsDatabase>(&db, [](auto*) {}), "settings");
    for (int i = 0;; ++i) {
      p.SetInt("k" + std::to_string(i), i);
      // Report only after the write returned.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
    }
  }
  ::close(fds[1]);
  int last = -1, v;
  while (last < 40 && ::read(fds[0], &v, sizeof v) == sizeof v) last = v;
  ::kill(child, SIGKILL);
  // Drain what the child reported before it died.
  while (::read(fds[0], &v, sizeof v) == sizeof v) last = v;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 40);

  engine::Engine e(Config());
  for (int i = 0; i <= last; ++i) ASSERT_EQ(e.prefs().GetInt("k" + std::to_string(i), -1), i) << "key k" << i;
}

TEST_F(PrefsTest, RewritingTheStoredValueWritesNothingButAChangeOfKindIsStored) {
  engine::Engine e(Config());
  const std::string log = Path() + "-wal";
  e.prefs().SetInt("TutorialForLevel", 1);
  e.prefs().SetString("Name", "Puppet");
  ASSERT_TRUE(fs::exists(log)) << "writes go through the write-ahead log";
  const auto size = fs::file_size(log);
  for (int i = 0; i < 20; ++i) {
    e.prefs().SetInt("TutorialForLevel", 1);
    e.prefs().SetString("Name", "Puppet");
  }
  EXPECT_EQ(fs::file_size(log), size) << "unchanged values are not written again";
  e.prefs().SetInt("TutorialForLevel", 2);
  EXPECT_GT(fs::file_size(log), size);
  // 1 and 1.0 compare equal in the database, but they are different kinds of value.
  e.prefs().SetFloat("TutorialForLevel", 2.0f);
  EXPECT_FLOAT_EQ(e.prefs().GetFloat("TutorialForLevel", -1), 2.0f);
  EXPECT_EQ(e.prefs().GetInt("TutorialForLevel", -1), -1);
  e.prefs().SetString("Name", "Puppet2");
  EXPECT_EQ(e.prefs().GetString("Name"), "Puppet2");
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndTheGameStarts) {
  {
    std::ofstream f(Path(), std::ios::binary);
    f << "this is not a database, just text that happens to sit where the settings go";
    f << std::string(4096, 'x');
  }
  engine::Engine e(Config());
  EXPECT_TRUE(e.settingsDatabase().recovered());
  EXPECT_TRUE(fs::exists(Path() + ".corrupt"));
  EXPECT_EQ(engine::Log::Count("is damaged"), 1);
  e.prefs().SetInt("LevelNo", 3);
  EXPECT_EQ(e.prefs().GetInt("LevelNo"), 3);
  e.RunFrames(2);
}

// Reads come from the store's copy of its tables. After writes, deletes and
// changes of kind the copy answers every read exactly as the file does when
// opened afresh, rows of kinds the game never writes (put there by another
// program before the run) included.
TEST_F(PrefsTest, ReadsAnswerAsTheFileDoesAfterEveryKindOfWrite) {
  { engine::SettingsDatabase made(Path()); }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "INSERT INTO settings (key, value) VALUES ('Big', 1099511627781), ('Blob', x'00ff'),"
                         " ('Null', NULL), ('Nul', CAST(x'610062' AS TEXT)), (x'6b', 5), ('Gone', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  struct Read {
    bool has;
    int i;
    float f;
    std::string s;
    bool operator==(const Read&) const = default;
  };
  const std::vector<std::string> keys = {"Big", "Blob", "Null", "Nul", "k", "I", "F", "S", "Gone"};
  auto readAll = [&](const engine::Prefs& q) {
    std::vector<Read> out;
    for (const auto& k : keys) out.push_back({q.HasKey(k), q.GetInt(k, -1), q.GetFloat(k, -1), q.GetString(k, "-")});
    return out;
  };
  const std::string nul("a\0b", 3);
  auto db = std::make_shared<engine::SettingsDatabase>(Path());
  engine::Prefs p(db, "settings");
  const std::vector<Read> atOpen = {
      {true, 5, -1, "-"},    // a 64-bit integer reads as its low 32 bits, as the database converts it
      {true, -1, -1, "-"},   // a blob is neither number nor text
      {true, -1, -1, "-"},   // NULL
      {true, -1, -1, nul},   // a text keeps its NUL
      {false, -1, -1, "-"},  // a key stored as a blob is not the text "k"
      {false, -1, -1, "-"}, {false, -1, -1, "-"}, {false, -1, -1, "-"}, {true, 1, -1, "-"},
  };
  EXPECT_TRUE(readAll(p) == atOpen);

  p.SetInt("I", 3);
  p.SetFloat("I", 3.0f);  // the same number as another kind
  p.SetFloat("F", 0.0f);
  p.SetFloat("F", -0.0f);             // equal to the stored value
  p.SetFloat("Null", std::nanf(""));  // stored as NULL, as it already is
  p.SetFloat("Nul", std::nanf(""));   // a text replaced by NULL
  p.SetString("S", nul);
  p.SetString("Blob", "now a text");
  p.DeleteKey("Gone");
  engine::Prefs cache = p.Table("remote_settings_cache");
  cache.SetString("settings", "{}");
  cache.DeleteAll();
  cache.SetInt("after", 1);
  const std::vector<Read> live = readAll(p);
  const std::vector<Read> expected = {
      {true, 5, -1, "-"},    {true, -1, -1, "now a text"}, {true, -1, -1, "-"},
      {true, -1, -1, "-"},   {false, -1, -1, "-"},         {true, -1, 3.0f, "-"},
      {true, -1, 0.0f, "-"}, {true, -1, -1, nul},          {false, -1, -1, "-"},
  };
  EXPECT_TRUE(live == expected);
  EXPECT_FALSE(cache.HasKey("settings"));
  EXPECT_EQ(cache.GetInt("after"), 1);

  db.reset();
  cache = p = engine::Prefs(std::make_shared<engine::SettingsDatabase>(Path()), "settings");
  EXPECT_TRUE(readAll(p) == live) << "the copy held what the file holds";
  cache = p.Table("remote_settings_cache");
  EXPECT_FALSE(cache.HasKey("settings"));
  EXPECT_EQ(cache.GetInt("after"), 1);
}
