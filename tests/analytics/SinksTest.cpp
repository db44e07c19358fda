// The JSON-event adapter and the event analytics handler, read back from what
// the services wrote.
#include "analytics/JsonEvents.h"
#include "platform/sdk/JsonEventsService.h"
#include "support/AnalyticsFixture.h"

namespace {

using nlohmann::json;
using testing_support::AnalyticsFixture;
using AdFormat = JsonEvents::AdFormat;

class JsonEventsTest : public AnalyticsFixture {};

TEST_F(JsonEventsTest, ListsBecomeNestedTextsAndTwoCallsNeverMix) {
  // The last string of a list is the innermost value and each string before it is a key one level
  // further out.
  struct Case {
    const char* why;
    std::vector<std::string> list;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"two strings: one key and its value", {"Design", "Open_First"}, R"({"Design":"Open_First"})"},
      {"three strings nest once more", {"Design", "Selected_Level", "7"}, R"({"Design":{"Selected_Level":"7"}})"},
      {"four strings",
       {"Progression", "Start_Level", "Start_Level_Level_3", "Start Level3"},
       R"({"Progression":{"Start_Level":{"Start_Level_Level_3":"Start Level3"}}})"},
      {"one string: just the quoted value", {"Alone"}, R"("Alone")"},
      {"a shorter list after a longer one keeps nothing of it", {"A", "B"}, R"({"A":"B"})"},
  };
  // The lists are logged back to back and read only afterwards, so text left over from one call
  // would show up in the record of a later one.
  for (const auto& c : cases) JsonEvents::Log_Design_Event(c.list);
  const auto got = Received("json_events");
  // There is one record per list in call order, which lets the loop match them by index. The check
  // is fatal so that the loop cannot read past the end.
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].why);
    EXPECT_EQ(got[i]["name"], "GameEvents");
    EXPECT_EQ(got[i]["params"]["data"], cases[i].text);
  }
}

TEST_F(JsonEventsTest, CharactersJsonForbidsAreEscapedSoTheTextParsesBack) {
  // A quote, a backslash, a newline with a tab, and the control character 7: JSON allows none of
  // them unescaped inside a string.
  const std::vector<std::string> awkward = {"say \"hi\"", "C:\\path", "line\nbreak\ttab", std::string("bell\x07", 5)};
  for (const auto& s : awkward) JsonEvents::Log_Design_Event({"Design", s});
  // Ad events build their text by a separate call, so the escaping is checked there too. It is
  // logged last, hence the size of one more and the use of back().
  JsonEvents::Log_JsonEvents_Ad_Event(AdFormat::Oak_Rewarded, "Hint \"3\"");
  const auto got = Received("json_events");
  ASSERT_EQ(got.size(), awkward.size() + 1);
  for (std::size_t i = 0; i < awkward.size(); ++i) {
    const std::string text = got[i]["params"]["data"];
    // The last argument turns exceptions off: invalid text comes back as a discarded value, which
    // the next check reports together with the text itself.
    json parsed = json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "valid JSON: " << text;
    EXPECT_EQ(parsed["Design"], awkward[i]) << "the value survives the round trip";
  }
  EXPECT_EQ(got.back()["params"]["data"], R"({"Oak_Rewarded":"Hint \"3\""})");
}

TEST_F(JsonEventsTest, AdEventsNameTheirFormatForEveryFormat) {
  // The order is part of the test: each entry's position must equal the numeric value of its
  // format, from Acorn_Banner as 0 to AppOpen as 8. Inserting or reordering a format shifts the
  // codes and fails here.
  const std::vector<std::pair<AdFormat, std::string>> formats = {
      {AdFormat::Acorn_Banner, "Acorn_Banner"},
      {AdFormat::Oak_Banner, "Oak_Banner"},
      {AdFormat::Acorn_SquareBanner, "Acorn_SquareBanner"},
      {AdFormat::Oak_MREC, "Oak_MREC"},
      {AdFormat::Acorn_Interstitial, "Acorn_Interstitial"},
      {AdFormat::Oak_Interstitial, "Oak_Interstitial"},
      {AdFormat::Acorn_Rewarded, "Acorn_Rewarded"},
      {AdFormat::Oak_Rewarded, "Oak_Rewarded"},
      {AdFormat::AppOpen, "AppOpen"},
  };
  for (const auto& [format, name] : formats) JsonEvents::Log_JsonEvents_Ad_Event(format, "Placement_" + name);
  const auto got = Received("json_events");
  ASSERT_EQ(got.size(), formats.size());
  for (std::size_t i = 0; i < formats.size(); ++i) {
    EXPECT_EQ(int(formats[i].first), int(i)) << "format codes 0 to 8";
    EXPECT_EQ(got[i]["name"], "Ads_Placements");
    // For the first entry this builds {"Acorn_Banner":"Placement_Acorn_Banner"}.
    EXPECT_EQ(got[i]["params"]["data"], "{\"" + formats[i].second + "\":\"Placement_" + formats[i].second + "\"}");
  }
}

