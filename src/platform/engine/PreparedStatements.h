#pragma once
// Statements of one SQLite connection, each prepared on first use and kept
// until the connection closes: a call resets and rebinds a kept statement
// instead of compiling its text again.

#include <sqlite3.h>

#include <map>
#include <string>
#include <string_view>

namespace engine {

class PreparedStatements {
 public:
  // A kept statement in use. Leaving the scope resets it and clears its
  // bindings, so no read stays open and no value lingers into the next call.
  class Lease {
   public:
    explicit Lease(sqlite3_stmt* s, int rc) : s_(s), rc_(rc) {}
    ~Lease() {
      if (s_) {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
      }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // The statement; null when it could not be prepared (see rc()).
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    // The result of preparing it: SQLITE_OK for a kept statement.
    int rc() const { return rc_; }

   private:
    sqlite3_stmt* s_;
    int rc_;
  };

  PreparedStatements() = default;
  ~PreparedStatements() { Clear(); }
  PreparedStatements(const PreparedStatements&) = delete;
  PreparedStatements& operator=(const PreparedStatements&) = delete;

  // The statement for `sql` on `db`, prepared the first time it is asked for.
  // A text that fails to prepare is not kept; the next call tries again.
  Lease Use(sqlite3* db, std::string_view sql) {
    if (auto it = kept_.find(sql); it != kept_.end()) return Lease(it->second, SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      return Lease(nullptr, rc);
    }
    kept_.emplace(std::string(sql), s);
    return Lease(s, SQLITE_OK);
  }

  // Finalizes every kept statement; to be called before the connection closes
  // (a connection with statements left cannot close).
  void Clear() {
    for (auto& [sql, s] : kept_) sqlite3_finalize(s);
    kept_.clear();
  }

  // How many statements are kept.
  std::size_t size() const { return kept_.size(); }

 private:
  std::map<std::string, sqlite3_stmt*, std::less<>> kept_;
};

}  // namespace engine
