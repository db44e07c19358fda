// The log file is rotated at a size, keeping a bounded number of old files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, and the newline ending the last line adds no
// empty entry.
std::vector<std::string> LinesOf(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  return lines;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folders; a
    // leftover folder under a reused id is removed first.
    dir_ = fs::temp_directory_path() / ("rg-log-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
  }
  void TearDown() override {
    engine::Log::SetFile("");
    // These settings belong to the process, not the fixture, so they would carry over into later
    // tests.
    engine::Log::SetFileRotation(engine::Log::kRotateBytes, engine::Log::kKeptFiles);
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    fs::remove_all(dir_);
  }
  std::string File() const { return (dir_ / "game.log").string(); }
  fs::path dir_;
};

}  // namespace

TEST_F(LogFileTest, RotatesAtTheSizeAndKeepsTheNewestLinesInOrder) {
  constexpr std::size_t kLimit = 1000;
  engine::Log::SetFileRotation(kLimit, 2);
  engine::Log::SetFile(File());
  // The lines total 10 * 14 + 90 * 15 + 100 * 16 = 3090 bytes, more than three files of 1000 can
  // hold, so the oldest must be dropped.
  const int kLines = 200;  // "[info] line 123" is 16 bytes: about three files' worth and more
  for (int i = 0; i < kLines; ++i) engine::Log::Info("line " + std::to_string(i));
  engine::Log::SetFile("");

  EXPECT_FALSE(fs::exists(File() + ".3")) << "only two old files are kept";
  std::vector<std::string> kept;
  // Highest suffix first, so the joined lines run from oldest to newest.
  for (const std::string& name : {File() + ".2", File() + ".1", File()}) {
    ASSERT_TRUE(fs::exists(name)) << name;
    EXPECT_LE(fs::file_size(name), kLimit) << name;
    for (auto& l : LinesOf(name)) kept.push_back(l);
  }
  // The kept files hold an unbroken run of the newest lines, oldest first.
  ASSERT_GT(kept.size(), 100u);
  ASSERT_LT(kept.size(), std::size_t(kLines));
  int first = kLines - int(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], "[info] line " + std::to_string(first + int(i)));
}

TEST_F(LogFileTest, AnOversizedFileFromAnEarlierRunIsRotatedOnTheFirstLine) {
  {
    std::ofstream f(File());
    f << std::string(5000, 'x') << "\n";
  }
  engine::Log::SetFileRotation(1000, 1);
  engine::Log::SetFile(File());
  engine::Log::Info("first of this run");
  engine::Log::SetFile("");
  EXPECT_EQ(LinesOf(File()), std::vector<std::string>{"[info] first of this run"});
  // 5000 characters and the newline: the old file is moved whole, not cut to the limit.
  EXPECT_EQ(fs::file_size(File() + ".1"), 5001u);
}
