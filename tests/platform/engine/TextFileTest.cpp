// Bounded reads of text files: content read whole up to the limit, over it refused,
// for files whose size is known ahead and for devices read until the limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/TextFile.h"

namespace {

namespace fs = std::filesystem;

// A limit larger than one read piece, so the reads cross piece boundaries.
constexpr std::size_t kLimit = 40000;

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
  return s;
}

}  // namespace

TEST(TextFileTest, ReadsUpToTheLimitAndRefusesWhatIsLarger) {
  const fs::path dir = fs::path(testing::TempDir()) / "textfile";
  fs::create_directories(dir);
  struct Case {
    const char* name;
    std::size_t bytes;
    std::string error;  // empty: read whole
  } cases[] = {
      {"empty", 0, ""},
      {"exactly the limit", kLimit, ""},
      {"one byte over", kLimit + 1,
       "script " + (dir / "one byte over").string() + " is larger than 40000 bytes (40001 bytes)"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / c.name;
    const std::string content = Pattern(c.bytes);
    std::ofstream(path, std::ios::binary) << content;
    std::string text = "left over";
    EXPECT_EQ(engine::TextFile::Read(path.string(), kLimit, "script", text), c.error) << c.name;
    EXPECT_EQ(text, c.error.empty() ? content : std::string()) << c.name;
  }
}

TEST(TextFileTest, AnEndlessDeviceStopsOneBytePastTheLimit) {
  std::string text;
  EXPECT_EQ(engine::TextFile::Read("/dev/zero", kLimit, "script", text), "script /dev/zero is larger than 40000 bytes");
  EXPECT_TRUE(text.empty());
}
