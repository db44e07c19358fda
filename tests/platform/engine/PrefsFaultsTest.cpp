// The stored-settings file under faults: damaged files are salvaged and kept,
// files that cannot be used for other reasons are left alone while the game
// plays on without saving, and each fault is logged once as it happened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;
using Outcome = engine::SettingsDatabase::Outcome;

namespace {

constexpr int kRows = 400;  // enough rows of 200 bytes to fill a few dozen pages
constexpr uid_t kNobody = 65534;

std::string Key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "k%04d", i);
  return buf;
}
std::string ValueOf(int i) { return std::string(200, char('a' + i % 26)) + std::to_string(i); }

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A healthy store: "LevelNo" = 7 and kRows rows k0000.. in insertion order.
void WriteStore(const std::string& path) {
  {
    engine::SettingsDatabase db(path);
    engine::Prefs p(std::shared_ptr<engine::SettingsDatabase>(&db, [](auto*) {}), "settings");
    p.SetInt("LevelNo", 7);
  }
  // The rows go in through a connection of the test's own, in one transaction
  // (one durable write each through the store would take a second or more).
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRows; ++i) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO settings (key, value) VALUES (?1, ?2)", -1, &st, nullptr);
    const std::string key = Key(i), value = ValueOf(i);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  EXPECT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

// What opening the store found, as seen by a process of its own.
struct Report {
  int outcome = -1;
  int kept = -1;
  std::string aside;
  int levelAtOpen = -1;
  int levelAfterWrite = -1;
  std::vector<std::string> errors;  // error lines logged while opening, writing and reading
  std::string Errors() const {
    std::string all;
    for (auto& e : errors) all += e + "\n";
    return all;
  }
};

// Opens the store at `path` in a child process (as an unprivileged user when
// `unprivileged`), writes "LevelNo" twice and reads it back.
Report OpenInChild(const std::string& path, bool unprivileged) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (unprivileged && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    engine::Log::ClearLines();
    std::ostringstream out;
    {
      auto db = std::make_shared<engine::SettingsDatabase>(path);
      engine::Prefs p(db, "settings");
      int level = p.GetInt("LevelNo", -1);
      p.SetInt("LevelNo", 98);
      p.SetInt("LevelNo", 99);
      out << int(db->outcome()) << "\n"
          << db->valuesKept() << "\n"
          << db->movedAsideTo() << "\n"
          << level << "\n"
          << p.GetInt("LevelNo", -1) << "\n";
    }
    for (auto& l : engine::Log::Lines())
      if (l.level == engine::LogLevel::Error) out << l.text << "\n";
    std::string text = out.str();
    ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == ssize_t(text.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Report r;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line), r.outcome = std::stoi(line);
  std::getline(in, line), r.kept = std::stoi(line);
  std::getline(in, r.aside);
  std::getline(in, line), r.levelAtOpen = std::stoi(line);
  std::getline(in, line), r.levelAfterWrite = std::stoi(line);
  while (std::getline(in, line)) r.errors.push_back(line);
  return r;
}

// Holds an exclusive lock on a store from another process until destroyed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      sqlite3* db = nullptr;
      char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
                    ? 1
                    : 0;
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      char c;
      while (::read(release_[0], &c, 1) > 0) {}
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char ok = 0;
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

struct FaultCase {
  const char* name;
  // Prepares the fault under `dir` (the store is dir/settings.db); returns an
  // empty text when ready, or why the case cannot run on this machine.
  std::function<std::string(class PrefsFaultTest&)> setup;
  bool unprivileged;  // open the store as another user (permission bits do not stop root)
  Outcome outcome;
  const char* phrase;  // what the one log line says happened
  std::string aside;   // name the damaged file is moved to ("" = not moved)
  bool readsProgress;  // "LevelNo" = 7 is read from the file at open
};

