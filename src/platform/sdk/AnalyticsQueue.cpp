#include "platform/sdk/AnalyticsQueue.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "platform/engine/Concat.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Subsystem.h"
#include "platform/sdk/AnalyticsLimits.h"
#include "platform/sdk/HttpClient.h"

namespace sdk {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL, service TEXT "
    "NOT NULL,"
    " time TEXT NOT NULL, name TEXT NOT NULL, params TEXT NOT NULL, ready INTEGER NOT NULL);";

// Service names become file names: only lower-case letters and underscores.
bool SafeServiceName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

// UTC now as YYYY-MM-DDTHH:MM:SS.mmmZ. The text up to the seconds is worked
// out once per second (events come many to a second) and kept per thread.
std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = std::time_t(ms / 1000);
  thread_local std::time_t keptSecs = -1;
  thread_local char kept[80];
  if (secs != keptSecs) {
    std::tm tm{};
    gmtime_r(&secs, &tm);
    std::snprintf(kept, sizeof kept, "%04d-%02d-%02dT%02d:%02d:%02d.", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    keptSecs = secs;
  }
  const int milli = int(ms % 1000);
  std::string text = kept;
  text += char('0' + milli / 100);
  text += char('0' + milli / 10 % 10);
  text += char('0' + milli % 10);
  text += 'Z';
  return text;
}

std::string RandomHex(int bytes) {
  std::random_device rd;
  std::string out;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < bytes; ++i) {
    unsigned v = rd() & 0xff;
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

// Events a frame writes are inserted this many to a statement: one statement's
// work (its start, its end, the sequence's update) per group instead of per event.
constexpr std::size_t kRowsPerInsert = 16;

// The text of the statement inserting `rows` events (1 to kRowsPerInsert), the
// parameters of row k numbered 7k+1 to 7k+7.
const std::string& InsertText(std::size_t rows) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out(kRowsPerInsert + 1);
    for (std::size_t n = 1; n <= kRowsPerInsert; ++n) {
      std::string sql = "INSERT INTO events (seq, id, service, time, name, params, ready) VALUES ";
      for (std::size_t k = 0; k < n; ++k) {
        sql += k ? ", (" : "(";
        for (std::size_t f = 1; f <= 7; ++f) {
          sql += '?';
          sql += std::to_string(k * 7 + f);
          sql += f < 7 ? ", " : ")";
        }
      }
      out[n] = std::move(sql);
    }
    return out;
  }();
  return texts[rows];
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Runs a statement without results (BEGIN, COMMIT ...) kept in `statements`, so
// the transactions of every frame do not compile their text again.
bool Run(engine::PreparedStatements& statements, sqlite3* db, const char* sql) {
  const engine::PreparedStatements::Lease st = statements.Use(db, sql);
  return st && sqlite3_step(st.get()) == SQLITE_DONE;
}

// Opens the queue's file and makes its tables; the result of the first step that
// failed, or SQLITE_OK. `db` is null only when the file could not be opened at all.
int OpenDatabase(const std::string& path, sqlite3*& db) {
  db = nullptr;
  if (const int rc = sqlite3_open(path.c_str(), &db); rc != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
    return rc;
  }
  // One connection, shared by the game and the delivering worker, holds the file
  // for the whole run: no file lock is taken or dropped per transaction and the
  // log's index lives in memory instead of a shared-memory file. So the file is
  // busy only while another run holds it, for all of that run: a short wait
  // covers a run that is just closing it. WAL with normal syncing: a committed
  // event is in the log, which survives the process being killed.
  sqlite3_busy_timeout(db, 1000);
  if (const int rc =
          sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                       nullptr, nullptr, nullptr);
      rc != SQLITE_OK)
    return sqlite3_extended_errcode(db);
  return sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
}

// A result that says the file is not a database or is damaged (not merely busy).
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void PostLog(engine::MainThreadQueue& queue, engine::LogLevel level, std::string text) {
  queue.Post([level, t = std::move(text)] { engine::Log::Write(level, t); });
}

struct Row {
  std::int64_t seq;
  std::string id, service, time, name, params;
};

