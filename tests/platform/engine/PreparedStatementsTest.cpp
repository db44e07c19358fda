// Kept statements: prepared once per connection, reset and unbound after each
// use, finalized before the connection closes; and the stored settings on them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/PreparedStatements.h"

namespace fs = std::filesystem;

namespace {

// The fixture pairs a private in-memory database, holding one empty table t, with a fresh keeper
// of statements. The tests lease statements through Use, step them with the plain sqlite3 calls,
// and then look at what is left once the lease's scope has ended.
class PreparedStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t (k TEXT PRIMARY KEY, v)", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    // Clearing has to come first: sqlite3_close answers SQLITE_BUSY while a prepared statement is
    // unfinalized. The member's own destructor would run too late, after TearDown has tried to
    // close.
    statements_.Clear();
    EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
  }
  sqlite3* db_ = nullptr;
  engine::PreparedStatements statements_;
};

// Pass i writes i under the key 'a' and reads it back, so the reads give 0, 1 and 2. Passes 1 and
// 2 go through statements already stepped before, which shows that keeping a statement does not
// keep its old result.
TEST_F(PreparedStatementsTest, AStatementIsPreparedOnceAndReadsFreshDataEachUse) {
  sqlite3_stmt* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    {
      engine::PreparedStatements::Lease put = statements_.Use(db_, "INSERT OR REPLACE INTO t VALUES ('a', ?1)");
      ASSERT_TRUE(put);
      sqlite3_bind_int(put.get(), 1, i);
      ASSERT_EQ(sqlite3_step(put.get()), SQLITE_DONE);
    }
    engine::PreparedStatements::Lease get = statements_.Use(db_, "SELECT v FROM t WHERE k='a'");
    ASSERT_TRUE(get);
    if (i == 0) first = get.get();
    EXPECT_EQ(get.get(), first) << "the kept statement is used again";
    ASSERT_EQ(sqlite3_step(get.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(get.get(), 0), i) << "use " << i;
  }
  EXPECT_EQ(statements_.size(), 2u);
}

TEST_F(PreparedStatementsTest, ALeaseEndsWithNoOpenReadAndNoValueLeftBound) {
  ASSERT_EQ(sqlite3_exec(db_, "INSERT INTO t VALUES ('a', 1), ('b', 2)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  {
    engine::PreparedStatements::Lease read = statements_.Use(db_, "SELECT ?1, v FROM t ORDER BY k");
    // The raw pointer is used after the lease has gone. That works because the keeper owns the
    // statement until Clear, and the lease just hands it back.
    s = read.get();
    sqlite3_bind_int(s, 1, 7);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);  // one row of two: the read is still open here
    EXPECT_NE(sqlite3_stmt_busy(s), 0);
  }
  EXPECT_EQ(sqlite3_stmt_busy(s), 0) << "the lease reset its statement";
  engine::PreparedStatements::Lease again = statements_.Use(db_, "SELECT ?1, v FROM t ORDER BY k");
  ASSERT_EQ(again.get(), s);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // SQLite reads an unbound parameter as NULL; had the 7 of the first use stayed bound, the type
  // would be SQLITE_INTEGER.
  EXPECT_EQ(sqlite3_column_type(s, 0), SQLITE_NULL) << "the last use's binding was cleared";
  EXPECT_EQ(sqlite3_column_int(s, 1), 1) << "the read starts again from the first row";
}

TEST_F(PreparedStatementsTest, ATextThatFailsToPrepareIsNotKeptAndIsTriedAgain) {
  {
    engine::PreparedStatements::Lease bad = statements_.Use(db_, "SELECT v FROM later");
    EXPECT_FALSE(bad);
    // SQLite resolves table names when it compiles a statement, so the missing table shows at Use,
    // before a step, and the lease carries the result code.
    EXPECT_EQ(bad.rc(), SQLITE_ERROR);
  }
  EXPECT_EQ(statements_.size(), 0u);
  ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE later (v)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(statements_.Use(db_, "SELECT v FROM later"));
  EXPECT_EQ(statements_.size(), 1u);
}

TEST_F(PreparedStatementsTest, AConnectionClosesOnlyOnceItsStatementsAreCleared) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &other), SQLITE_OK);
  engine::PreparedStatements kept;
  { EXPECT_TRUE(kept.Use(other, "SELECT 1")); }
  EXPECT_EQ(sqlite3_close(other), SQLITE_BUSY) << "a kept statement holds the connection open";
  kept.Clear();
  EXPECT_EQ(kept.size(), 0u);
  EXPECT_EQ(sqlite3_close(other), SQLITE_OK);
}

// The stored settings keep their statements across changes of the schema (a
// new table, every key deleted), and a closed store is still one plain file.
TEST(PrefsOnKeptStatements, ValuesStayRightAcrossSchemaChangesAndTheClosedStoreIsOneFile) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  const fs::path dir = fs::temp_directory_path() / ("rg-kept-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "settings.db").string();
  {
    engine::EngineConfig config;
    config.settingsPath = path;
    engine::Engine e(config);
    engine::Prefs& prefs = e.prefs();
    prefs.SetInt("Level", 3);
    EXPECT_EQ(prefs.GetInt("Level"), 3);
    engine::Prefs cache = prefs.Table("remote_cache");
    cache.SetString("Level", "from the cache");
    // Creating remote_cache changed the schema after the first write to the settings. The key
    // Level now exists in both tables, so a statement running on the wrong one would show up as a
    // wrong value.
    prefs.SetInt("Level", 4);
    EXPECT_EQ(prefs.GetInt("Level"), 4);
    EXPECT_EQ(cache.GetString("Level"), "from the cache");
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("Level"));
    EXPECT_EQ(prefs.GetInt("Level", -1), -1);
    prefs.SetFloat("Volume", 0.5f);
    prefs.DeleteKey("Volume");
    EXPECT_FALSE(prefs.HasKey("Volume"));
    prefs.SetInt("Level", 5);
    EXPECT_TRUE(fs::exists(path + "-wal"));
  }
  // Looked at after the engine's scope has ended: SQLite removes the log when the last connection
  // closes, and a connection lives on while a statement on it is unfinalized.
  EXPECT_FALSE(fs::exists(path + "-wal")) << "the log was folded back into the file at close";
  {
    engine::EngineConfig config;
    config.settingsPath = path;
    engine::Engine e(config);
    EXPECT_EQ(e.prefs().GetInt("Level"), 5);
    EXPECT_EQ(e.prefs().Table("remote_cache").GetString("Level"), "from the cache");
  }
  fs::remove_all(dir);
}

}  // namespace
