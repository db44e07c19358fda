#pragma once
// Stored settings: integers, floats and texts by key, in a SQLite database.
// An absent key reads as 0, 0.0 or "" (or the given default). Every write is
// durable when the call returns. A store that cannot be opened or is corrupt is
// moved aside (".corrupt" suffix) with one log line and replaced by an empty one.
//
// One database file holds two tables: the game's stored settings and the
// application preferences (written by the consent service).
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class SettingsDatabase;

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

 private:
  std::shared_ptr<SettingsDatabase> db_;
  std::string table_;
};

// The database file behind both tables. ":memory:" keeps it in memory.
class SettingsDatabase {
 public:
  explicit SettingsDatabase(std::string path);
  ~SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;
  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }
  // True when the file was found corrupt at open and moved aside.
  bool recovered() const { return recovered_; }

 private:
  bool Open();
  std::string path_;
  sqlite3* db_ = nullptr;
  bool recovered_ = false;
};

}  // namespace engine
