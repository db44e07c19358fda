// The game event vocabulary of RemoteValues: what reaches each of the three
// services for a call, read back from their NDJSON output, and the order of the
// services.
#include <functional>
#include <optional>

#include "support/AnalyticsFixture.h"

namespace {

using nlohmann::json;
using testing_support::AnalyticsFixture;

// One call on RemoteValues and what each service must receive for it. The names are written out
// per service because they are not always spelled alike.
struct VocabularyCase {
  const char* why;
  // A lambda rather than a method pointer, since the operations differ in their arguments and many
  // are overloads of one name.
  std::function<void(RemoteValues&)> call;
  std::string progressionName;
  json progressionParams;
  std::string jsonText;                  // the parameter text of the "GameEvents" event
  // An empty value is an expectation too: the call must send nothing to event analytics, and an
  // event sent anyway would put the later comparisons out of step.
  std::optional<std::string> eventName;  // the event analytics name, when one is sent
};

// The parameters are compared as whole objects, so this form also demands that no "score" key is
// present, not even one with 0.
json Progress(const char* status) { return {{"category", "progression"}, {"status", status}}; }
// The score is an int because the operations cut the fraction off: 7.9 arrives as 7, 99.99 as 99
// and -1.5 as -1.
json Progress(const char* status, int score) {
  return {{"category", "progression"}, {"status", status}, {"score", score}};
}
// Task scores are not truncated. They travel as text in "progression02", so 2.5 becomes "2.5" and
// 10.0 becomes "10".
json Progress2(const char* status, const char* second) {
  return {{"category", "progression"}, {"status", status}, {"progression02", second}};
}
const json kDesign = {{"category", "design"}};

class VocabularyTest : public AnalyticsFixture {};

TEST_F(VocabularyTest, EachOperationReachesTheThreeServicesWithItsNames) {
  // Spelling differences between services are deliberate expectations. For mission index 3 the
  // progression name ends in "Start_Level_3" but the event analytics name ends in "Start_Level3",
  // and the JSON text has a third form. Renaming any of them changes what the services record, so
  // each row fixes all the names at once.
  const std::vector<VocabularyCase> cases = {
      {"the mission start of mission index 3", [](RemoteValues& r) { r.LogLevelStart("Start_Level", 3); },
       "Mode_Start_Level_Start_Level_3", Progress("Start"),
       R"({"Progression":{"Start_Level":{"Start_Level_Level_3":"Start Level3"}}})", "Mode_Start_Level_Start_Level3"},
      {"the win with stored LevelNo 5", [](RemoteValues& r) { r.LogLevelCompleteSuccessful("Level_Comp", 5, 50.0f); },
       "Mode_Level_Comp_Complete_Level_5", Progress("Complete", 50),
       R"({"Progression":{"Level_Comp":{"Level_Comp_Level_5":"Complete Level5"}}})",
       "Mode_Level_Comp_Complete_Level_5"},
      {"a simple design event", [](RemoteValues& r) { r.LogOpenFirst(); }, "Open_First", kDesign,
       R"({"Design":"Open_First"})", "Open_First"},
      {"the first-time open sends nothing to event analytics", [](RemoteValues& r) { r.LogOpenFirst_FTUX(); },
       "Open_First_FTUX", kDesign, R"({"Design":"Open_First_FTUX"})", std::nullopt},
      {"a first-time level start: no event analytics either", [](RemoteValues& r) { r.LogLevelStart_FTUX("Intro", 2); },
       "FTUX_Intro2", Progress("Start"), R"({"Progression":{"Start_FTUX":{"Intro":"2"}}})", std::nullopt},
      {"a first-time fail: the score is truncated",
       [](RemoteValues& r) { r.LogLevelCompleteFailed_FTUX("Intro", 2, 7.9f); }, "FTUX_Intro2", Progress("Fail", 7),
       R"({"Progression":{"Fail_FTUX":{"Intro":"2"}}})", "Fail_FTUX_Intro2"},
      {"a task score travels as a second string", [](RemoteValues& r) { r.LogTaskSuccessful("Bridge", 2.5f); },
       "Bridge", Progress2("Complete", "2.5"), R"({"Progression":{"Task_Complete":"Bridge"}})", "Task_Complete_Bridge"},
      {"a whole task score has no decimals", [](RemoteValues& r) { r.LogTaskFailed("Bridge", 10.0f); }, "Bridge",
       Progress2("Fail", "10"), R"({"Progression":{"Task_Fail":"Bridge"}})", "Task_Fail_Bridge"},
      {"a negative level number keeps its sign", [](RemoteValues& r) { r.LogLevelStart(-2); }, "Start_Level_-2",
       Progress("Start"), R"({"Progression":{"Start_Level_-2":"Start"}})", "Start_Level_-2"},
      {"mode, environment and number", [](RemoteValues& r) { r.LogLevelStart("Arcade", "Desert", 4); },
       "Mode_Arcade_Env_Desert_Start_Level_4", Progress("Start"),
       R"({"Progression":{"Arcade":{"Env_Desert":{"Desert_Arcade_Level_4":"Start Level4"}}}})",
       "Mode_Arcade_Env_Desert_Start_Level_4"},
      {"the environment fail carries the number twice; negative scores truncate toward zero",
       [](RemoteValues& r) { r.LogLevelCompleteFailed("Arcade", "Desert", 3, -1.5f); },
       "Mode_Arcade_Env_Desert_Failed_Level_33", Progress("Fail", -1),
       R"({"Progression":{"Arcade":{"Env_Desert":{"Desert_Arcade_Level_3":"Fail Level3"}}}})",
       "Mode_Arcade_Env_Desert_Failed_Level_33"},
      {"the environment completion carries the number twice",
       [](RemoteValues& r) { r.LogLevelCompleteSuccessful("Arcade", "Desert", 3, 1.0f); },
       "Mode_Arcade_Env_Desert_Complete_Level_33", Progress("Complete", 1),
       R"({"Progression":{"Arcade":{"Env_Desert":{"Desert_Arcade_Level_3":"Complete Level3"}}}})",
       "Mode_Arcade_Env_Desert_Complete_Level_33"},
      {"a completion by number", [](RemoteValues& r) { r.LogLevelCompleteSuccessful(7, 99.99f); }, "Complete_Level_7",
       Progress("Complete", 99), R"({"Progression":{"Complete_Level_7":"Complete"}})", "Complete_Level_7"},
      {"a mode fail by mode and number", [](RemoteValues& r) { r.LogLevelCompleteFailed("Arcade", 6, 3.0f); },
       "Mode_Arcade_Failed_Level_6", Progress("Fail", 3),
       R"({"Progression":{"Arcade":{"Arcade_Level_6":"Fail Level6"}}})", "Mode_Arcade_Failed_Level_6"},
      {"a selection of mode, environment and level",
       [](RemoteValues& r) { r.LogSelectedEnviornmentModeLevel("Arcade", "Desert", 2); },
       "Mode_Arcade_Env_Desert_Selected_Level_2", kDesign,
       R"({"Design":{"Mode_Arcade":{"EnvDesert":"Selected_Level2"}}})", "Mode_Arcade_Env_Desert_Selected_Level_2"},
      {"a selection of environment then mode",
       [](RemoteValues& r) { r.LogSelectedEnviornmentMode("Desert", "Arcade"); }, "Selected_EnvDesert_Mode_Arcade",
       kDesign, R"({"Design":{"Selected_EnvDesert":"Mode_Arcade"}})", "Selected_EnvDesert_Mode_Arcade"},
      {"a selected level", [](RemoteValues& r) { r.LogSelectedLevel(7); }, "Selected_Level_7", kDesign,
       R"({"Design":{"Selected_Level":"7"}})", "Selected_Level_7"},
      {"a coin sink",
       [](RemoteValues& r) { r.LogResourceEvent(false, 10, "Shop"); },
       "resource",
       {{"category", "resource"},
        {"flow", "Sink"},
        {"currency", "Coins"},
        {"amount", 10},
        {"itemType", "Shop"},
        {"itemId", ""}},
       R"({"Design":{"Sink_Coins":"10"}})",
       "Sink_Coins_10"},
      {"a shop purchase",
       [](RemoteValues& r) { r.LogShopPurchaseEvent(300, "hat", "Red Hat"); },
       "business",
       {{"category", "business"},
        {"currency", "Virtual Currency"},
        {"amount", 300},
        {"itemType", "Shop Purchase"},
        {"itemId", "hat"},
        {"cartType", "Red Hat"}},
       R"({"ShopPurchase":"Virtual Currency_300_Shop Purchase_hat_Item Name_Red Hat"})",
       "Virtual Currency_300_Shop Purchase_hat_Item Name_Red Hat"},
      {"an in-app purchase (two underscores before Item Id)",
       [](RemoteValues& r) { r.LogIAPPurchaseEvent(2, "gems", "Gem Pack"); },
       "business",
       {{"category", "business"},
        {"currency", "USD"},
        {"amount", 2},
        {"itemType", "IAP Purchase"},
        {"itemId", "gems"},
        {"cartType", "Gem Pack"}},
       R"({"ShopPurchase":"USD_2_IAP Purchase__Item Id_gems_Item Name_Gem Pack"})",
       "USD_2_IAP Purchase__Item Id_gems_Item Name_Gem Pack"},
      {"a reward",
       [](RemoteValues& r) { r.LogRewardEvent(2.5f, "Skin"); },
       "resource",
       {{"category", "resource"},
        {"flow", "Sink"},
        {"currency", "VirtualCurrency"},
        {"amount", 2.5},
        {"itemType", "Skin"},
        {"itemId", ""}},
       R"({"ShopPurchase":"VirtualCurrency_2.5_Reward Type_Skin_"})",
       "VirtualCurrency_2.5_Reward Type_Skin_"},
  };

  // All cases run on this one object, so something remembered from one call would show in the
  // results of the next.
  RemoteValues* rv = CreateRemoteValues();
  // This has to come before the calls: until the handler is ready, events for this service are
  // dropped, while the other two services record theirs regardless.
  CreateReadyEventAnalytics();
  for (const auto& c : cases) c.call(*rv);

  const auto progression = Received("progression_analytics");
  const auto jsonEvents = Received("json_events");
  const auto events = Received("event_analytics");
  // Progression and JSON analytics get exactly one record per case, so both can be indexed with
  // the case number. Event analytics gets fewer and is counted separately.
  ASSERT_EQ(progression.size(), cases.size());
  ASSERT_EQ(jsonEvents.size(), cases.size());
  // Index of the next unread event analytics record, moved on only by cases that expect one. Cases
  // 0 to 2 use records 0 to 2, cases 3 and 4 expect none, and case 5 reads record 3.
  std::size_t next = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.why);
    EXPECT_EQ(progression[i]["name"], c.progressionName);
    // Numbers are compared by value across integer and floating types, so 50 would also match
    // 50.0; a different key set or a number sent as text would not match.
    EXPECT_EQ(progression[i]["params"], c.progressionParams);
    EXPECT_EQ(jsonEvents[i]["name"], "GameEvents");
    EXPECT_EQ(jsonEvents[i]["params"]["data"], c.jsonText);
    if (c.eventName) {
      // Guards the access below: with one event too few, the test stops here instead of reading
      // past the end.
      ASSERT_LT(next, events.size());
      EXPECT_EQ(events[next]["name"], *c.eventName);
      // The event carries an empty parameter object, which is not the same as null in this
      // comparison.
      EXPECT_EQ(events[next]["params"], json::object());
      ++next;
    }
  }
  // A surplus event at the end matches no case and would otherwise go unnoticed; this check
  // catches it.
  EXPECT_EQ(next, events.size()) << "no other event analytics events";
}