// Fields in reading order: id, time, service, name, params.
nlohmann::ordered_json RowJson(const Row& r) {
  nlohmann::ordered_json params = nlohmann::ordered_json::parse(r.params, nullptr, false);
  if (params.is_discarded()) params = nlohmann::ordered_json::object();
  nlohmann::ordered_json out;
  out["id"] = r.id;
  out["time"] = r.time;
  out["service"] = r.service;
  out["name"] = r.name;
  out["params"] = params;
  return out;
}

// Appends `text` as a JSON string, written as the JSON library writes it
// (texts that are not valid UTF-8 with replacement characters).
void AppendJsonString(std::string& out, const std::string& text) {
  // Printable ASCII other than the quote and the backslash is written as it is
  // (ids, times and service names always are); anything else goes through the library.
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// Appends the line of one delivered event: the bytes RowJson(r) dumps, written
// without building the object. The parameters' text is kept as the queue holds
// it, which is the library's own compact form (the queue stores what it dumps);
// a text that is not JSON is written as {} as RowJson would. With `ownParams`
// the text is one this run dumped, so it is not checked again.
void AppendLine(std::string& out, const Row& r, bool ownParams) {
  out += "{\"id\":";
  AppendJsonString(out, r.id);
  out += ",\"time\":";
  AppendJsonString(out, r.time);
  out += ",\"service\":";
  AppendJsonString(out, r.service);
  out += ",\"name\":";
  AppendJsonString(out, r.name);
  out += ",\"params\":";
  out += ownParams || nlohmann::json::accept(r.params) ? r.params : std::string("{}");
  out += "}\n";
}

// The delivering side: the queue's connection (used under its lock), the ids its
// files already hold, the back-off.
class Delivery {
 public:
  // Uses the connection `db` only while holding `dbMutex`; the connection stays the queue's.
  // Rows with a sequence number above `ownFrom` were queued by this run, from
  // the parameters' own compact form.
  Delivery(sqlite3* db, std::mutex& dbMutex, AnalyticsOptions options, std::string folder, std::int64_t ownFrom)
      : db_(db), dbMutex_(&dbMutex), options_(std::move(options)), folder_(std::move(folder)), ownFrom_(ownFrom) {
    if (options_.url.empty()) LoadDeliveredIds();
  }
  ~Delivery() {
    for (const auto& [path, fd] : files_) ::close(fd);
    std::lock_guard lock(*dbMutex_);
    statements_.Clear();
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  std::vector<Row> NextBatch() {
    std::vector<Row> rows;
    std::lock_guard lock(*dbMutex_);
    engine::PreparedStatements::Lease lease = statements_.Use(
        db_, "SELECT seq, id, service, time, name, params FROM events WHERE ready=1 ORDER BY seq LIMIT ?1");
    if (!lease) return rows;
    sqlite3_stmt* st = lease.get();
    sqlite3_bind_int64(st, 1, sqlite3_int64(options_.batchSize));
    auto text = [st](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(st, i)))
               : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.push_back({sqlite3_column_int64(st, 0), text(1), text(2), text(3), text(4), text(5)});
    return rows;
  }

  // Delivers one batch; the rows leave the queue only once the collector or the files have them.
  bool Deliver(const std::vector<Row>& rows, std::string& failure) {
    const bool delivered = options_.url.empty() ? WriteFiles(rows, failure) : Send(rows, failure);
    // Lines in the files whose events are still queued (a write cut short, a
    // failed removal) are not written again; a failed removal is tried again
    // with the next batch.
    if (!(delivered && Remove(rows)))
      for (auto& [service, id] : written_) delivered_[service].insert(std::move(id));
    written_.clear();
    return delivered;
  }

  float NextBackoff() {
    backoff_ = backoff_ == 0 ? options_.initialBackoffSeconds : std::min(backoff_ * 2, options_.maxBackoffSeconds);
    return backoff_;
  }
  void ResetBackoff() { backoff_ = 0; }
  const AnalyticsOptions& options() const { return options_; }

  // Syncs the service files appended to since the last sync.
  void SyncFiles() {
    for (const std::string& path : unsynced_)
      if (auto it = files_.find(path); it != files_.end()) ::fsync(it->second);
    unsynced_.clear();
  }

 private:
  bool Send(const std::vector<Row>& rows, std::string& failure) {
    nlohmann::ordered_json batch;
    batch["events"] = nlohmann::ordered_json::array();
    for (const Row& r : rows) batch["events"].push_back(RowJson(r));
    HttpClient::Reply reply =
        HttpClient::Post(options_.url, batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json", options_.requestTimeoutSeconds, 1 << 16);
    if (!reply.transferred) failure = reply.error;
    else if (reply.status != 200) failure = "HTTP status " + std::to_string(reply.status);
    return reply.transferred && reply.status == 200;
  }

  bool WriteFiles(const std::vector<Row>& rows, std::string& failure) {
    struct Lines {
      std::string text;
      std::vector<std::string> ids;
    };
    std::map<std::string, Lines> out;  // per service, the lines to append
    for (const Row& r : rows) {
      if (!SafeServiceName(r.service)) continue;
      // Written before, not yet removed from the queue (a kill, a failed removal).
      if (!delivered_.empty())
        if (auto it = delivered_.find(r.service); it != delivered_.end() && it->second.count(r.id)) continue;
      Lines& l = out[r.service];
      AppendLine(l.text, r, r.seq > ownFrom_);
      l.ids.push_back(r.id);
    }
    for (const auto& [service, lines] : out) {
      const std::string path = (fs::path(folder_) / (service + ".ndjson")).string();
      const int fd = File(path);
      if (fd < 0) {
        failure = "cannot open " + path;
        return false;
      }
      const off_t before = ::lseek(fd, 0, SEEK_END);
      std::size_t done = 0;
      while (done < lines.text.size()) {
        ssize_t n = ::write(fd, lines.text.data() + done, lines.text.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
      }
      if (done < lines.text.size()) {
        // A batch cut short (a full disk) is taken back whole, so no half line stays in the file.
        const bool takenBack = before >= 0 && ::ftruncate(fd, before) == 0;
        CloseFile(path);
        failure = "cannot write " + path + (takenBack ? "" : " (a partial line may remain)");
        return false;
      }
      // Not synced here: the lines sit in the system's file cache, which a killed
      // process does not lose; the files are synced when a flush has emptied the
      // queue and when delivery stops (SyncFiles).
      unsynced_.insert(path);
      for (const std::string& id : lines.ids) written_.emplace_back(service, id);
    }
    return true;
  }

  // Takes delivered rows out of the queue: rows in a batch come in order, so
  // each run of consecutive sequence numbers goes with one statement (no other
  // row can lie inside such a run). True when every removal was committed.
  bool Remove(const std::vector<Row>& rows) {
    std::lock_guard lock(*dbMutex_);
    engine::PreparedStatements::Lease st = statements_.Use(db_, "DELETE FROM events WHERE seq BETWEEN ?1 AND ?2");
    if (!st) return false;
    bool several = false;
    for (std::size_t i = 1; i < rows.size() && !several; ++i) several = rows[i].seq != rows[i - 1].seq + 1;
    // One statement is a transaction of its own; several go in one.
    const bool transaction = several && Run(statements_, db_, "BEGIN");
    bool ok = !several || transaction;
    for (std::size_t first = 0; first < rows.size() && ok;) {
      std::size_t end = first + 1;
      while (end < rows.size() && rows[end].seq == rows[end - 1].seq + 1) ++end;
      sqlite3_bind_int64(st.get(), 1, rows[first].seq);
      sqlite3_bind_int64(st.get(), 2, rows[end - 1].seq);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
      sqlite3_reset(st.get());
      first = end;
    }
    if (transaction) {
      if (ok) ok = Run(statements_, db_, "COMMIT");
      if (!ok && !sqlite3_get_autocommit(db_)) Run(statements_, db_, "ROLLBACK");
    }
    return ok;
  }

  // The service file at `path`, kept open for appending; -1 when it cannot be opened. A file
  // removed or replaced since it was opened (cleared or moved away by hand) is opened again
  // at its path, so the lines go where a reader looks for them.
  int File(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) {
      struct stat held {
      }, named{};
      if (::fstat(it->second, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev)
        return it->second;
      CloseFile(path);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) files_.emplace(path, fd);
    return fd;
  }
  // Closes a file whose write failed (synced: the lines before the failure stay); the next batch opens it again.
  void CloseFile(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) {
      ::fsync(it->second);
      ::close(it->second);
      files_.erase(it);
    }
  }

  // Ids already in the service files: only events of the last batch before a kill can be among them.
  void LoadDeliveredIds() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
      if (entry.path().extension() != ".ndjson") continue;
      std::ifstream in(entry.path());
      std::string line;
      auto& seen = delivered_[entry.path().stem().string()];
      while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("id") && j["id"].is_string()) seen.insert(j["id"].get<std::string>());
      }
    }
  }

  sqlite3* db_;
  std::mutex* dbMutex_;
  engine::PreparedStatements statements_;  // of db_, used under *dbMutex_
  AnalyticsOptions options_;
  std::string folder_;
  std::int64_t ownFrom_;
  // Ids in the service files whose events may still be queued: those an
  // earlier run left (read at the start) and those of this run's deliveries
  // that could not be taken out of the queue.
  std::map<std::string, std::set<std::string>> delivered_;
  std::vector<std::pair<std::string, std::string>> written_;  // (service, id) of the lines the batch wrote
  std::set<std::string> unsynced_;                            // service files written since the last sync
  std::map<std::string, int> files_;                          // service files open for appending, by path
  float backoff_ = 0;
};

}  // namespace