TEST_F(JsonEventsTest, EmptyListsReportNothingButStillSendTheBuffer) {
  // Reporting a custom event only buffers it. It stays unsent until one of the Log_ calls sends
  // the buffer.
  JsonEvents::ReportCustomEvent(JsonEvents::AnalyticsType::Extra, {"Extra", "held"});
  JsonEvents::ReportCustomEvent(JsonEvents::AnalyticsType::Extra, {});  // skipped entirely
  // The flush succeeds and yet writes nothing, because the held event is not released for sending;
  // the queue still counts it as pending.
  EXPECT_TRUE(sdk::AnalyticsQueue::Get().Flush(2));
  EXPECT_TRUE(testing_support::ReadNdjson(dataDir, "json_events").empty()) << "a custom event waits for a send";
  EXPECT_EQ(sdk::AnalyticsQueue::Get().Pending(), 1u);

  JsonEvents::Log_Progression_Event({});  // reports nothing, sends the buffer
  const auto got = Received("json_events");
  // Exactly one record: the event held since the start. The empty progression list released it
  // without adding a record of its own.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["name"], "Extra");
  EXPECT_EQ(got[0]["params"]["data"], R"({"Extra":"held"})");
}

class EventAnalyticsHandlerTest : public AnalyticsFixture {};

TEST_F(EventAnalyticsHandlerTest, AnEventBeforeTheCheckCompletesIsDroppedOneAfterIsSent) {
  auto* h = Create("Handler")->AddComponent<EventAnalyticsHandler>();
  // No frame has run since the handler was created, so its dependency check is still open. The
  // event is dropped rather than queued, which is why only "In_Time" arrives in the end.
  h->Log_MyEventAnalytics_Event("Too_Early");
  EXPECT_EQ(engine::Log::Count("Cannot log the event Too_Early"), 1);
  Frames(2);
  ASSERT_TRUE(h->analyticsInitialized);
  EXPECT_NE(h->app, nullptr);
  EXPECT_TRUE(engine::Log::Contains("Enabling data collection."));
  h->Log_MyEventAnalytics_Event("In_Time");
  const auto got = Received("event_analytics");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["name"], "In_Time");
}

TEST_F(EventAnalyticsHandlerTest, AFailedCheckLogsItsStateAndDropsEveryEventForTheRun) {
  // The failing status is set before the handler exists, so that the handler's check meets it.
  sdk::EventAnalyticsService::Get().Configure({sdk::DependencyStatus::UnavailableMissing});
  auto* h = Create("Handler")->AddComponent<EventAnalyticsHandler>();
  Frames(3);
  EXPECT_FALSE(h->analyticsInitialized);
  EXPECT_EQ(engine::Log::Count("Could not resolve all event analytics dependencies: UnavailableMissing"), 1);
  h->Log_MyEventAnalytics_Event("Never");
  // More frames after the failure change nothing: the check is not repeated and the dropped event
  // is not sent later.
  Frames(3);
  EXPECT_EQ(engine::Log::Count("Cannot log the event Never"), 1);
  EXPECT_TRUE(Received("event_analytics").empty());
}

TEST_F(EventAnalyticsHandlerTest, TheFirstLiveHandlerStaysPublished) {
  auto* first = Create("First")->AddComponent<EventAnalyticsHandler>();
  Create("Second")->AddComponent<EventAnalyticsHandler>();
  EXPECT_EQ(EventAnalyticsHandler::Instance.get(), first);
  // The frame after Destroy lets the removal happen before the next handler is created. The second
  // handler is still alive at that point but does not step in; the place goes to the next handler
  // created.
  E().Destroy(&first->object());
  Frames(1);
  auto* third = Create("Third")->AddComponent<EventAnalyticsHandler>();
  EXPECT_EQ(EventAnalyticsHandler::Instance.get(), third) << "a destroyed handler no longer counts";
}

}  // namespace
