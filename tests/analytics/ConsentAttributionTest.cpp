// Ad revenue records and the consent flow: what the attribution and event
// analytics services receive, read back from their NDJSON output.
#include "analytics/AttributionHandler.h"
#include "analytics/GDPRWork.h"
#include "support/AnalyticsFixture.h"

namespace {

using nlohmann::json;
using testing_support::AnalyticsFixture;

// Both tests drive AttributionHandler directly. The fixture supplies object creation and the
// reading back of written records, so nothing needs adding here.
class AttributionTest : public AnalyticsFixture {};

TEST_F(AttributionTest, RevenueRecordsOfBothNetworks) {
  auto* a = Create("Attribution")->AddComponent<AttributionHandler>();
  // The first number counts millionths of a currency unit: 1500 / 1000000 gives the 0.0015 checked
  // below. EUR is passed on purpose, because the record must still say USD.
  a->SendAcornRevEvent({1500, "EUR", 0});
  a->SendAcornRevEvent({123456789, "USD", 0});
  // The first argument differs from the unit "U" in the ad info, so the last check can tell which
  // of the two ends up in the record.
  a->SendOakRevEvent("ignored", {"U", "INTER", "NetworkX", "GameOver", 0.0123});
  const auto got = Received("attribution", "ad_revenue");
  // Fatal on a mismatch, because the checks below index records 0 to 2 in the order of the three
  // calls.
  ASSERT_EQ(got.size(), 3u);

  EXPECT_EQ(got[0]["params"]["source"], "acorn_sdk");
  EXPECT_EQ(got[0]["params"]["currency"], "USD") << "the paid event's own currency is not used";
  // The division is done in float and then widened to double, so exact equality holds only against
  // the same float arithmetic. The next check ties the result to the decimal value, with a
  // tolerance wider than the float rounding error.
  EXPECT_EQ(got[0]["params"]["revenue"].get<double>(), double(1500.0f / 1000000.0f));
  EXPECT_NEAR(got[0]["params"]["revenue"].get<double>(), 0.0015, 1e-9);
  EXPECT_FALSE(got[0]["params"].contains("network"));
  EXPECT_FALSE(got[0]["params"].contains("unit"));

  // Single precision shows in a large value: 123.456789 is not a float.
  const double large = got[1]["params"]["revenue"].get<double>();
  // Near 123 million neighbouring floats are 8 apart, so 123456789 becomes 123456792 before the
  // division. Moving the handler to double arithmetic would fail this check and the one after it.
  EXPECT_EQ(large, double(float(123456789) / 1000000.0f));
  EXPECT_NE(large, 123.456789);

  EXPECT_EQ(got[2]["params"]["source"], "oak_mediation_sdk");
  // Unlike the other network's amount, this one is already in whole currency units and passes
  // through as a double, so it can be compared exactly with the literal.
  EXPECT_EQ(got[2]["params"]["revenue"].get<double>(), 0.0123) << "the ad info's revenue, unchanged";
  EXPECT_EQ(got[2]["params"]["currency"], "USD");
  EXPECT_EQ(got[2]["params"]["network"], "NetworkX");
  EXPECT_EQ(got[2]["params"]["unit"], "INTER_U") << "format, underscore, unit (not the adUnitId argument)";
}

TEST_F(AttributionTest, TheLastCreatedHandlerIsPublished) {
  Create("First")->AddComponent<AttributionHandler>();
  auto* second = Create("Second")->AddComponent<AttributionHandler>();
  // A later handler replaces the earlier one even though both are alive. EventAnalyticsHandler
  // does the opposite and keeps its first live instance.
  EXPECT_EQ(AttributionHandler::Instance.get(), second);
}

// One run of the consent flow from a fresh device: the handlers and GDPRWork in
// a new engine, the form answered by `answer` (or not at all).
class ConsentTest : public AnalyticsFixture {
 protected:
  // What one run left behind. The two lists hold everything written to the current data folder, so
  // on a reused device they also include the records of earlier runs.
  struct Outcome {
    std::vector<json> consent;  // "consent" events of event analytics
    std::vector<json> sharing;  // "third_party_sharing" records of attribution
    // 'x' is none of the three values the cases expect ('1', '0' and '\0'), so it cannot pass for
    // a real result.
    char ispersonlizd = 'x';
    std::string storedPurposes;
  };

