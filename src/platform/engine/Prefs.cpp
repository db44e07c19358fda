#include "platform/engine/Prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

const char* kTables[] = {"settings", "app_preferences"};
constexpr int kBusyMilliseconds = 2000;

struct Statement {
  sqlite3_stmt* s = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const std::string& sql) {
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      s = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(s); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int i, std::string_view t) { sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_TRANSIENT); }
};

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// What opening the file found.
enum class Found { Usable, Damaged, Unusable };

struct OpenResult {
  Found found = Found::Usable;
  std::string reason;  // why it is damaged or unusable, in words for the log
  Connection db;
};

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Puts a failure of `db` in words: the library's message and, when the system
// refused something, the system's reason.
std::string Describe(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: text = "it is locked by another program"; break;
    case SQLITE_FULL: text = "the disk is full"; break;
    default: break;
  }
  int err = db ? sqlite3_system_errno(db) : 0;
  if (err != 0 && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_FULL)
    text += " (" + std::string(std::strerror(err)) + ")";
  return text;
}

// " (the system's reason)" when a system call returned -1, else "". The error
// number is read before anything else can change it.
std::string SystemReason(int result) {
  if (result == 0) return "";
  const int err = errno;
  return std::string(" (") + std::strerror(err) + ")";
}

// The integrity check's findings, on one line of reasonable length.
std::string OneLine(const std::string& found) {
  std::string text;
  for (char c : found) text += c == '\n' ? std::string("; ") : std::string(1, c);
  constexpr std::size_t kMax = 160;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

OpenResult Fail(Found found, std::string reason) {
  OpenResult r;
  r.found = found;
  r.reason = std::move(reason);
  return r;
}

OpenResult FailWith(Connection& db, int rc) {
  return Fail(IsDamage(rc) ? Found::Damaged : Found::Unusable, Describe(db.get(), rc));
}

int CreateTables(sqlite3* db) {
  for (const char* t : kTables) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + t + " (key TEXT PRIMARY KEY, value)";
    if (int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

Connection OpenMemory() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection c(db);
  CreateTables(db);
  return c;
}

// Opens the store's file for reading and writing and finds out whether it can
// be used, is damaged, or cannot be used for another reason.
OpenResult OpenFile(const std::string& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return Fail(Found::Unusable, "a folder is in its place");
  if (fs::exists(status) && !fs::is_regular_file(status)) return Fail(Found::Unusable, "it is not a regular file");
  auto dir = fs::path(path).parent_path();
  if (!dir.empty() && !fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return Fail(Found::Unusable, "its folder cannot be created (" + ec.message() + ")");
  }

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection db(raw);
  if ((rc & 0xff) == SQLITE_CANTOPEN) {
    // The library's saved error number may come from an earlier probe; ask the system directly.
    bool exists = fs::exists(path, ec);
    std::string target = exists || dir.empty() ? path : dir.string();
    int mode = exists ? R_OK : W_OK | X_OK;
    std::string why = SystemReason(::access(target.c_str(), mode));
    return Fail(Found::Unusable, std::string(exists ? "it cannot be opened" : "it cannot be created") + why);
  }
  if (rc != SQLITE_OK) return FailWith(db, rc);
  sqlite3_busy_timeout(db.get(), kBusyMilliseconds);
  sqlite3_extended_result_codes(db.get(), 1);

  // The integrity check reads every page: damage anywhere shows here.
  {
    Statement check(db.get(), "PRAGMA quick_check");
    if (!check.s) return FailWith(db, check.rc);
    rc = sqlite3_step(check.s);
    if (rc != SQLITE_ROW) return FailWith(db, rc);
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
    if (verdict != "ok") return Fail(Found::Damaged, "integrity check: " + OneLine(verdict));
  }
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    std::string why = SystemReason(::access(path.c_str(), W_OK));
    return Fail(Found::Unusable, "it cannot be written" + why);
  }
  // One write transaction proves the file can be written now: it takes the
  // write lock, creates the tables of a new file and rewrites the header, so a
  // lock held by another program or a full disk shows at start.
  rc = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = CreateTables(db.get());
  if (rc == SQLITE_OK) {
    int version = 0;
    {
      Statement v(db.get(), "PRAGMA user_version");
      if (v.s && sqlite3_step(v.s) == SQLITE_ROW) version = sqlite3_column_int(v.s, 0);
    }
    rc = sqlite3_exec(db.get(), ("PRAGMA user_version=" + std::to_string(version)).c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    OpenResult failed = FailWith(db, rc);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
  }
  // A write-ahead log with normal synchronous writes: a commit appends to the
  // log without waiting for the disk, and the log is synced when it is copied
  // back into the file. A write that returned survives the process being killed
  // (the log is in the system's file cache); only a power cut can lose the
  // last writes. Where the log cannot be used, every commit is synced instead.
  bool logged = false;
  {
    Statement mode(db.get(), "PRAGMA journal_mode=WAL");
    if (mode.s && sqlite3_step(mode.s) == SQLITE_ROW)
      logged = std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode.s, 0))) == "wal";
  }
  sqlite3_exec(db.get(), logged ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  OpenResult ok;
  ok.db = std::move(db);
  return ok;
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.rfind("sqlite_", 0) == 0) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Copies every key/value row that can be read from `from` into `to` (which
// must not hold those keys yet), table by table; returns the number copied.
// A damaged page ends a scan, so each table is read from both ends: the rows
// before the damage and those after it are kept.
int CopyRows(sqlite3* from, sqlite3* to) {
  std::vector<std::string> tables(std::begin(kTables), std::end(kTables));
  {
    Statement list(from, "SELECT name FROM sqlite_schema WHERE type='table'");
    while (list.s && sqlite3_step(list.s) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(list.s, 0);
      std::string name = text ? reinterpret_cast<const char*>(text) : "";
      if (IsPlainName(name) && std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(name);
    }
  }
  int copied = 0;
  sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
  for (const std::string& table : tables) {
    bool created = false;
    for (const char* order : {"ASC", "DESC"}) {
      Statement read(from, "SELECT key, value FROM " + table + " ORDER BY rowid " + order);
      if (!read.s) break;  // no such table, or its schema is unreadable
      if (!created) {
        sqlite3_exec(to, ("CREATE TABLE IF NOT EXISTS " + table + " (key TEXT PRIMARY KEY, value)").c_str(), nullptr,
                     nullptr, nullptr);
        created = true;
      }
      Statement write(to, "INSERT OR IGNORE INTO " + table + " (key, value) VALUES (?1, ?2)");
      if (!write.s) break;
      while (sqlite3_step(read.s) == SQLITE_ROW) {
        sqlite3_bind_value(write.s, 1, sqlite3_column_value(read.s, 0));
        sqlite3_bind_value(write.s, 2, sqlite3_column_value(read.s, 1));
        if (sqlite3_step(write.s) == SQLITE_DONE && sqlite3_changes(to) > 0) ++copied;
        sqlite3_reset(write.s);
      }
    }
  }
  sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
  return copied;
}

// Reads what can be read of the file at `path`, without changing it, into `to`.
int ReadRowsFrom(const std::string& path, sqlite3* to) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return 0;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return 0;
  // The file is outside input: run nothing its schema defines. A file shorter
  // than its header says is refused unless the schema is "writable" (which on
  // a read-only connection changes nothing); that lets the pages before the
  // cut be read.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_exec(db.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
  return CopyRows(db.get(), to);
}

std::string FreeAsideName(const std::string& path) {
  std::error_code ec;
  std::string name = path + ".corrupt";
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n) name = path + ".corrupt." + std::to_string(n);
  return name;
}

