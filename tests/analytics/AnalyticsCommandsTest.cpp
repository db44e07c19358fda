// The program's analytics and consent flags: what they accept and what they set.
#include <gtest/gtest.h>

#include "app/AnalyticsCommands.h"
#include "platform/sdk/AnalyticsQueue.h"
#include "platform/sdk/ConsentService.h"

namespace {

// Finds a flag by name in AnalyticsCommands::Flags(), applies a text to it and checks what changed
// in sdk::ConsentInformation and sdk::AnalyticsQueue. An empty answer from apply means the value
// was accepted; other text is the error. Both services keep their options from one call to the
// next, so they are reset before each case and again at the end.
std::string Apply(const std::string& flag, const std::string& value) {
  for (const SettingsFlag& f : AnalyticsCommands::Flags())
    if (f.name == flag) return f.apply(value);
  return "no such flag";
}

TEST(AnalyticsCommandsTest, FlagsAcceptTheirFormsAndRefuseOthers) {
  struct Case {
    const char* flag;
    const char* value;
    bool ok;
    std::string answer;  // the purpose string in force afterwards, for --consent
  };
  // A purpose string may be short, as "110" is, but must consist of digits the flag knows: the
  // letter in "11a0" has it refused.
  const std::vector<Case> cases = {
      {"consent", "accept", true, sdk::ConsentInformation::kAcceptAll},
      {"consent", "reject", true, sdk::ConsentInformation::kRejectAll},
      {"consent", "1100000000", true, "1100000000"},
      {"consent", "110", true, "110"},
      {"consent", "11a0", false, ""},
      {"consent", "", false, ""},
      {"consent", "1111111111111111111111111", false, ""},  // 25 purposes: more than a string holds
      {"consent-region", "eea", true, ""},
      {"consent-region", "mars", false, ""},
      {"analytics-url", "http://127.0.0.1:9000/", true, ""},
      {"analytics-url", "file:///etc/passwd", false, ""},
  };
  for (const auto& c : cases) {
    sdk::ConsentInformation::Reset();
    sdk::AnalyticsQueue::Get().Reset();
    const std::string error = Apply(c.flag, c.value);
    EXPECT_EQ(error.empty(), c.ok) << "--" << c.flag << " " << c.value << ": " << error;
    // Only an accepted --consent sets an answer worth reading. In the other rows the empty text is
    // a filler and is not compared.
    if (std::string(c.flag) == "consent" && c.ok) {
      EXPECT_EQ(sdk::ConsentInformation::options().answer, c.answer);
    }
  }
  sdk::ConsentInformation::Reset();
  // No reset from here until the end, so that the flags act on top of each other: --reset-consent
  // must leave the region chosen here in force.
  ASSERT_TRUE(Apply("consent-region", "other").empty());
  EXPECT_EQ(sdk::ConsentInformation::options().geography, sdk::DebugGeography::NotEEA);
  ASSERT_TRUE(Apply("reset-consent", "").empty());
  EXPECT_TRUE(sdk::ConsentInformation::options().resetStored);
  EXPECT_EQ(sdk::ConsentInformation::options().geography, sdk::DebugGeography::NotEEA) << "flags add up";
  ASSERT_TRUE(Apply("analytics-url", "http://127.0.0.1:9000/").empty());
  EXPECT_EQ(sdk::AnalyticsQueue::Get().options().url, "http://127.0.0.1:9000/");
  // Leaves the shared options clean for tests that run later in the same process.
  sdk::ConsentInformation::Reset();
  sdk::AnalyticsQueue::Get().Reset();
}

}  // namespace
