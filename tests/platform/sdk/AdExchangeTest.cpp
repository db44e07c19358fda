// The ad exchange: its fill profile (reading and rule choice), its seeded
// decisions, and answers on the engine's real clock.
#include <gtest/gtest.h>

#include <set>

#include "AdSdkFixture.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"

namespace {

using sdk::AdDecision;
using sdk::AdErrorCode;
using sdk::AdExchange;
using sdk::AdLoadRequest;
using sdk::AdProfile;

// Parses a profile that the test expects to be good. Bad text is reported as a test failure, and
// the embedded profile is returned so the test can go on without an empty value.
AdProfile ExchangeProfile(const std::string& text) {
  std::string error;
  auto p = AdProfile::Parse(text, "p.json", error);
  EXPECT_TRUE(p) << error;
  return p ? *p : AdProfile::Embedded();
}

// Each message gives the file's label, then the path to the field, then the complaint. Nested
// fields are joined by dots and list entries are counted from 0, so rules[1] is the second rule.
TEST(AdProfileTest, BadProfilesNameTheFileAndTheField) {
  struct Row {
    const char* text;
    const char* error;
  };
  // The texts are compared in full, so a change to a message's wording, or to how its numbers are
  // printed, has to be made here too. Misspelt field names are errors as well, which keeps a
  // typing mistake from silently leaving the default in force.
  const Row rows[] = {
      {"{", "p.json: not a JSON document"},
      {"[]", "p.json: expected a JSON object"},
      {R"({"sead": 1})", "p.json: sead: unknown field"},
      {R"({"seed": -1})", "p.json: seed: expected a whole number of at least 0"},
      {R"({"default": {"fill": 1.5}})", "p.json: default.fill: 1.500000 is outside 0.000000..1.000000"},
      {R"({"default": {"latency": "fast"}})", "p.json: default.latency: expected a number"},
      {R"({"default": {"network": "Acorn"}})", "p.json: default.network: the default matches every request"},
      {R"({"rules": {}})", "p.json: rules: expected a list"},
      {R"({"rules": [{"format": "interstitial"}, {"error": "Oops"}]})",
       "p.json: rules[1].error: unknown error code \"Oops\""},
      {R"({"rules": [{"error": "None"}]})", "p.json: rules[0].error: unknown error code \"None\""},
      {R"({"rules": [{"fill": 0.5, "revenu": 1}]})", "p.json: rules[0].revenu: unknown field"},
      {R"({"rules": [{"precision": "Exact"}]})", "p.json: rules[0].precision: unknown precision \"Exact\""},
      {R"({"testUnits": ["a", 2]})", "p.json: testUnits: expected a list of texts"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string error;
    EXPECT_FALSE(AdProfile::Parse(r.text, "p.json", error));
    EXPECT_EQ(error, r.error);
  }
  std::string error;
  // A file that cannot be read has its own message, with the path inside it and no field.
  EXPECT_FALSE(AdProfile::LoadFile("/nonexistent/profile.json", error));
  EXPECT_EQ(error, "cannot read the ad profile /nonexistent/profile.json");
}

// A request can match several rules at once. The choice goes by how much a rule names and not by
// its place in the list: the rule for "u1" stands last and still wins for that unit.
TEST(AdProfileTest, TheMostSpecificMatchingRuleWinsAndTakesTheDefaultsItLeavesOut) {
  AdProfile p = ExchangeProfile(R"({
    "default": {"fill": 0.9, "latency": 2, "revenue": 0.01},
    "rules": [
      {"network": "Acorn", "fill": 0.5},
      {"network": "Acorn", "format": "interstitial", "fill": 0.25, "error": "InternalError"},
      {"format": "interstitial", "fill": 0.75},
      {"network": "Acorn", "format": "interstitial", "unit": "u1", "fill": 0}
    ]})");
  struct Row {
    const char* why;
    const char* network;
    const char* format;
    const char* unit;
    // Position of the chosen rule in the profile's list, counted from 0; -1 means no rule matched
    // and the default applies alone.
    int rule;
    double fill;
  };
  const Row rows[] = {
      {"no rule names this network or format", "OAK", "banner", "x", -1, 0.9},
      {"network only", "Acorn", "rewarded", "x", 0, 0.5},
      {"network and format beat format alone", "Acorn", "interstitial", "x", 1, 0.25},
      {"format alone for another network", "OAK", "interstitial", "x", 2, 0.75},
      {"all three named", "Acorn", "interstitial", "u1", 3, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // For Acorn, interstitial and "x", rules 0, 1 and 2 all match. Rule 1 names two fields and the
    // others one each, so 1 is chosen and the fill is 0.25.
    EXPECT_EQ(p.RuleFor(r.network, r.format, r.unit), r.rule);
    EXPECT_DOUBLE_EQ(p.TermsFor(r.network, r.format, r.unit).fill, r.fill);
    // None of the rules sets a latency, so the default's 2 must come through whichever rule wins.
    EXPECT_DOUBLE_EQ(p.TermsFor(r.network, r.format, r.unit).latency, 2) << "left out: the default's";
  }
  EXPECT_EQ(p.TermsFor("Acorn", "interstitial", "x").error, AdErrorCode::InternalError);
}

// Shares of outcomes over many requests of one profile.
struct Shares {
  // `other` collects unfilled requests with any error but Timeout and NoFill.
  int filled = 0, timedOut = 0, noFill = 0, other = 0;
};

// Asks for decisions directly, without the clock, so thousands of them need no frames. The draws
// move the exchange's random sequence on, which is why it is taken by reference.
Shares Draw(AdExchange& ex, const AdLoadRequest& r, int n) {
  Shares s;
  for (int i = 0; i < n; ++i) {
    AdDecision d = ex.Decide(r);
    if (d.filled) ++s.filled;
    else if (d.error == AdErrorCode::Timeout) ++s.timedOut;
    else if (d.error == AdErrorCode::NoFill) ++s.noFill;
    else ++s.other;
  }
  return s;
}

// Compares the shares of many decisions with those the profile asks for. The time-out is drawn
// first and the fill applies to the rest: with a timeout of 0.1 and a fill of 0.5, the filled
// share is 0.9 x 0.5 = 0.45.
TEST(AdExchangeDecisionTest, DecisionsFollowTheProfileAndItsSeed) {
  const AdLoadRequest inter{"Acorn", "interstitial", "unit-1", {}};
  struct Row {
    const char* why;
    const char* profile;
    AdLoadRequest request;
    double fill, timeout;  // expected shares
  };
  const Row rows[] = {
      {"the embedded default fills everything", "{}", inter, 1, 0},
      {"half fill", R"({"default": {"fill": 0.5}})", inter, 0.5, 0},
      {"time-outs are drawn before fill", R"({"default": {"fill": 1, "timeout": 0.1}})", inter, 0.9, 0.1},
      {"50 % fill of what does not time out", R"({"default": {"fill": 0.5, "timeout": 0.1}})", inter, 0.45, 0.1},
      {"a rule for another format does not apply", R"({"rules": [{"format": "rewarded", "fill": 0}]})", inter, 1, 0},
      {"a profile's test unit always fills", R"({"default": {"fill": 0, "timeout": 1}, "testUnits": ["unit-1"]})",
       inter, 1, 0},
  };
  // Enough draws for the tolerances below: at a share of 0.5 the standard deviation is about
  // 0.008, so 0.03 is nearly four of them. With far fewer draws the tolerances would have to grow.
  constexpr int n = 4000;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // A new exchange for each row, so the draws of one row do not shift those of the next.
    AdExchange ex;
    ex.SetProfile(ExchangeProfile(r.profile));
    Shares s = Draw(ex, r.request, n);
    EXPECT_NEAR(double(s.filled) / n, r.fill, 0.03);
    EXPECT_NEAR(double(s.timedOut) / n, r.timeout, 0.02);
    // The three counts adding up to n also means that `other` stayed at 0.
    EXPECT_EQ(s.filled + s.timedOut + s.noFill, n) << "unfilled requests carry the profile's error (NoFill)";
  }
}

// Two exchanges with seed 42 are asked in turn and must agree letter by letter, which also shows
// that neither disturbs the other's sequence. A third differs only in its seed.
TEST(AdExchangeDecisionTest, TheSameSeedGivesTheSameDecisionsAndFilledAdsAreNumberedOnce) {
  const AdProfile p = ExchangeProfile(R"({"seed": 42, "default": {"fill": 0.5, "timeout": 0.2}})");
  const AdLoadRequest r{"Acorn", "interstitial", "u", {}};
  AdExchange a, b, c;
  a.SetProfile(p);
  b.SetProfile(p);
  AdProfile other = p;
  other.seed = 43;
  c.SetProfile(other);
  std::string seqA, seqB, seqC;
  std::set<std::uint64_t> ads;
  for (int i = 0; i < 200; ++i) {
    AdDecision da = a.Decide(r);
    // One letter per decision: F for filled, T for timed out, N for any other failure. Comparing
    // the strings compares all 200 outcomes and their order.
    seqA += da.filled ? 'F' : da.error == AdErrorCode::Timeout ? 'T' : 'N';
    if (da.filled) {
      // The set refuses a number it already holds, so `second` is false for a repeat. Only the ads
      // of `a` are collected, as `b` may well give the same numbers.
      EXPECT_TRUE(ads.insert(da.ad).second) << "ad " << da.ad << " handed out twice";
    }
    AdDecision db = b.Decide(r);
    seqB += db.filled ? 'F' : db.error == AdErrorCode::Timeout ? 'T' : 'N';
    AdDecision dc = c.Decide(r);
    seqC += dc.filled ? 'F' : dc.error == AdErrorCode::Timeout ? 'T' : 'N';
  }
  EXPECT_EQ(seqA, seqB);
  EXPECT_NE(seqA, seqC);
}

// The profile is as unkind as it can be to ordinary units, with no fill and half the requests
// timing out, so a test unit that fills can only do so by being exempt.
TEST(AdExchangeDecisionTest, TestUnitsFillAndEmptyUnitsAreRefused) {
  AdExchange ex;
  ex.SetProfile(ExchangeProfile(R"({"default": {"fill": 0, "timeout": 0.5, "error": "InternalError"}})"));
  ex.AddTestUnit("network-test-unit");
  // Asked fifty times, because a single success would not show that the time-out draw is skipped
  // too.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(ex.Decide({"Acorn", "interstitial", "network-test-unit", {}}).filled);
  // An empty unit gets InvalidRequest and not the profile's InternalError, so the request is
  // refused before the profile's terms count.
  EXPECT_EQ(ex.Decide({"Acorn", "interstitial", "", {}}).error, AdErrorCode::InvalidRequest);
  AdDecision d = ex.Decide({"Acorn", "interstitial", "live-unit", {}});
  EXPECT_FALSE(d.filled);
  // Both errors are possible here: half of the requests time out, and the others meet a fill of 0
  // and get the profile's error.
  EXPECT_TRUE(d.error == AdErrorCode::InternalError || d.error == AdErrorCode::Timeout);
}

// A decision is turned into JSON and back, and the two JSON forms are compared, which covers each
// field that is written out.
TEST(AdExchangeDecisionTest, ADecisionSurvivesItsWireFormAndBadAnswersAreRefused) {
  AdExchange ex;
  AdDecision d = ex.Decide({"Acorn", "rewarded", "u", {}});
  auto back = AdDecision::FromJson(d.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), d.ToJson());
  // The bad answers start as copies of a good one with a single thing changed, so a refusal can be
  // put down to that change. The loop adds a plain text value and an empty object.
  nlohmann::json filledWithError = d.ToJson();
  filledWithError["error"] = "NoFill";
  nlohmann::json missing = d.ToJson();
  missing.erase("ad");
  for (const nlohmann::json& bad : {filledWithError, missing, nlohmann::json("text"), nlohmann::json::object()})
    EXPECT_FALSE(AdDecision::FromJson(bad)) << bad.dump();
}