AnalyticsQueue& AnalyticsQueue::Get() { return engine::Services::Current().Get<AnalyticsQueue>(); }

// Tells the queue when a frame of its engine starts and ends; owned by the engine.
class AnalyticsQueue::FrameHook : public engine::Subsystem {
 public:
  FrameHook(AnalyticsQueue& queue, engine::Engine& engine) : queue_(&queue), engine_(&engine) {}
  ~FrameHook() override {
    if (queue_) queue_->HookGone();
  }
  void BeginFrame() override {
    if (queue_) queue_->FrameStarted();
  }
  void EndFrame() override {
    endedFrame_ = engine_->frameCount();
    if (queue_) queue_->FrameEnded();
  }
  // A frame of the engine runs and this hook's end of it is still to come: what
  // the main-thread queue or a scene switch tracks before the subsystems' frame
  // start waits for it too; what a later subsystem tracks after it does not.
  bool FrameOpen() const { return engine_->frameRunning() && engine_->frameCount() != endedFrame_; }
  AnalyticsQueue* queue_;
  engine::Engine* engine_;
  std::uint64_t endedFrame_ = 0;
};

bool AnalyticsQueue::InFrame() const { return inFrame_ || (hook_ && hook_->FrameOpen()); }

AnalyticsQueue::~AnalyticsQueue() {
  if (hook_) hook_->queue_ = nullptr;
  Close();
}

