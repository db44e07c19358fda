#pragma once
// Stored settings: integers, floats and texts by key, in a SQLite database.
// An absent key reads as 0, 0.0 or "" (or the given default). Every write has
// reached the file (through its write-ahead log) when the call returns, so it
// survives the process being killed; writing the value a key already holds
// writes nothing.
//
// Opening the file has three outcomes, each logged once as it happened:
// - it is healthy and writable: it is used as it is;
// - it is damaged (not a database, or failing its integrity check): the values
//   that can still be read are copied into a new store, and the damaged file is
//   kept beside it under the first free name of FILE.corrupt, FILE.corrupt.1, ...;
// - it cannot be used for another reason (no permission, locked by another
//   program, read-only, a full disk, a folder in its place), or a damaged file
//   cannot be moved aside: the file is left as it is, the values that can be
//   read from it are loaded, and the game plays on keeping values in memory only.
// Later read or write failures (the disk filling up during play) are logged once
// until an operation succeeds again.
//
// Reads are answered from a copy of each table held in memory, read from the
// file the first time the table is used and changed only by writes the database
// accepted (so it holds what the file holds). Values another program writes to
// the file while the game runs are not seen until the next run.
//
// One database file holds the game's stored settings, the application
// preferences (written by the consent service) and any further table a part
// of the platform opens with Table (the remote settings cache).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/PreparedStatements.h"

namespace engine {

class SettingsDatabase;

// One table's rows as the database holds them, by key.
struct StoredValue {
  int type = 0;  // the database's kind of value: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
  std::int64_t integer = 0;
  double real = 0;
  std::string text;  // a text's bytes
};
struct TableCopy {
  bool loaded = false;
  std::map<std::string, StoredValue, std::less<>> rows;
};

class Prefs {
 public:
  Prefs(std::shared_ptr<SettingsDatabase> db, std::string table);
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Another table of the same database, created when missing. `name` is a
  // fixed identifier of the code, never outside input.
  Prefs Table(std::string name) const;

 private:
  // Writes `key` with the value `bind` binds as ?2, unless `same` says the copy
  // already holds exactly that value.
  void Put(std::string_view key, const std::function<void(sqlite3_stmt*)>& bind,
           const std::function<bool(const StoredValue&)>& same);
  // The stored row of `key`, or null; false when the table cannot be read.
  bool Find(std::string_view key, const StoredValue*& row) const;
  std::shared_ptr<SettingsDatabase> db_;
  std::string table_;
  TableCopy* copy_;  // the database's copy of this table
};

// The database file behind both tables. ":memory:" keeps it in memory.
class SettingsDatabase {
 public:
  enum class Outcome {
    Opened,     // the file is used (it was healthy, or there was none)
    Recovered,  // a damaged file was moved aside and a new store holds what could be read
    NotSaving,  // values live in memory only; the file (if any) is left as it was
  };

  explicit SettingsDatabase(std::string path);
  ~SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;
  const std::string& path() const { return path_; }
  Outcome outcome() const { return outcome_; }
  // True when the file was found damaged at open and moved aside.
  bool recovered() const { return outcome_ == Outcome::Recovered; }
  // False when values are kept in memory only for this run.
  bool saving() const { return outcome_ != Outcome::NotSaving; }
  // Where the damaged file was moved; empty when none was.
  const std::string& movedAsideTo() const { return movedAsideTo_; }
  // Values read from a damaged or unusable file into the store that is used.
  int valuesKept() const { return valuesKept_; }

  // Reports the result `rc` of a read or write of stored settings: the first
  // failure of a run of failures is logged, the rest are not until one succeeds.
  void Report(int rc, std::string_view action, std::string_view key);

 private:
  friend class Prefs;
  // The open database; never null (an in-memory one when the file cannot be used).
  sqlite3* handle() const { return db_; }
  // The kept statement for `sql` on the open database.
  PreparedStatements::Lease Prepare(std::string_view sql) { return statements_.Use(db_, sql); }
  void Use(sqlite3* db, Outcome outcome);
  // The copy of `table`, made empty (not loaded) on first use.
  TableCopy& Copy(const std::string& table) { return copies_[table]; }
  // Reads every row of `table` into its copy; the result of the read.
  int Load(const std::string& table, TableCopy& copy);
  std::map<std::string, TableCopy> copies_;
  std::string path_;
  sqlite3* db_ = nullptr;
  PreparedStatements statements_;  // finalized before db_ closes
  Outcome outcome_ = Outcome::Opened;
  std::string movedAsideTo_;
  int valuesKept_ = 0;
  bool failing_ = false;
};

}  // namespace engine