// These tests need the engine's clock and frames, which the fixture supplies, and use the shared
// exchange from Get() where the decision tests make their own.
class AdExchangeAnswerTest : public testing_support::AdSdkFixture {};

// Two requests are made at the same moment: one is filled after its latency of 0.5 s, the other
// times out at the limit of 1 s. Both must wait for frames.
TEST_F(AdExchangeAnswerTest, AnswersArriveAfterTheirLatencyOnTheRealClockNeverInsideTheRequest) {
  AdExchange& ex = AdExchange::Get();
  // A timeout of 1 makes each rewarded request time out, so the outcome does not hang on the seed.
  ex.SetProfile(ExchangeProfile(R"({"default": {"latency": 0.5}, "rules": [{"format": "rewarded", "timeout": 1}]})"));
  ex.SetRequestTimeout(1.0);
  std::vector<std::pair<std::string, double>> answers;
  // Makes one callback per request. The label is copied into it because the parameter is gone once
  // `record` returns, while `answers` is held by reference and outlives the wait.
  auto record = [&](const char* what) {
    return [&answers, what, this](const AdDecision& d) {
      answers.emplace_back(std::string(what) + (d.filled ? " filled" : " failed"), E().realTime());
    };
  };
  const double start = E().realTime();
  ex.RequestAsync({"Acorn", "interstitial", "u", {"kw"}}, record("interstitial"));
  ex.RequestAsync({"Acorn", "rewarded", "u", {}}, record("rewarded"));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(ex.pending(), 2);
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 200));
  EXPECT_EQ(answers[0].first, "interstitial filled");
  // Answers come on the first frame at or after they are due, so up to 1/60 s late: between 0.5
  // and about 0.517 s here.
  EXPECT_NEAR(answers[0].second - start, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(answers[1].first, "rewarded failed") << "a time-out answers after the request time limit";
  EXPECT_NEAR(answers[1].second - start, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_EQ(ex.pending(), 0);

  // The requests are listed as they were made and the answers as they arrived. Both orders are the
  // same here, so equal positions belong together, and the shared number "n" confirms it.
  const auto requests = sdk::SdkTrace::Get().Find("request", "exchange");
  const auto traced = sdk::SdkTrace::Get().Find("answer", "exchange");
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(requests[0]["keywords"], nlohmann::json::array({"kw"}));
  for (int i : {0, 1})
    EXPECT_EQ(requests[std::size_t(i)]["n"], traced[std::size_t(i)]["n"]) << "each answer names its request";
  EXPECT_NE(requests[0]["n"], requests[1]["n"]);
  EXPECT_EQ(traced[0]["filled"], true);
  EXPECT_EQ(traced[1]["error"], "Timeout");
}

// After a reset the callback is dropped without a call, not even one reporting a failure.
TEST_F(AdExchangeAnswerTest, AResetDropsAnswersStillPending) {
  int answered = 0;
  AdExchange::Get().RequestAsync({"Acorn", "interstitial", "u", {}}, [&](const AdDecision&) { ++answered; });
  AdExchange::Get().Reset();
  Frames(60);
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(AdExchange::Get().pending(), 0);
}

}  // namespace

