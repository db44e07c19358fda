#include "platform/engine/Prefs.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/engine/Log.h"

namespace engine {
namespace {

const char* kTables[] = {"settings", "app_preferences"};

struct Statement {
  sqlite3_stmt* s = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      Log::Error("stored settings: cannot prepare statement: " + std::string(sqlite3_errmsg(db)));
      s = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(s); }
  void Bind(int i, std::string_view t) { sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_TRANSIENT); }
};

}  // namespace

SettingsDatabase::SettingsDatabase(std::string path) : path_(std::move(path)) {
  if (Open()) return;
  // Corrupt or unreadable: move it aside and start empty.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (path_ != ":memory:") {
    std::error_code ec;
    std::string aside = path_ + ".corrupt";
    std::filesystem::rename(path_, aside, ec);
    Log::Error("stored settings: \"" + path_ + "\" is unreadable or corrupt; moved aside to \"" + aside +
               "\" and started an empty store");
    recovered_ = true;
  }
  if (!Open()) Log::Error("stored settings: cannot create \"" + path_ + "\"; settings will not be kept");
}

SettingsDatabase::~SettingsDatabase() {
  if (db_) sqlite3_close(db_);
}

bool SettingsDatabase::Open() {
  if (path_ != ":memory:") {
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  }
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_stmt* check = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!ok) return false;
  for (const char* t : kTables) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + t + " (key TEXT PRIMARY KEY, value)";
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return true;
}

Prefs::Prefs(std::shared_ptr<SettingsDatabase> db, std::string table) : db_(std::move(db)), table_(std::move(table)) {}

int Prefs::GetInt(std::string_view key, int fallback) const {
  if (!db_->handle()) return fallback;
  Statement st(db_->handle(), "SELECT value FROM " + table_ + " WHERE key=?1");
  if (!st.s) return fallback;
  st.Bind(1, key);
  if (sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_type(st.s, 0) == SQLITE_INTEGER)
    return sqlite3_column_int(st.s, 0);
  return fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  if (!db_->handle()) return fallback;
  Statement st(db_->handle(), "SELECT value FROM " + table_ + " WHERE key=?1");
  if (!st.s) return fallback;
  st.Bind(1, key);
  if (sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_type(st.s, 0) == SQLITE_FLOAT)
    return float(sqlite3_column_double(st.s, 0));
  return fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  if (!db_->handle()) return std::string(fallback);
  Statement st(db_->handle(), "SELECT value FROM " + table_ + " WHERE key=?1");
  if (!st.s) return std::string(fallback);
  st.Bind(1, key);
  if (sqlite3_step(st.s) == SQLITE_ROW && sqlite3_column_type(st.s, 0) == SQLITE_TEXT)
    return reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  return std::string(fallback);
}

bool Prefs::HasKey(std::string_view key) const {
  if (!db_->handle()) return false;
  Statement st(db_->handle(), "SELECT 1 FROM " + table_ + " WHERE key=?1");
  if (!st.s) return false;
  st.Bind(1, key);
  return sqlite3_step(st.s) == SQLITE_ROW;
}

static void Put(SettingsDatabase& db, const std::string& table, std::string_view key,
                const std::function<void(sqlite3_stmt*)>& bind) {
  if (!db.handle()) return;
  Statement st(db.handle(), "INSERT INTO " + table + " (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  if (!st.s) return;
  st.Bind(1, key);
  bind(st.s);
  if (sqlite3_step(st.s) != SQLITE_DONE)
    Log::Error("stored settings: cannot write \"" + std::string(key) + "\": " + sqlite3_errmsg(db.handle()));
}

void Prefs::SetInt(std::string_view key, int value) {
  Put(*db_, table_, key, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); });
}

void Prefs::SetFloat(std::string_view key, float value) {
  Put(*db_, table_, key, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, double(value)); });
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Put(*db_, table_, key,
      [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, value.data(), int(value.size()), SQLITE_TRANSIENT); });
}

void Prefs::DeleteKey(std::string_view key) {
  if (!db_->handle()) return;
  Statement st(db_->handle(), "DELETE FROM " + table_ + " WHERE key=?1");
  if (!st.s) return;
  st.Bind(1, key);
  sqlite3_step(st.s);
}

void Prefs::DeleteAll() {
  if (!db_->handle()) return;
  sqlite3_exec(db_->handle(), ("DELETE FROM " + table_).c_str(), nullptr, nullptr, nullptr);
}

}  // namespace engine