  // A new device (fresh engine and data folder) unless `sameDevice`.
  Outcome Run(const sdk::ConsentOptions& options, bool sameDevice = false) {
    // With sameDevice the engine, its stored preferences and the data folder all stay, and new
    // handlers are added beside the old ones. Counts are therefore cumulative: a second reported
    // answer makes two consent events, not one.
    if (!sameDevice) {
      engine_.reset();  // its services with it: the next engine starts from the queue set up here
      // The counter gives data1, data2 and so on, so a test that calls Run in a loop counts only
      // the records of the current run.
      dataDir = dir.File("data" + std::to_string(++runs_));
      sdk::AnalyticsOptions o;
      o.dataDir = dataDir;
      sdk::AnalyticsQueue::Get().Configure(o);
      engine_ = std::make_unique<engine::Engine>();
    }
    // This state is static and outlives the engine, so it is cleared for each run before the new
    // options go in. The stored answer is not lost by it: a second run on the same device still
    // finds consent obtained.
    sdk::ConsentInformation::Reset();
    sdk::ConsentInformation::Configure(options);
    // Event analytics must be ready before the consent flow reports, because an event logged
    // before its dependency check completes is dropped and the consent list would stay empty.
    CreateReadyEventAnalytics();
    Create("Attribution")->AddComponent<AttributionHandler>();
    auto* g = Create("GDPRWork")->AddComponent<GDPRWork>();
    // The flow advances with the engine's frames, so the outcome is read only after ten of them
    // have run.
    Frames(10);
    Outcome out;
    out.consent = Received("event_analytics", "consent");
    out.sharing = Received("attribution", "third_party_sharing");
    out.ispersonlizd = g->ispersonlizd;
    out.storedPurposes = E().appPrefs().GetString("IABTCF_PurposeConsents");
    return out;
  }
  // Options for a device inside the EEA whose form is answered with `purposes`: one character per
  // purpose, the first being purpose 1, where '1' means consented.
  static sdk::ConsentOptions Answer(std::string purposes) {
    sdk::ConsentOptions o;
    o.geography = sdk::DebugGeography::EEA;
    o.answer = std::move(purposes);
    return o;
  }
  int runs_ = 0;
};

TEST_F(ConsentTest, AnswersReachEventAnalyticsAndAttributionReducedToOneCharacter) {
  struct Case {
    const char* why;
    std::string purposes;
    // Three outcomes: '1' personalised, '0' non-personalised and '\0' undecided. The services
    // receive the same "denied" and "0" for the last two, so only this field tells them apart.
    char ispersonlizd;
    const char* status;  // all four consent types
    const char* shared;  // ad_personalization and ad_user_data
  };
  // Positions decide the result. In "1100001011" the characters 3 and 4 are '0' while 1, 2, 7, 9
  // and 10 are '1', which gives '0'. Setting 3 and 4 as well, as in "1111001011", gives '1'. In
  // "111" everything from purpose 4 on is absent, so the answer stays undecided.
  const std::vector<Case> cases = {
      {"accept: every purpose", sdk::ConsentInformation::kAcceptAll, '1', "granted", "1"},
      {"ten purposes, all consented", "1111111111", '1', "granted", "1"},
      {"reject: purpose 1 refused, the answer stays undecided", sdk::ConsentInformation::kRejectAll, '\0', "denied",
       "0"},
      {"purposes 3 and 4 refused, 1 2 7 9 10 consented: non-personalised", "1100001011", '0', "denied", "0"},
      {"custom, ten characters: purposes 1 to 4 and 7, 9, 10", "1111001011", '1', "granted", "1"},
      {"three characters: the missing purposes count as refused", "111", '\0', "denied", "0"},
      {"fourteen characters: the positions read are all there", "11111111111111", '1', "granted", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome out = Run(Answer(c.purposes));
    EXPECT_EQ(out.storedPurposes, c.purposes) << "the answer is stored where the game reads it";
    EXPECT_EQ(out.ispersonlizd, c.ispersonlizd);
    ASSERT_EQ(out.consent.size(), 1u);
    // The whole object is compared, so a missing or additional consent type fails as well as a
    // wrong status.
    EXPECT_EQ(out.consent[0]["params"], (json{{"analytics_storage", c.status},
                                              {"ad_storage", c.status},
                                              {"ad_user_data", c.status},
                                              {"ad_personalization", c.status}}));
    ASSERT_EQ(out.sharing.size(), 1u);
    // The doubled braces matter: nlohmann json builds an object from a list only when each element
    // is itself a pair starting with a string, so an object with one key needs a list around its
    // single pair.
    EXPECT_EQ(out.sharing[0]["params"],
              (json{{"options",
                     {{"ads_dma", {{"eea", "1"}, {"ad_personalization", c.shared}, {"ad_user_data", c.shared}}}}}}))
        << "eea is the stored gdprApplies value; no enabled state is given";
  }
}

TEST_F(ConsentTest, TheAnswerPersistsUntilReset) {
  const Outcome first = Run(Answer(sdk::ConsentInformation::kAcceptAll));
  ASSERT_EQ(first.consent.size(), 1u);

  // The new answer is a refusal on purpose: if the form were shown again, both the event count and
  // the stored purposes would change.
  const Outcome again = Run(Answer(sdk::ConsentInformation::kRejectAll), true);
  EXPECT_EQ(again.consent.size(), 1u) << "consent already obtained: the form is not shown, nothing more is reported";
  EXPECT_EQ(again.storedPurposes, sdk::ConsentInformation::kAcceptAll);

  sdk::ConsentOptions reset = Answer(sdk::ConsentInformation::kRejectAll);
  reset.resetStored = true;
  const Outcome afterReset = Run(reset, true);
  // One event from the first run plus one from this run. The second run added none, so index 1 is
  // the new refusal.
  ASSERT_EQ(afterReset.consent.size(), 2u) << "after a reset the form asks again";
  EXPECT_EQ(afterReset.consent[1]["params"]["ad_storage"], "denied");
  EXPECT_EQ(afterReset.storedPurposes, sdk::ConsentInformation::kRejectAll);
}

TEST_F(ConsentTest, OutsideTheRegulationOrUnansweredNothingIsReported) {
  // An answer is supplied although the form should not ask for it, so the silence can only come
  // from the geography.
  sdk::ConsentOptions other = Answer(sdk::ConsentInformation::kAcceptAll);
  other.geography = sdk::DebugGeography::NotEEA;
  const Outcome outside = Run(other);
  EXPECT_TRUE(outside.consent.empty());
  EXPECT_TRUE(outside.sharing.empty());
  EXPECT_EQ(E().appPrefs().GetInt("IABTCF_gdprApplies"), 0);

  sdk::ConsentOptions unanswered;
  unanswered.geography = sdk::DebugGeography::EEA;
  const Outcome waiting = Run(unanswered);
  EXPECT_TRUE(waiting.consent.empty()) << "a headless form without an answer waits";
  EXPECT_EQ(engine::Log::Count("headless runs answer it with --consent"), 1);
}

TEST_F(ConsentTest, AnErrorOfAnyStepIsLoggedAndEndsTheFlowWithoutReports) {
  struct Case {
    const char* why;
    // A pointer to the options member that holds the error of one step, so that a single loop body
    // can make each of the three steps fail in turn.
    std::optional<sdk::FormError> sdk::ConsentOptions::*step;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"the information update", &sdk::ConsentOptions::updateError,
       "GDPRWork: consent information update failed: broken (7)"},
      {"loading the form", &sdk::ConsentOptions::loadError, "GDPRWork: the consent form did not load: broken (7)"},
      {"showing the form", &sdk::ConsentOptions::showError, "GDPRWork: the consent form failed: broken (7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sdk::ConsentOptions options = Answer(sdk::ConsentInformation::kAcceptAll);
    // `c.step` binds before `.*`, so this sets the member the case points to. Code 7 and text
    // "broken" appear in the log as "broken (7)".
    options.*c.step = sdk::FormError{7, "broken"};
    // The log is shared by the cases, so it is emptied to make the error count below belong to
    // this run alone.
    engine::Log::ClearLines();
    const Outcome out = Run(options);
    EXPECT_TRUE(out.consent.empty());
    EXPECT_TRUE(out.sharing.empty());
    int errors = 0;
    // The comparison yields 0 or 1, so the sum is the number of error lines whatever their text.
    // The check on `c.line` then proves that the single error is the expected one.
    for (const auto& l : engine::Log::Lines()) errors += l.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(engine::Log::Count(c.line), 1);
  }
}

TEST_F(ConsentTest, NoConsentStringReachesThePlainLog) {
  Run(Answer(sdk::ConsentInformation::kAcceptAll));
  const std::string tcString = E().appPrefs().GetString("IABTCF_TCString");
  // Searching for an empty string succeeds at position 0 of any line, so without this check a
  // missing string would look like a leak in every log line.
  ASSERT_FALSE(tcString.empty());
  for (const auto& line : engine::Log::Lines()) {
    EXPECT_EQ(line.text.find(sdk::ConsentInformation::kAcceptAll), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(tcString), std::string::npos) << line.text;
  }
}

TEST(ConsentStringTest, PurposeBitsAreEncodedWhereTheyBelong) {
  // The purpose consents start at bit 152 of the core segment.
  auto bits = [](const std::string& s) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Each character of the base64url text stands for six bits, highest bit first: 'C' has index 2
    // and becomes 000010. Bits 152 to 175 therefore lie within the first 30 characters.
    for (char c : s)
      for (int i = 5; i >= 0; --i) out += ((digits.find(c) >> i) & 1) ? '1' : '0';
    return out;
  };
  const std::string all = bits(sdk::ConsentInformation::EncodeConsentString("11111111111", 0));
  const std::string two = bits(sdk::ConsentInformation::EncodeConsentString("01", 0));
  EXPECT_EQ(all.substr(0, 6), "000010") << "version 2";
  // Purpose 1 takes the first of the 24 bits. Eleven consents fill the first eleven and the other
  // thirteen must be zero, while "01" below sets only the second bit.
  EXPECT_EQ(all.substr(152, 24), "111111111110000000000000");
  EXPECT_EQ(two.substr(152, 24), "010000000000000000000000");
}

}  // namespace