namespace {

// At the end of a run every request still waiting is written off: each ends in the
// trace as answered or abandoned, and no answer runs after that.
TEST(AdExchangeShutdownTest, RequestsStillWaitingEndAsAbandonedAndNeverAnswer) {
  // An exchange of its own, so its request numbers start at 1, as the expected lines at the end
  // require.
  sdk::AdExchange exchange;
  std::string error;
  auto profile = sdk::AdProfile::Parse(R"({"default": {"fill": 1, "latency": 0.5}})", "p.json", error);
  ASSERT_TRUE(profile) << error;
  exchange.SetProfile(*profile);
  // The trace is shared by the whole program, so lines left by earlier tests must go before these
  // are compared.
  sdk::SdkTrace::Get().ClearLines();
  int answered = 0;
  exchange.RequestAsync({"OAK", "interstitial", "u1", {}}, [&](const sdk::AdDecision&) { ++answered; });
  exchange.RequestAsync({"Acorn", "rewarded", "u2", {}}, [&](const sdk::AdDecision&) { ++answered; });
  // The return value is the number of requests written off, which is also what was pending.
  EXPECT_EQ(exchange.AbandonPending("shutdown"), 2);
  EXPECT_EQ(exchange.pending(), 0);
  // Polled by hand after the write-off to show that nothing is left that could still answer.
  exchange.Poll(10);
  EXPECT_EQ(answered, 0);
  std::vector<std::string> lines;
  // The line's own network is "exchange", so the network that asked is read from the "for" field.
  for (auto& l : sdk::SdkTrace::Get().Find("abandoned", "exchange"))
    lines.push_back(l.value("for", "") + " " + l.value("unit", "") + " " + l.value("reason", "") + " #" +
                    std::to_string(l.value("n", 0)));
  EXPECT_EQ(lines, (std::vector<std::string>{"OAK u1 shutdown #1", "Acorn u2 shutdown #2"}));
  EXPECT_EQ(exchange.AbandonPending("shutdown"), 0) << "nothing is written off twice";
}

}  // namespace