// Names the case in test listings.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PrefsFaultTest : public ::testing::TestWithParam<FaultCase> {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rg-prefs-faults-" + std::to_string(::getpid()) + "-" + GetParam().name);
    Cleanup();
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms(0755));
  }
  void TearDown() override {
    holder_.reset();
    Cleanup();
  }
  fs::path Dir() const { return dir_; }
  std::string Path() const { return (dir_ / "settings.db").string(); }
  bool root() const { return ::geteuid() == 0; }

  // Mounts a small memory file system on the store's folder; false when this
  // machine does not allow it.
  bool MountSmallDisk(const char* size) {
    std::string options = std::string("size=") + size;
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_ = true;
    return true;
  }
  bool RemountReadOnly() { return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  // Fills the file system of the store's folder to the last byte.
  void FillDisk() {
    int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
  }
  void HoldLock() { holder_ = std::make_unique<LockHolder>(Path()); }
  bool LockHeld() const { return holder_ && holder_->locked(); }

 private:
  void Cleanup() {
    std::error_code ec;
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    mounted_ = false;
    if (fs::exists(dir_, ec)) {
      fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
      for (auto& e : fs::recursive_directory_iterator(dir_, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  bool mounted_ = false;
  std::unique_ptr<LockHolder> holder_;
};

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = char(rng());
  return bytes;
}

// Permission rows: as root the store is opened by an unprivileged user (root
// ignores permission bits); otherwise the bits are set and the test user opens it.
std::string Chmod(PrefsFaultTest& t, const fs::path& p, fs::perms perms) {
  fs::permissions(p, perms);
  if (!t.root() && ::access(p.c_str(), R_OK) == 0 && (perms & fs::perms::owner_read) == fs::perms::none)
    return "permission bits do not apply to this user";
  return "";
}

const std::vector<FaultCase> kFaultCases = {
    {"NotADatabase",
     [](PrefsFaultTest& t) {
       WriteFile(t.Path(), "this is not a database, just text where the settings go" + std::string(4096, 'x'));
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt", false},
    {"RandomBytes",
     [](PrefsFaultTest& t) {
       WriteFile(t.Path(), RandomBytes(12288, 7));
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt", false},
    {"EmptyHeaderOfADatabase",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       std::string bytes = ReadFile(t.Path());
       std::fill(bytes.begin(), bytes.begin() + 100, '\0');
       WriteFile(t.Path(), bytes);
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt", false},
    {"TruncatedKeepsTheRowsBeforeTheCut",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       fs::resize_file(t.Path(), fs::file_size(t.Path()) / 2 / 4096 * 4096);
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt", true},
    {"PageOverwrittenKeepsRowsOnBothSides",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       std::string bytes = ReadFile(t.Path());
       std::size_t pages = bytes.size() / 4096;
       for (std::size_t page : {pages / 2, pages / 2 + 1})
         std::fill(bytes.begin() + long(page * 4096), bytes.begin() + long(page * 4096 + 4096), '\xA5');
       WriteFile(t.Path(), bytes);
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt", true},
    {"SecondRecoveryKeepsTheFirstCopy",
     [](PrefsFaultTest& t) {
       WriteFile(t.Dir() / "settings.db.corrupt", "the copy kept by an earlier recovery");
       WriteFile(t.Dir() / "settings.db.corrupt.1", "and the one after it");
       WriteFile(t.Path(), RandomBytes(8192, 11));
       return std::string();
     },
     false, Outcome::Recovered, "is damaged", "settings.db.corrupt.2", false},
    {"DamagedInAFolderThatCannotBeWritten",
     [](PrefsFaultTest& t) {
       WriteFile(t.Path(), RandomBytes(8192, 13));
       return t.root() ? std::string() : Chmod(t, t.Dir(), fs::perms(0555));
     },
     true, Outcome::NotSaving, "cannot be moved aside", "", false},
    {"FileThatCannotBeWritten",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       return t.root() ? std::string() : Chmod(t, t.Path(), fs::perms(0444));
     },
     true, Outcome::NotSaving, "cannot be written", "", true},
    {"FileThatCannotBeRead",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       return Chmod(t, t.Path(), fs::perms::none);
     },
     true, Outcome::NotSaving, "cannot be opened (Permission denied)", "", false},
    {"LockedByAnotherProgram",
     [](PrefsFaultTest& t) {
       WriteStore(t.Path());
       t.HoldLock();
       return t.LockHeld() ? std::string() : std::string("the lock could not be taken");
     },
     false, Outcome::NotSaving, "locked by another program", "", false},
    {"NoFileAndAFolderThatCannotBeWritten",
     [](PrefsFaultTest& t) { return t.root() ? std::string() : Chmod(t, t.Dir(), fs::perms(0555)); }, true,
     Outcome::NotSaving, "cannot be created (Permission denied)", "", false},
    {"FolderInItsPlace",
     [](PrefsFaultTest& t) {
       fs::create_directories(fs::path(t.Path()) / "inside");
       return std::string();
     },
     false, Outcome::NotSaving, "a folder is in its place", "", false},
    {"FullDisk",
     [](PrefsFaultTest& t) {
       if (!t.MountSmallDisk("1m")) return std::string("mounting a small memory file system is not allowed here");
       WriteStore(t.Path());
       t.FillDisk();
       return std::string();
     },
     false, Outcome::NotSaving, "the disk is full", "", true},
    {"ReadOnlyFileSystem",
     [](PrefsFaultTest& t) {
       if (!t.MountSmallDisk("1m")) return std::string("mounting a small memory file system is not allowed here");
       WriteStore(t.Path());
       if (!t.RemountReadOnly()) return std::string("remounting read-only is not allowed here");
       return std::string();
     },
     false, Outcome::NotSaving, "Read-only file system", "", true},
};

}  // namespace

TEST_P(PrefsFaultTest, EachFaultIsHandledAndLoggedOnceAsItHappened) {
  const FaultCase& c = GetParam();
  if (std::string why = c.setup(*this); !why.empty()) GTEST_SKIP() << why;
  const std::string before = fs::is_regular_file(Path()) ? ReadFile(Path()) : std::string();

  Report r = OpenInChild(Path(), c.unprivileged && root());
  ASSERT_NE(r.outcome, -1) << "the child that opened the store failed";
  EXPECT_EQ(r.outcome, int(c.outcome));
  ASSERT_EQ(r.errors.size(), 1u) << "one line says what happened, nothing more:\n" << r.Errors();
  EXPECT_NE(r.errors[0].find(c.phrase), std::string::npos) << r.errors[0];
  EXPECT_EQ(r.levelAtOpen, c.readsProgress ? 7 : -1) << "progress read from the file";
  EXPECT_EQ(r.levelAfterWrite, 99) << "the game plays on with what it writes";

  if (c.outcome == Outcome::NotSaving) {
    // The file is left exactly as it was.
    if (fs::is_regular_file(Path())) {
      std::error_code ec;  // root reads it anyway; a read-only mount refuses the change
      fs::permissions(Path(), fs::perms::owner_read, fs::perm_options::add, ec);
      EXPECT_TRUE(ReadFile(Path()) == before) << "the file was changed";
    }
    EXPECT_TRUE(r.aside.empty());
    EXPECT_FALSE(fs::exists(Path() + ".corrupt"));
    return;
  }

  // Damaged: the file is kept byte for byte under a free name, and the new
  // store holds exactly the values that could be read, each one intact.
  EXPECT_EQ(r.aside, (Dir() / c.aside).string());
  EXPECT_TRUE(ReadFile(Dir() / c.aside) == before) << "the damaged copy is not the original";
  EXPECT_NE(r.errors[0].find("moved aside to \"" + (Dir() / c.aside).string() + "\""), std::string::npos)
      << r.errors[0];
  if (c.aside == "settings.db.corrupt.2") {
    EXPECT_EQ(ReadFile(Dir() / "settings.db.corrupt"), "the copy kept by an earlier recovery");
    EXPECT_EQ(ReadFile(Dir() / "settings.db.corrupt.1"), "and the one after it");
  }
  engine::SettingsDatabase store(Path());
  EXPECT_EQ(store.outcome(), Outcome::Opened);
  engine::Prefs p(std::shared_ptr<engine::SettingsDatabase>(&store, [](auto*) {}), "settings");
  EXPECT_EQ(p.GetInt("LevelNo", -1), 99);
  int kept = 0;
  for (int i = 0; i < kRows; ++i)
    if (p.HasKey(Key(i))) {
      ++kept;
      EXPECT_EQ(p.GetString(Key(i)), ValueOf(i)) << Key(i);
    }
  if (!c.readsProgress) {
    EXPECT_EQ(r.kept, 0);
    return;
  }
  EXPECT_EQ(r.kept, kept + 1) << "LevelNo and the rows";
  EXPECT_TRUE(p.HasKey(Key(0))) << "the rows before the damage are kept";
  EXPECT_LT(kept, kRows) << "the fault did not reach the rows";
  if (std::string(c.name) == "PageOverwrittenKeepsRowsOnBothSides") {
    EXPECT_TRUE(p.HasKey(Key(kRows - 1))) << "the rows after the damaged pages are kept too";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, PrefsFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The disk fills up during play: the first failed write is logged, the rest
// are not until a write succeeds again; reads go on working throughout.
TEST(PrefsDiskFullTest, WritesThatFailDuringPlayAreLoggedOnce) {
  fs::path dir = fs::temp_directory_path() / ("rg-prefs-full-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "mounting a small memory file system is not allowed here";
  }
  engine::Log::ClearLines();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  {
    auto db = std::make_shared<engine::SettingsDatabase>((dir / "settings.db").string());
    engine::Prefs p(db, "settings");
    p.SetInt("LevelNo", 7);
    std::string filler = (dir / "filler").string();
    {
      int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
      std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {}
      ::close(fd);
    }
    const std::string big(20000, 'x');  // needs new pages
    for (int i = 0; i < 5; ++i) p.SetString("Big" + std::to_string(i), big);
    EXPECT_EQ(engine::Log::Count("cannot write \"Big0\""), 1);
    EXPECT_EQ(engine::Log::Count("cannot write"), 1) << "later failures are not logged";
    EXPECT_NE(engine::Log::Lines().back().text.find("the disk is full"), std::string::npos)
        << engine::Log::Lines().back().text;
    EXPECT_EQ(p.GetInt("LevelNo"), 7);
    EXPECT_FALSE(p.HasKey("Big4"));

    fs::remove(filler);
    p.SetString("Big5", big);
    EXPECT_EQ(p.GetString("Big5"), big);
    EXPECT_TRUE(engine::Log::Contains("work again"));
  }
  ::umount2(dir.c_str(), MNT_DETACH);
  fs::remove_all(dir);
}
