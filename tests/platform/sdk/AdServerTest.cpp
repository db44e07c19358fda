// Ad loads over HTTP: the ad server on loopback answers from its profile, and
// time-outs and refused connections reach the caller as load errors.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/sdk/AcornInterstitialAd.h"
#include "platform/sdk/AdServer.h"
#include "support/LoopbackServer.h"

namespace {

using sdk::AdErrorCode;

// Turns JSON text into a profile. Text that does not parse fails the test with the parser's
// message, but the embedded profile is returned so the caller still has one to go on with.
sdk::AdProfile ServerProfile(const std::string& text) {
  std::string error;
  auto p = sdk::AdProfile::Parse(text, "server.json", error);
  EXPECT_TRUE(p) << error;
  return p ? *p : sdk::AdProfile::Embedded();
}

class AdServerTest : public testing_support::AdSdkFixture {
 protected:
  // `answered` is kept apart from the ad and the error, so that waiting ends on the callback
  // itself, whatever it carried.
  struct Outcome {
    bool answered = false;
    std::shared_ptr<sdk::AcornInterstitialAd> ad;
    std::optional<sdk::AcornAdError> error;
  };
  // One interstitial load through the SDK, waited for.
  Outcome Load(const std::string& unit) {
    // The callback holds its own share of the outcome, so an answer arriving after the wait has
    // given up still writes to live memory.
    auto out = std::make_shared<Outcome>();
    sdk::AcornInterstitialAd::Load(
        unit, sdk::AcornAdRequest::Builder().AddKeyword("kw").Build(),
        [out](std::shared_ptr<sdk::AcornInterstitialAd> ad, std::optional<sdk::AcornAdError> e) {
          *out = {true, std::move(ad), std::move(e)};
        });
    // With a server set, each frame sleeps at least 1 ms: the default 2000 frames could run out
    // after about 2 s, while 100000 leave the 8 s wall-time limit to decide.
    EXPECT_TRUE(FramesUntil([&] { return out->answered; }, 100000));
    return *out;
  }
};

TEST_F(AdServerTest, LoadsAreAnsweredByTheServerFromItsProfile) {
  sdk::AdServer ads(ServerProfile(R"({"default": {"latency": 0.05, "revenue": 0.004},
                                "rules": [{"unit": "empty-unit", "fill": 0, "error": "NoFill"}]})"));
  // Declared after `ads`, so it is destroyed first, while the object that answers its requests
  // still exists.
  testing_support::LoopbackServer http;
  ads.Install(http.server);
  sdk::AdExchange::Get().SetServer(http.Start());
  sdk::AdExchange::Get().SetRequestTimeout(2);
  InitializeSdk();

  Outcome filled = Load("live-unit");
  ASSERT_TRUE(filled.ad);
  EXPECT_FALSE(filled.error);
  EXPECT_DOUBLE_EQ(filled.ad->decision().revenue, 0.004) << "the server's profile, not the embedded one";
  Outcome empty = Load("empty-unit");
  EXPECT_FALSE(empty.ad);
  ASSERT_TRUE(empty.error);
  EXPECT_EQ(empty.error->code, AdErrorCode::NoFill);
  // The unfilled load counts as a request too.
  EXPECT_EQ(ads.requests(), 2u);
  EXPECT_EQ(sdk::SdkTrace::Get().Find("request", "exchange")[0]["via"], http.url());
}

TEST_F(AdServerTest, ATimedOutRequestIsAnsweredOnlyAfterTheClientGaveUp) {
  sdk::AdServer ads(ServerProfile(R"({"default": {"timeout": 1}})"));
  testing_support::LoopbackServer http;
  ads.Install(http.server);
  sdk::AdExchange::Get().SetServer(http.Start());
  sdk::AdExchange::Get().SetRequestTimeout(0.2);
  InitializeSdk();
  Outcome o = Load("live-unit");
  EXPECT_FALSE(o.ad);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->code, AdErrorCode::Timeout) << o.error->message;
}

TEST_F(AdServerTest, ARefusedConnectionIsANetworkError) {
  std::string url;
  {
    // The inner scope ends the server but keeps its URL, giving an address that was real a moment
    // ago.
    testing_support::LoopbackServer http;
    url = http.Start();
  }  // stopped: nothing listens on the port any more
  sdk::AdExchange::Get().SetServer(url);
  sdk::AdExchange::Get().SetRequestTimeout(2);
  InitializeSdk();
  Outcome o = Load("live-unit");
  EXPECT_FALSE(o.ad);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->code, AdErrorCode::NetworkError) << o.error->message;
  EXPECT_NE(o.error->message.find(url), std::string::npos) << "names the server: " << o.error->message;
}

TEST_F(AdServerTest, RequestsWithoutNetworkOrFormatAreRefused) {
  sdk::AdServer ads(sdk::AdProfile::Embedded());
  testing_support::LoopbackServer http;
  ads.Install(http.server);
  http.Start();
  httplib::Client client("127.0.0.1", std::stoi(http.url().substr(http.url().rfind(':') + 1)));
  EXPECT_EQ(client.Get("/load?format=interstitial&unit=u")->status, 400);
  EXPECT_EQ(client.Get("/load?network=Acorn&format=interstitial&unit=u&timeout=soon")->status, 400);
  // The same query without `timeout` passes, so that parameter is optional.
  auto ok = client.Get("/load?network=Acorn&format=interstitial&unit=u");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_TRUE(sdk::AdDecision::FromJson(nlohmann::json::parse(ok->body)));
  // The two refused queries are not counted.
  EXPECT_EQ(ads.requests(), 1u);
}

}  // namespace