void AnalyticsQueue::RequestFrameHook() {
  if (hook_ || hookRequested_) return;
  hookRequested_ = true;
  // Added from the main-thread queue, which the engine drains outside its loops over subsystems.
  queue_->Post([this] { AttachFrameHook(); });
}

void AnalyticsQueue::AttachFrameHook() {
  hookRequested_ = false;
  engine::Engine* e = engine::Engine::TryGet();
  if (hook_ || !e || e->services().Find<AnalyticsQueue>() != this) return;
  auto hook = std::make_unique<FrameHook>(*this, *e);
  hook_ = hook.get();
  e->AdoptSubsystem(std::move(hook));
}

void AnalyticsQueue::FrameEnded() {
  inFrame_ = false;
  Commit();
}

void AnalyticsQueue::HookGone() {
  hook_ = nullptr;
  inFrame_ = false;
  Commit();
}

void AnalyticsQueue::Configure(AnalyticsOptions options) {
  Close();
  options_ = std::move(options);
  openFailed_ = false;
}

void AnalyticsQueue::Reset() {
  Close();
  options_ = {};
  openFailed_ = false;
  warned_.clear();
}

bool AnalyticsQueue::Open() {
  if (db_) return true;
  if (openFailed_) return false;
  std::string dir = options_.dataDir;
  if (dir.empty())
    if (engine::Engine* e = engine::Engine::TryGet()) {
      const std::string& settings = e->settingsDatabase().path();
      if (!settings.empty() && settings != ":memory:") {
        dir = fs::path(settings).parent_path().string();
        if (dir.empty()) dir = ".";  // a settings file named without a folder lives in the working folder
      }
    }
  openFailed_ = true;  // until the open below succeeds
  if (dir.empty()) {
    engine::Log::Info("analytics: no data folder; events are not kept in this run");
    return false;
  }
  const fs::path folder = fs::path(dir) / "analytics";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string path = (folder / "queue.db").string();
  int rc = OpenDatabase(path, db_);
  if (db_ && IsDamage(rc)) {
    // An unreadable queue is moved aside so the game's events are kept again from now on.
    engine::Log::Error("analytics: the event queue " + path + " is unreadable (" + sqlite3_errmsg(db_) +
                       "); moved aside to queue.db.corrupt");
    sqlite3_close(db_);
    fs::rename(path, path + ".corrupt", ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    rc = OpenDatabase(path, db_);
  }
  // Anything else (another run holds the file, no permission, a full disk) leaves the file as it is.
  if (rc != SQLITE_OK) {
    engine::Log::Error("analytics: cannot open the event queue " + path +
                       (db_ ? std::string(": ") + sqlite3_errmsg(db_) : ""));
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key='install'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    installId_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (installId_.empty()) {
    installId_ = RandomHex(8);
    std::string sql = "INSERT OR REPLACE INTO meta (key, value) VALUES ('install', '" + installId_ + "')";
    Exec(db_, sql.c_str());
  }
  // Sequence numbers continue from the last one ever used (AUTOINCREMENT keeps it after deletes).
  lastSeq_ = 0;
  if (sqlite3_prepare_v2(db_, "SELECT seq FROM sqlite_sequence WHERE name='events'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    lastSeq_ = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  // Events held back in an earlier run (a buffer never sent) go out now.
  Exec(db_, "UPDATE events SET ready=1 WHERE ready=0");
  openFailed_ = false;
  folder_ = folder.string();
  RequestFrameHook();

  stop_ = false;
  work_ = true;
  worker_ = std::thread([this, o = options_, f = folder_, own = lastSeq_] { Worker(o, f, own); });
  return true;
}

void AnalyticsQueue::Close() {
  Commit();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  statements_.Clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  folder_.clear();
  installId_.clear();
  tracked_.clear();
  releases_.clear();
  heldWritten_.clear();
}

void AnalyticsQueue::Notify() {
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    work_ = true;
    idle = idle_;
  }
  // A worker waiting for its next round or a retry looks at work_ when its timer ends.
  if (idle) wake_.notify_all();
}

std::string AnalyticsQueue::Enqueue(std::string_view service, std::string_view name, const nlohmann::json& params,
                                    bool ready) {
  for (AnalyticsRule rule : AnalyticsLimits::Check(name, params)) {
    std::string key = std::string(service) + "/" + std::string(name) + "/" + std::to_string(int(rule));
    if (warned_.insert(key).second)
      engine::Log::Warning("analytics: " + std::string(service) + " event \"" + std::string(name) +
                           "\" breaks a rule (" + AnalyticsLimits::Describe(rule) + "); it is sent as it is");
  }
  if (!Open()) return {};
  const std::int64_t seq = ++lastSeq_;
  std::string id = installId_ + "-" + std::to_string(seq);
  // Texts that are not valid UTF-8 are kept with replacement characters rather than refused.
  std::string paramsText =
      params.is_null() ? std::string("{}") : params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  tracked_.push_back({seq, id, std::string(service), UtcNow(), std::string(name), std::move(paramsText), ready});
  if (InFrame()) return id;
  // Written at once: an event that could not be written is not acknowledged.
  const std::vector<std::int64_t> dropped = Write();
  return std::find(dropped.begin(), dropped.end(), seq) == dropped.end() ? id : std::string();
}

void AnalyticsQueue::Release(std::string_view service) {
  if (!Open()) return;
  for (Tracked& t : tracked_)
    if (t.service == service) t.ready = true;
  if (auto it = heldWritten_.find(service); it != heldWritten_.end()) {
    releases_.insert(*it);
    heldWritten_.erase(it);
  }
  // The worker hears of it once the release is written.
  if (!InFrame()) Commit();
}

void AnalyticsQueue::Commit() { Write(); }

std::vector<std::int64_t> AnalyticsQueue::Write() {
  std::vector<std::int64_t> dropped;
  if (!db_ || (tracked_.empty() && releases_.empty())) return dropped;
  // The events go out of tracked_ into a kept buffer, so neither list gives up its
  // memory: a frame that tracks events asks for none.
  std::vector<Tracked>& tracked = writing_;
  tracked.swap(tracked_);
  std::set<std::string, std::less<>> releases = std::move(releases_);
  releases_.clear();
  bool lost = false;  // a failure ended the transaction and took back what it held
  {
    std::lock_guard lock(dbMutex_);
    // One transaction: the releases first (they concern events written earlier), then the new events in order.
    const bool transaction = Run(statements_, db_, "BEGIN");
    for (const std::string& service : releases)
      if (engine::PreparedStatements::Lease st =
              statements_.Use(db_, "UPDATE events SET ready=1 WHERE ready=0 AND service=?1")) {
        sqlite3_bind_text(st.get(), 1, service.data(), int(service.size()), SQLITE_STATIC);
        if (sqlite3_step(st.get()) != SQLITE_DONE && transaction && sqlite3_get_autocommit(db_)) lost = true;
      }
    // Binds the event `t` as row `row` of a statement.
    auto bind = [](sqlite3_stmt* st, int row, const Tracked& t) {
      const int p = row * 7;
      sqlite3_bind_int64(st, p + 1, t.seq);
      sqlite3_bind_text(st, p + 2, t.id.data(), int(t.id.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, p + 3, t.service.data(), int(t.service.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, p + 4, t.time.data(), int(t.time.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, p + 5, t.name.data(), int(t.name.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, p + 6, t.params.data(), int(t.params.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, p + 7, t.ready ? 1 : 0);
    };
    for (Tracked& t : tracked) t.stored = false;
    for (std::size_t first = 0; first < tracked.size() && !lost;) {
      const std::size_t count = std::min(kRowsPerInsert, tracked.size() - first);
      bool together = false;
      if (count > 1) {
        // Several events in one statement; when one of them is refused the
        // statement takes none, and they are written one by one below.
        if (engine::PreparedStatements::Lease many = statements_.Use(db_, InsertText(count))) {
          for (std::size_t k = 0; k < count; ++k) bind(many.get(), int(k), tracked[first + k]);
          together = sqlite3_step(many.get()) == SQLITE_DONE;
          if (!together && transaction && sqlite3_get_autocommit(db_)) lost = true;
        }
      }
      if (together) {
        for (std::size_t k = 0; k < count; ++k) tracked[first + k].stored = true;
      } else if (!lost) {
        engine::PreparedStatements::Lease one = statements_.Use(db_, InsertText(1));
        sqlite3_stmt* st = one.get();
        for (std::size_t k = first; k < first + count && !lost; ++k) {
          Tracked& t = tracked[k];
          bool ok = st != nullptr;
          if (ok) {
            bind(st, 0, t);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
          }
          if (ok) t.stored = true;
          else if (transaction && sqlite3_get_autocommit(db_)) lost = true;
          else engine::Log::Error("analytics: cannot queue a " + t.service + " event: " + sqlite3_errmsg(db_));
        }
      }
      first += count;
    }
    if (!lost && transaction && !Run(statements_, db_, "COMMIT")) {
      lost = true;
      Run(statements_, db_, "ROLLBACK");
    }
    if (lost)
      engine::Log::Error("analytics: cannot queue " + std::to_string(tracked.size()) +
                         " event(s): " + sqlite3_errmsg(db_));
  }
  if (lost) {
    // The releases did not happen: their services still have held events in the database.
    heldWritten_.insert(releases.begin(), releases.end());
    releases.clear();
  }
  bool anyWritten = false;
  for (const Tracked& t : tracked) {
    if (t.stored && !lost) {
      anyWritten = true;
      if (!t.ready) heldWritten_.insert(t.service);
    } else {
      dropped.push_back(t.seq);
    }
  }
  tracked.clear();
  if (anyWritten || !releases.empty()) Notify();
  return dropped;
}

std::size_t AnalyticsQueue::Pending() {
  if (!Open()) return 0;
  Commit();
  std::size_t n = 0;
  std::lock_guard lock(dbMutex_);
  if (engine::PreparedStatements::Lease st = statements_.Use(db_, "SELECT count(*) FROM events");
      st && sqlite3_step(st.get()) == SQLITE_ROW)
    n = std::size_t(sqlite3_column_int64(st.get(), 0));
  return n;
}

bool AnalyticsQueue::Flush(float timeoutSeconds) {
  if (!Open()) return true;
  Commit();
  auto releasable = [this] {
    std::int64_t n = 0;
    std::lock_guard lock(dbMutex_);
    if (engine::PreparedStatements::Lease st = statements_.Use(db_, "SELECT count(*) FROM events WHERE ready=1");
        st && sqlite3_step(st.get()) == SQLITE_ROW)
      n = sqlite3_column_int64(st.get(), 0);
    return n;
  };
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(timeoutSeconds));
  auto request = [this] {
    {
      std::lock_guard lock(mutex_);
      work_ = true;
      flush_ = true;
    }
    wake_.notify_all();
  };
  request();
  auto lastRequest = std::chrono::steady_clock::now();
  std::uint64_t seen = 0;
  {
    std::lock_guard lock(mutex_);
    seen = attempts_;
  }
  while (releasable() > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Ask again now and then: an attempt that failed during the flush waits for its back-off otherwise.
    if (now - lastRequest > std::chrono::milliseconds(200)) {
      request();
      lastRequest = now;
    }
    // Sleeps until the worker finishes a round of delivery (or it is time to ask again).
    std::unique_lock lock(mutex_);
    progress_.wait_until(lock, std::min(deadline, lastRequest + std::chrono::milliseconds(201)),
                         [&] { return attempts_ != seen; });
    seen = attempts_;
  }
  return true;
}

void AnalyticsQueue::Worker(const AnalyticsOptions& options, const std::string& folder, std::int64_t ownFrom) {
  Delivery delivery(db_, dbMutex_, options, folder, ownFrom);
  const std::string target = options.url.empty() ? folder : options.url;
  bool outage = false;
  bool syncWanted = false;  // a flush asked; the files are synced once the queue is empty
  auto retryAt = std::chrono::steady_clock::now();
  // Rounds of delivery are at least this far apart, so the events of many frames go out together.
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<float>(std::max(options.batchIntervalSeconds, 0.0f)));
  auto nextRound = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const auto now = std::chrono::steady_clock::now();
    // While the target is down, new events wait for the back-off; a flush waits for nothing.
    const auto wakeAt = outage ? retryAt : nextRound;
    const bool due = flush_ || (outage ? now >= retryAt : work_ && now >= nextRound);
    if (!due) {
      if (outage || work_) {
        wake_.wait_until(lock, wakeAt);
      } else {
        idle_ = true;
        wake_.wait(lock);
        idle_ = false;
      }
      continue;
    }
    work_ = false;
    syncWanted = syncWanted || flush_;
    flush_ = false;
    lock.unlock();
    std::vector<Row> rows = delivery.NextBatch();
    std::string failure;
    const bool failed = !rows.empty() && !delivery.Deliver(rows, failure);
    // A batch shorter than the limit held every event that was ready.
    const bool drained = !failed && rows.size() < options.batchSize;
    if (drained && syncWanted) {
      delivery.SyncFiles();
      syncWanted = false;
    }
    lock.lock();
    ++attempts_;
    progress_.notify_all();
    nextRound = std::chrono::steady_clock::now() + interval;
    if (rows.empty()) {
      outage = false;
    } else if (failed) {
      const float wait = delivery.NextBackoff();
      if (!outage)
        PostLog(*queue_, engine::LogLevel::Warning,
                engine::Concat({"analytics: delivery to ", target, " failed (", failure,
                                "); the events stay queued and delivery is retried with back-off"}));
      outage = true;
      retryAt = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(wait));
    } else {
      if (outage) PostLog(*queue_, engine::LogLevel::Info, "analytics: delivery to " + target + " resumed");
      outage = false;
      delivery.ResetBackoff();
      // A full batch: the queue may hold more, sent at once. Events written later are notified.
      if (!drained) {
        work_ = true;
        nextRound = std::chrono::steady_clock::now();
      }
    }
  }
  lock.unlock();
  delivery.SyncFiles();
}

}  // namespace sdk