TEST_F(VocabularyTest, ServicesAreCalledInOrderProgressionJsonThenEventAnalytics) {
  RemoteValues* rv = CreateRemoteValues();
  CreateReadyEventAnalytics();
  // Two calls in a row show more than the order within one call: the first must reach all three
  // services before the second reaches any.
  rv->LogLevelStart("Start_Level", 1);
  rv->LogLevelCompleteSuccessful("Level_Comp", 1, 50.0f);
  // The stable ids number the queue in call order, across services.
  std::vector<std::pair<long long, std::string>> calls;
  for (const char* service : {"progression_analytics", "json_events", "event_analytics"})
    for (const auto& e : Received(service)) {
      // The services are read one after another, which loses the order between them. The digits
      // after the last '-' of each id restore it.
      const std::string id = e["id"];
      // The number is converted before sorting because text order would put "10" before "9".
      calls.emplace_back(std::stoll(id.substr(id.rfind('-') + 1)), service);
    }
  // Pairs sort by their first member, so the queue number decides and the service name just
  // travels along.
  std::sort(calls.begin(), calls.end());
  std::vector<std::string> order;
  for (const auto& c : calls) order.push_back(c.second);
  const std::vector<std::string> expected = {"progression_analytics", "json_events", "event_analytics",
                                             "progression_analytics", "json_events", "event_analytics"};
  EXPECT_EQ(order, expected);
}

TEST_F(VocabularyTest, BeforeTheEventServiceIsReadyOnlyItsEventIsDroppedWithALogLine) {
  RemoteValues* rv = CreateRemoteValues();
  // Added without running a frame, in contrast to the tests above that use a ready handler, so
  // that the check is still open when the next call comes.
  Create("EventAnalyticsHandler")->AddComponent<EventAnalyticsHandler>();
  rv->LogGameStart();  // the dependency check has not completed yet
  EXPECT_EQ(engine::Log::Count("Cannot log the event Game_Start"), 1);
  // The drop stays within one service: the same call still gives the other two their record.
  EXPECT_EQ(Received("progression_analytics", "Game_Start").size(), 1u);
  EXPECT_EQ(Received("json_events").size(), 1u);
  EXPECT_TRUE(Received("event_analytics").empty());
}

}  // namespace
