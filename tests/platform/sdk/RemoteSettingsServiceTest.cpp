// The remote settings service stand-in: outcomes, the cache, and responses that
// must never replace a good cache.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/sdk/HttpClient.h"
#include "platform/sdk/RemoteSettingsService.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"
#include "support/StallingServer.h"

namespace {

using sdk::ConfigOrigin;
using sdk::RemoteSettingsService;

class RemoteSettingsServiceTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RemoteSettingsService::Get().AddFetchCompletedHandler([this](ConfigOrigin o) { notices.push_back(o); });
  }
  // Fetches once and steps frames until the notice arrives (bounded).
  ConfigOrigin Fetch() {
    std::size_t before = notices.size();
    RemoteSettingsService::Get().FetchAsync({}, {});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (notices.size() == before && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(notices.size(), before + 1);
    return notices.empty() ? ConfigOrigin::Default : notices.back();
  }
  std::vector<ConfigOrigin> notices;
};

TEST_F(RemoteSettingsServiceTest, WithoutUrlTheOutcomeIsTheDefaultOnTheMainThread) {
  RemoteSettingsService::Get().FetchAsync({}, {});
  EXPECT_TRUE(notices.empty()) << "never inside the call";
  Frames(1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], ConfigOrigin::Default);
  EXPECT_EQ(RemoteSettingsService::Get().GetJson("RemoteJsonValues", "{built-in}"), "{built-in}");
}

TEST_F(RemoteSettingsServiceTest, LocalSettingsAreInForceAsFetchedWithoutARequestOrACacheWrite) {
  sdk::RemoteSettingsOptions options;
  options.url = "http://127.0.0.1:9/";  // nothing listens there: a request would fail
  options.localSettings = std::map<std::string, std::string>{{"RemoteJsonValues", R"({"Banner":{}})"}};
  RemoteSettingsService::Get().Configure(options);
  EXPECT_EQ(Fetch(), ConfigOrigin::Fetched);
  EXPECT_EQ(RemoteSettingsService::Get().GetJson("RemoteJsonValues", "x"), R"({"Banner":{}})");
  EXPECT_EQ(RemoteSettingsService::ReadCache(), "") << "a local document is not kept as the cache";
}

TEST_F(RemoteSettingsServiceTest, FetchedValuesAreReadByKeyAndKeptAsTheCache) {
  testing_support::LoopbackServer http;
  http.server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"RemoteJsonValues":"{\"Banner\":{}}","Number":5})", "application/json");
  });
  RemoteSettingsService::Get().Configure({http.Start()});
  EXPECT_EQ(Fetch(), ConfigOrigin::Fetched);
  auto& s = RemoteSettingsService::Get();
  EXPECT_EQ(s.GetJson("RemoteJsonValues", "x"), R"({"Banner":{}})") << "a string value is the text itself";
  EXPECT_EQ(s.GetJson("Number", "x"), "5") << "other values as JSON text";
  EXPECT_EQ(s.GetJson("Missing", "fallback"), "fallback");

  // Without the server, the same engine's store still has the copy.
  http.Stop();
  EXPECT_EQ(Fetch(), ConfigOrigin::Cached);
  EXPECT_EQ(s.GetJson("RemoteJsonValues", "x"), R"({"Banner":{}})");
  EXPECT_TRUE(engine::Log::Contains("failed"));
}