std::string Values(int n) { return std::to_string(n) + (n == 1 ? " stored value" : " stored values"); }

}  // namespace

SettingsDatabase::SettingsDatabase(std::string path) : path_(std::move(path)) {
  if (path_ == ":memory:") {
    Use(OpenMemory().release(), Outcome::Opened);
    return;
  }
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(path_, ec));
  OpenResult opened = OpenFile(path_);
  if (opened.found == Found::Usable) {
    Use(opened.db.release(), Outcome::Opened);
    return;
  }
  const std::string quoted = "\"" + path_ + "\"";
  Connection memory = OpenMemory();
  if (opened.found == Found::Unusable && !existed) {
    Log::Error("stored settings: cannot make a store at " + quoted + ": " + opened.reason +
               "; nothing is saved while the game runs");
    Use(memory.release(), Outcome::NotSaving);
    return;
  }
  if (opened.found == Found::Unusable) {
    valuesKept_ = ReadRowsFrom(path_, memory.get());
    Log::Error("stored settings: cannot use " + quoted + ": " + opened.reason + "; it is left as it is, " +
               Values(valuesKept_) + " read from it, and nothing is saved while the game runs");
    Use(memory.release(), Outcome::NotSaving);
    return;
  }

  // Damaged: keep what can be read, then move the file (and any journal) aside.
  valuesKept_ = ReadRowsFrom(path_, memory.get());
  const std::string aside = FreeAsideName(path_);
  fs::rename(path_, aside, ec);
  if (ec) {
    Log::Error("stored settings: " + quoted + " is damaged (" + opened.reason + ") and cannot be moved aside (" +
               ec.message() + "); the file is left as it is, " + Values(valuesKept_) +
               " read from it, and nothing is saved while the game runs");
    Use(memory.release(), Outcome::NotSaving);
    return;
  }
  movedAsideTo_ = aside;
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path_ + companion, ignored)) fs::rename(path_ + companion, aside + companion, ignored);
  }
  OpenResult fresh = OpenFile(path_);
  if (fresh.found != Found::Usable) {
    Log::Error("stored settings: " + quoted + " is damaged (" + opened.reason + "); it was moved aside to \"" + aside +
               "\", but a new store cannot be made (" + fresh.reason + "); " + Values(valuesKept_) +
               " kept in memory, and nothing is saved while the game runs");
    Use(memory.release(), Outcome::NotSaving);
    return;
  }
  CopyRows(memory.get(), fresh.db.get());
  Log::Error("stored settings: " + quoted + " is damaged (" + opened.reason + "); it was moved aside to \"" + aside +
             "\" and a new store was started with the " + Values(valuesKept_) + " that could be read");
  Use(fresh.db.release(), Outcome::Recovered);
}