TEST_F(RemoteSettingsServiceTest, BadResponsesNeverReplaceAGoodCache) {
  const std::string good = R"({"RemoteJsonValues":"good"})";
  std::string nested(200, '[');
  nested = R"({"RemoteJsonValues":)" + nested + std::string(200, ']') + "}";
  struct Row {
    const char* why;
    std::function<void(httplib::Response&)> reply;
  };
  const Row rows[] = {
      {"huge", [](httplib::Response& r) { r.set_content(std::string(2 << 20, ' ').append("{}"), "application/json"); }},
      {"deeply nested", [&](httplib::Response& r) { r.set_content(nested, "application/json"); }},
      {"truncated text",
       [](httplib::Response& r) { r.set_content(R"({"RemoteJsonValues":"bad)", "application/json"); }},
      {"cut off in transfer",
       [](httplib::Response& r) {
         r.set_content_provider(200, "application/json", [](std::size_t, std::size_t, httplib::DataSink& sink) {
           sink.write(R"({"RemoteJsonValues")", 19);
           return false;
         });
       }},
      {"not an object",
       [](httplib::Response& r) { r.set_content(R"(["RemoteJsonValues","bad"])", "application/json"); }},
      {"a server error",
       [](httplib::Response& r) {
         r.status = 500;
         r.set_content(R"({"RemoteJsonValues":"bad"})", "application/json");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    bool serveGood = true;
    testing_support::LoopbackServer http;
    http.server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
      if (serveGood) res.set_content(good, "application/json");
      else row.reply(res);
    });
    RemoteSettingsService::Get().Configure({http.Start(), 2});
    ASSERT_EQ(Fetch(), ConfigOrigin::Fetched);
    serveGood = false;
    EXPECT_EQ(Fetch(), ConfigOrigin::Cached);
    EXPECT_EQ(RemoteSettingsService::Get().GetJson("RemoteJsonValues", "x"), "good");
    EXPECT_EQ(RemoteSettingsService::ReadCache(), good);
  }
}

TEST_F(RemoteSettingsServiceTest, SlowServerTimesOut) {
  testing_support::LoopbackServer http;
  http.server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    res.set_content("{}", "application/json");
  });
  RemoteSettingsService::Get().Configure({http.Start(), 0.2f});
  EXPECT_EQ(Fetch(), ConfigOrigin::Default);
  EXPECT_TRUE(engine::Log::Contains("Timeout"));
}

TEST_F(RemoteSettingsServiceTest, ResetAbandonsAStalledFetch) {
  testing_support::StallingServer stalling;
  RemoteSettingsService::Get().Configure({stalling.Start(), 60});
  RemoteSettingsService::Get().FetchAsync({}, {});
  ASSERT_TRUE(stalling.WaitForRequest());
  RemoteSettingsService::Get().Reset();
  EXPECT_FALSE(stalling.answered()) << "Reset returned without waiting for the server";
  Frames(2);
  EXPECT_TRUE(notices.empty()) << "an abandoned fetch reports nothing";
}

TEST_F(RemoteSettingsServiceTest, FailureWarningNamesOnlySchemeHostPortAndPath) {
  testing_support::LoopbackServer http;
  http.server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  std::string base = http.Start();  // "http://127.0.0.1:<port>/"
  std::string hostPort = base.substr(std::string("http://").size(), base.size() - 8);
  RemoteSettingsService::Get().Configure({"http://player:S3CRET@" + hostPort + "/500?sdk_key=K#part", 2});
  EXPECT_EQ(Fetch(), ConfigOrigin::Default);
  EXPECT_EQ(engine::Log::Count("fetch from \"http://" + hostPort + "/500\" failed (HTTP status 500)"), 1);
  for (const char* secret : {"player", "S3CRET", "sdk_key", "part"})
    EXPECT_FALSE(engine::Log::Contains(secret)) << secret;
}

TEST(HttpClientTest, LoggableUrlKeepsSchemeHostPortAndPath) {
  const std::pair<const char*, const char*> rows[] = {
      {"http://player:S3CRET@127.0.0.1:18765/500?sdk_key=K", "http://127.0.0.1:18765/500"},
      {"https://settings.example/a/b#top", "https://settings.example:443/a/b"},  // the port the request uses
      {"http://[::1]:8080", "http://[::1]:8080/"},
      {"http://user@host.example:80/p?q", "http://host.example:80/p"},
      {"not a url at all", "(unreadable URL)"},
  };
  for (auto [url, expected] : rows) EXPECT_EQ(sdk::HttpClient::LoggableUrl(url), expected) << url;
}

TEST_F(RemoteSettingsServiceTest, ResponseCheckNamesWhatWasWrong) {
  using sdk::SettingsError;
  struct Row {
    const char* text;
    SettingsError error;
  };
  const Row rows[] = {
      {R"({"a":"b"})", SettingsError::None},
      {R"({"a":"[[[[[[[[[["})", SettingsError::None},  // brackets inside strings are not nesting
      {R"({"a":[[[[[[]]]]]]})", SettingsError::TooDeep},
      {R"({"a":)", SettingsError::NotJson},
      {"null", SettingsError::NotAnObject},
      {R"({"a":"0123456789"})", SettingsError::TooLarge},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SettingsError e;
    std::size_t limit = row.error == SettingsError::TooLarge ? 10 : 1000;
    auto parsed = sdk::RemoteSettingsResponse::Parse(row.text, limit, 5, e);
    EXPECT_EQ(e, row.error);
    EXPECT_EQ(parsed.has_value(), row.error == SettingsError::None);
  }
}

}  // namespace