SettingsDatabase::~SettingsDatabase() {
  // The log is folded back into the file and the file left in the plain
  // journal mode, so a closed store is one file that any reader can open, even
  // on a medium that has since become read-only (a log-mode file needs its
  // companion files created to be read). A killed process leaves the log
  // beside it, and the next open replays it.
  statements_.Clear();
  if (db_ && saving() && path_ != ":memory:")
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (db_) sqlite3_close(db_);
}

void SettingsDatabase::Use(sqlite3* db, Outcome outcome) {
  db_ = db;
  outcome_ = outcome;
  if (db_) sqlite3_extended_result_codes(db_, 0);
}

void SettingsDatabase::Report(int rc, std::string_view action, std::string_view key) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
    if (failing_) Log::Info("stored settings: reading and writing work again");
    failing_ = false;
    return;
  }
  if (failing_) return;
  failing_ = true;
  Log::Error("stored settings: cannot " + std::string(action) + " \"" + std::string(key) + "\": " + Describe(db_, rc) +
             "; later failures are not logged until one succeeds");
}

namespace {

// The value in column `i` of the current row of `st`, as the database holds it.
StoredValue ValueOf(sqlite3_stmt* st, int i) {
  StoredValue v;
  v.type = sqlite3_column_type(st, i);
  switch (v.type) {
    case SQLITE_INTEGER: v.integer = sqlite3_column_int64(st, i); break;
    case SQLITE_FLOAT: v.real = sqlite3_column_double(st, i); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const void* bytes =
          v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i)) : sqlite3_column_blob(st, i);
      v.text.assign(static_cast<const char*>(bytes), std::size_t(sqlite3_column_bytes(st, i)));
      break;
    }
    default: break;
  }
  return v;
}

}  // namespace

int SettingsDatabase::Load(const std::string& table, TableCopy& copy) {
  PreparedStatements::Lease st = Prepare("SELECT key, value FROM " + table);
  if (!st) return st.rc();
  std::map<std::string, StoredValue, std::less<>> rows;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    // A key is looked up as a text: a key of another kind is never found.
    if (sqlite3_column_type(st.get(), 0) != SQLITE_TEXT) continue;
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)),
                    std::size_t(sqlite3_column_bytes(st.get(), 0)));
    rows.emplace(std::move(key), ValueOf(st.get(), 1));
  }
  if (rc != SQLITE_DONE) return rc;
  copy.rows = std::move(rows);
  copy.loaded = true;
  return SQLITE_OK;
}

Prefs::Prefs(std::shared_ptr<SettingsDatabase> db, std::string table)
    : db_(std::move(db)), table_(std::move(table)), copy_(&db_->Copy(table_)) {}

bool Prefs::Find(std::string_view key, const StoredValue*& row) const {
  row = nullptr;
  if (!copy_->loaded) {
    const int rc = db_->Load(table_, *copy_);
    db_->Report(rc, "read", key);
    if (rc != SQLITE_OK) return false;
  }
  if (auto it = copy_->rows.find(key); it != copy_->rows.end()) row = &it->second;
  return true;
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  const StoredValue* row = nullptr;
  // The database's own conversion of a stored integer to an int: its low 32 bits.
  return Find(key, row) && row && row->type == SQLITE_INTEGER ? static_cast<int>(row->integer) : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  const StoredValue* row = nullptr;
  return Find(key, row) && row && row->type == SQLITE_FLOAT ? float(row->real) : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  const StoredValue* row = nullptr;
  return Find(key, row) && row && row->type == SQLITE_TEXT ? row->text : std::string(fallback);
}

bool Prefs::HasKey(std::string_view key) const {
  const StoredValue* row = nullptr;
  return Find(key, row) && row;
}

void Prefs::Put(std::string_view key, const std::function<void(sqlite3_stmt*)>& bind,
                const std::function<bool(const StoredValue&)>& same) {
  // A value the table already holds (same kind, same value) is not written at all.
  if (const StoredValue* row = nullptr; copy_->loaded && Find(key, row) && row && same(*row)) return;
  // A value equal to the stored one changes no row, so nothing is written; the
  // row the database stored comes back, and only a write that completed changes the copy.
  PreparedStatements::Lease st = db_->Prepare("INSERT INTO " + table_ +
                                              " (key, value) VALUES (?1, ?2) "
                                              "ON CONFLICT(key) DO UPDATE SET value=excluded.value "
                                              "WHERE typeof(value) IS NOT typeof(excluded.value) OR value IS NOT "
                                              "excluded.value RETURNING value");
  if (!st) return db_->Report(st.rc(), "write", key);
  sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  bind(st.get());
  bool changed = false;
  StoredValue stored;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    stored = ValueOf(st.get(), 0);
    changed = true;
  }
  db_->Report(rc, "write", key);
  if (rc == SQLITE_DONE && changed && copy_->loaded) copy_->rows.insert_or_assign(std::string(key), std::move(stored));
}

void Prefs::SetInt(std::string_view key, int value) {
  Put(
      key, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 2, value); },
      [&](const StoredValue& v) { return v.type == SQLITE_INTEGER && v.integer == value; });
}

void Prefs::SetFloat(std::string_view key, float value) {
  const double d = double(value);
  Put(
      key, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, d); },
      // The database stores a NaN as NULL.
      [&](const StoredValue& v) {
        return std::isnan(d) ? v.type == SQLITE_NULL : v.type == SQLITE_FLOAT && v.real == d;
      });
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Put(
      key, [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, value.data(), int(value.size()), SQLITE_TRANSIENT); },
      [&](const StoredValue& v) { return v.type == SQLITE_TEXT && v.text == value; });
}

void Prefs::DeleteKey(std::string_view key) {
  PreparedStatements::Lease st = db_->Prepare("DELETE FROM " + table_ + " WHERE key=?1");
  if (!st) return db_->Report(st.rc(), "delete", key);
  sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st.get());
  db_->Report(rc, "delete", key);
  if (rc == SQLITE_DONE)
    if (auto it = copy_->rows.find(key); it != copy_->rows.end()) copy_->rows.erase(it);
}

void Prefs::DeleteAll() {
  const int rc = sqlite3_exec(db_->handle(), ("DELETE FROM " + table_).c_str(), nullptr, nullptr, nullptr);
  db_->Report(rc, "delete", "every key of " + table_);
  if (rc == SQLITE_OK) {
    copy_->rows.clear();
    copy_->loaded = true;
  }
}

Prefs Prefs::Table(std::string name) const {
  const std::string sql = "CREATE TABLE IF NOT EXISTS " + name + " (key TEXT PRIMARY KEY, value)";
  db_->Report(sqlite3_exec(db_->handle(), sql.c_str(), nullptr, nullptr, nullptr), "create", "table " + name);
  return Prefs(db_, std::move(name));
}

}  // namespace engine
