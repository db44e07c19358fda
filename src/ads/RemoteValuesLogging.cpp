// The game event vocabulary of RemoteValues. Every operation builds its names
// from the literal parts and the arguments, unchanged, and reports them to the
// progression analytics service, the JSON-event service and the event analytics
// service, in that order. Nothing is checked, stored or retried here: each
// service's client does its own queueing.
//
// Number texts: n is a decimal integer; x is a float with at most 7 significant
// digits and no trailing zeros; a score s is the float truncated toward zero.
#include <cstdio>
#include <utility>

#include "ads/RemoteValues.h"
#include "analytics/EventAnalyticsHandler.h"
#include "analytics/JsonEvents.h"
#include "platform/engine/Log.h"
#include "platform/sdk/JsonEventsService.h"
#include "platform/sdk/ProgressionAnalyticsService.h"

namespace {

using sdk::ProgressionStatus;

std::string N(int n) { return std::to_string(n); }

// "%.7g" drops trailing zeros and turns to exponent form once the value needs more than seven
// integer digits: 2.50 gives "2.5", 1234567 gives "1234567", 12345678 gives "1.234568e+07". The
// decimal separator follows the C locale.
std::string X(float x) {
  // The longest results, such as "-1.234567e-38", take 13 characters, so 32 leaves ample room for
  // the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", double(x));
  return text;
}

// The fraction is dropped, not rounded: 99.9 becomes 99 and -1.5 becomes -1. The score must fit an
// int, because converting a float outside that range is undefined in C++.
int S(float score) { return static_cast<int>(score); }

sdk::ProgressionAnalyticsService& Progression() { return sdk::ProgressionAnalyticsService::Get(); }

}  // namespace

void RemoteValues::Log_CustomEventAnalytics_Event(const std::string& EventName) {
  // Without a handler the event is skipped for this service only. The callers below make this
  // their last step, so the other two services have already been told.
  if (EventAnalyticsHandler* h = EventAnalyticsHandler::Instance.get()) h->Log_MyEventAnalytics_Event(EventName);
}

void RemoteValues::Log_CustomJsonEvents_Event(const std::string& EventName) {
  // This hands over the bare name, without the list of parts that the other methods pass through
  // JsonEvents, and asks for sending straight after reporting. The report must come first for the
  // event to be part of that send.
  sdk::JsonEventsService::ReportEvent(EventName);
  sdk::JsonEventsService::SendEvents();
}

// --- Simple design events: design N, ["Design", N], event N. ---

void RemoteValues::LogCustomEvent(const std::string& eventName) {
  // This is the common route for the fixed-name events below; the same text reaches all three
  // services.
  Progression().AddDesignEvent(eventName);
  JsonEvents::Log_Design_Event({"Design", eventName});
  Log_CustomEventAnalytics_Event(eventName);
}

// In this group the literal is the event's identity in all three services, so editing one starts a
// new event everywhere instead of renaming the old one.
void RemoteValues::LogOpenFirst() { LogCustomEvent("Open_First"); }
void RemoteValues::LogGameStart() { LogCustomEvent("Game_Start"); }
void RemoteValues::LogPlayerProfile() { LogCustomEvent("Player_Profile"); }
void RemoteValues::LogPlayButton() { LogCustomEvent("Play_Button"); }
void RemoteValues::LogCharacterSelected() { LogCustomEvent("Character_Selected"); }
void RemoteValues::LogVehicle_Selected() { LogCustomEvent("Vehicle_Selected"); }
void RemoteValues::LogWeapon_Selected() { LogCustomEvent("Weapon_Selected"); }
void RemoteValues::LogGameCompleteHome() { LogCustomEvent("Game_Complete_Home"); }
void RemoteValues::LogGameCompleteRestart() { LogCustomEvent("Game_Complete_Restart"); }
void RemoteValues::LogGameCompleteNext() { LogCustomEvent("Game_Complete_Next"); }
void RemoteValues::LogGameFailedHome() { LogCustomEvent("Game_Failed_Home"); }
void RemoteValues::LogGameFailedRestart() { LogCustomEvent("Game_Failed_Restart"); }
void RemoteValues::LogGamePauseHome() { LogCustomEvent("Game_Pause_Home"); }
void RemoteValues::LogGamePauseRestart() { LogCustomEvent("Game_Pause_Restart"); }
void RemoteValues::LogGamePauseResume() { LogCustomEvent("Game_Pause_Resume"); }

// --- First-time-user flow. ---

void RemoteValues::LogOpenFirst_FTUX() {
  // This does not go through LogCustomEvent: the first-time event reaches the progression and JSON
  // services but not the event analytics handler.
  Progression().AddDesignEvent("Open_First_FTUX");
  JsonEvents::Log_Design_Event({"Design", "Open_First_FTUX"});
}

void RemoteValues::LogCustomFTUXEvent(const std::string& eventString) {
  // The caller's text is used as it stands, with no FTUX marker added, so a caller who wants one
  // must include it. As above, the event analytics handler is not called.
  Progression().AddDesignEvent(eventString);
  JsonEvents::Log_Design_Event({"Design", eventString});
}

void RemoteValues::LogLevelStart_FTUX(const std::string& levelName, int levelNumber) {
  // Name and number are joined without a separator: "Level" and 3 give "FTUX_Level3", while the
  // JSON event keeps them as two parts. The start reaches two services; the fail and complete
  // forms below reach all three.
  Progression().AddProgressionEvent(ProgressionStatus::Start, "FTUX_" + levelName + N(levelNumber));
  JsonEvents::Log_Progression_Event({"Progression", "Start_FTUX", levelName, N(levelNumber)});
}

void RemoteValues::LogLevelCompleteFailed_FTUX(const std::string& levelName, int levelNumber, float levelScore) {
  // The progression name is the same "FTUX_Level3" used at the start, and the status argument
  // tells the outcomes apart. Changing the text in one of the three methods would break that
  // match.
  Progression().AddProgressionEvent(ProgressionStatus::Fail, "FTUX_" + levelName + N(levelNumber), S(levelScore));
  JsonEvents::Log_Progression_Event({"Progression", "Fail_FTUX", levelName, N(levelNumber)});
  // This service receives only a name, so the outcome has to be spelled out in it:
  // "Fail_FTUX_Level3". The score is not sent here.
  Log_CustomEventAnalytics_Event("Fail_FTUX_" + levelName + N(levelNumber));
}

void RemoteValues::LogLevelCompleteSuccessful_FTUX(const std::string& levelName, int levelNumber, float levelScore) {
  Progression().AddProgressionEvent(ProgressionStatus::Complete, "FTUX_" + levelName + N(levelNumber), S(levelScore));
  JsonEvents::Log_Progression_Event({"Progression", "Complete_FTUX", levelName, N(levelNumber)});
  Log_CustomEventAnalytics_Event("Complete_FTUX_" + levelName + N(levelNumber));
}

// --- Tasks. ---

void RemoteValues::LogTaskStart(const std::string& taskName) {
  // Tasks follow the FTUX pattern: the progression name is the bare task name in all three
  // methods, and the status carries the stage. The other two services get the stage as text, such
  // as "Task_Start_" before the name.
  Progression().AddProgressionEvent(ProgressionStatus::Start, taskName);
  JsonEvents::Log_Progression_Event({"Progression", "Task_Start", taskName});
  Log_CustomEventAnalytics_Event("Task_Start_" + taskName);
}

void RemoteValues::LogTaskFailed(const std::string& taskName, float taskScore) {
  // A task score travels as text and keeps its fraction, so 12.5 is sent as "12.5". The level
  // methods pass a truncated integer, which would be 12.
  Progression().AddProgressionEvent(ProgressionStatus::Fail, taskName, X(taskScore));
  JsonEvents::Log_Progression_Event({"Progression", "Task_Fail", taskName});
  Log_CustomEventAnalytics_Event("Task_Fail_" + taskName);
}

void RemoteValues::LogTaskSuccessful(const std::string& taskName, float taskScore) {
  Progression().AddProgressionEvent(ProgressionStatus::Complete, taskName, X(taskScore));
  JsonEvents::Log_Progression_Event({"Progression", "Task_Complete", taskName});
  Log_CustomEventAnalytics_Event("Task_Complete_" + taskName);
}

// --- Levels. ---

void RemoteValues::LogLevelStart(int levelNumber) {
  const std::string n = N(levelNumber);
  // Unlike tasks, the level names themselves contain the stage, so level 3 is "Start_Level_3" here
  // and "Failed_Level_3" or "Complete_Level_3" at its end.
  Progression().AddProgressionEvent(ProgressionStatus::Start, "Start_Level_" + n);
  JsonEvents::Log_Progression_Event({"Progression", "Start_Level_" + n, "Start"});
  Log_CustomEventAnalytics_Event("Start_Level_" + n);
}

void RemoteValues::LogLevelStart(const std::string& modeName, int levelNumber) {
  engine::Log::Debug("RemoteValues.LogLevelStart " + modeName + " " + std::to_string(levelNumber));
  const std::string n = N(levelNumber);
  // For mode "Race" and level 3 the progression name is "Mode_Race_Start_Level_3", while the JSON
  // parts are "Race", "Race_Level_3" and "Start Level3".
  Progression().AddProgressionEvent(ProgressionStatus::Start, "Mode_" + modeName + "_Start_Level_" + n);
  JsonEvents::Log_Progression_Event({"Progression", modeName, modeName + "_Level_" + n, "Start Level" + n});
  // This name has no underscore before the number, unlike the progression name.
  Log_CustomEventAnalytics_Event("Mode_" + modeName + "_Start_Level" + n);
}

void RemoteValues::LogLevelStart(const std::string& modeName, const std::string& envName, int levelNumber) {
  const std::string n = N(levelNumber);
  const std::string name = "Mode_" + modeName + "_Env_" + envName + "_Start_Level_" + n;
  // One name serves the progression and event services, for example
  // "Mode_Race_Env_City_Start_Level_3". The JSON part turns the order round, with the environment
  // before the mode: "City_Race_Level_3".
  Progression().AddProgressionEvent(ProgressionStatus::Start, name);
  JsonEvents::Log_Progression_Event(
      {"Progression", modeName, "Env_" + envName, envName + "_" + modeName + "_Level_" + n, "Start Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

void RemoteValues::LogLevelCompleteFailed(int levelNumber, float levelScore) {
  const std::string n = N(levelNumber);
  // The truncated score goes to the progression service alone; the other two record only that the
  // level failed.
  Progression().AddProgressionEvent(ProgressionStatus::Fail, "Failed_Level_" + n, S(levelScore));
  JsonEvents::Log_Progression_Event({"Progression", "Failed_Level_" + n, "Fail"});
  Log_CustomEventAnalytics_Event("Failed_Level_" + n);
}

void RemoteValues::LogLevelCompleteFailed(const std::string& modeName, int levelNumber, float levelScore) {
  const std::string n = N(levelNumber);
  const std::string name = "Mode_" + modeName + "_Failed_Level_" + n;
  Progression().AddProgressionEvent(ProgressionStatus::Fail, name, S(levelScore));
  // The middle part, "Race_Level_3", is identical in the start, failed and complete forms, so the
  // three stages of a level share one parent and differ in the last part.
  JsonEvents::Log_Progression_Event({"Progression", modeName, modeName + "_Level_" + n, "Fail Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

void RemoteValues::LogLevelCompleteFailed(const std::string& modeName, const std::string& envName, int levelNumber,
                                          float levelScore) {
  const std::string n = N(levelNumber);
  // The number appears twice in this name (level 3 ends in _Failed_Level_33).
  const std::string name = "Mode_" + modeName + "_Env_" + envName + "_Failed_Level_" + n + n;
  Progression().AddProgressionEvent(ProgressionStatus::Fail, name, S(levelScore));
  // The JSON parts carry the number once, "City_Race_Level_3" and "Fail Level3", so they still
  // line up with those of the start event.
  JsonEvents::Log_Progression_Event(
      {"Progression", modeName, "Env_" + envName, envName + "_" + modeName + "_Level_" + n, "Fail Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

void RemoteValues::LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
  const std::string n = N(levelNumber);
  Progression().AddProgressionEvent(ProgressionStatus::Complete, "Complete_Level_" + n, S(levelScore));
  JsonEvents::Log_Progression_Event({"Progression", "Complete_Level_" + n, "Complete"});
  Log_CustomEventAnalytics_Event("Complete_Level_" + n);
}

void RemoteValues::LogLevelCompleteSuccessful(const std::string& modeName, int levelNumber, float levelScore) {
  // This trace shows the score with six decimals, such as 12.500000, whereas the progression
  // service below receives 12.
  engine::Log::Debug("RemoteValues.LogLevelCompleteSuccessful " + modeName + " " + std::to_string(levelNumber) + " " +
                     std::to_string(levelScore));
  const std::string n = N(levelNumber);
  const std::string name = "Mode_" + modeName + "_Complete_Level_" + n;
  Progression().AddProgressionEvent(ProgressionStatus::Complete, name, S(levelScore));
  JsonEvents::Log_Progression_Event({"Progression", modeName, modeName + "_Level_" + n, "Complete Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

void RemoteValues::LogLevelCompleteSuccessful(const std::string& modeName, const std::string& envName, int levelNumber,
                                              float levelScore) {
  const std::string n = N(levelNumber);
  // The number appears twice in this name, as in the failed form.
  const std::string name = "Mode_" + modeName + "_Env_" + envName + "_Complete_Level_" + n + n;
  Progression().AddProgressionEvent(ProgressionStatus::Complete, name, S(levelScore));
  // The parts mirror the start and failed forms with environment and mode, and only the last one
  // changes, here to "Complete Level3".
  JsonEvents::Log_Progression_Event(
      {"Progression", modeName, "Env_" + envName, envName + "_" + modeName + "_Level_" + n, "Complete Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

// --- Selections (design events). ---

void RemoteValues::LogSelectedLevel(int selectedLevelNumber) {
  const std::string n = N(selectedLevelNumber);
  Progression().AddDesignEvent("Selected_Level_" + n);
  // The number is a part of its own here, giving "Selected_Level" then "3". The methods that add a
  // mode or environment attach it directly instead.
  JsonEvents::Log_Design_Event({"Design", "Selected_Level", n});
  Log_CustomEventAnalytics_Event("Selected_Level_" + n);
}

void RemoteValues::LogSelectedMode(const std::string& selectedModeName) {
  Progression().AddDesignEvent("Selected_Mode_" + selectedModeName);
  JsonEvents::Log_Design_Event({"Design", "Selected_Mode", selectedModeName});
  Log_CustomEventAnalytics_Event("Selected_Mode_" + selectedModeName);
}

void RemoteValues::LogModeNSelectedLevel(const std::string& selectedModeName, int selectedLevelNumber) {
  const std::string n = N(selectedLevelNumber);
  const std::string name = "Mode_" + selectedModeName + "_Selected_Level_" + n;
  Progression().AddDesignEvent(name);
  // The JSON form has the bare mode name and no underscore before the number, "Race" then
  // "Selected_Level3", while the other two services get "Mode_Race_Selected_Level_3".
  JsonEvents::Log_Design_Event({"Design", selectedModeName, "Selected_Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

void RemoteValues::LogSelectedEnviornment(const std::string& selectedEnvName) {
  Progression().AddDesignEvent("Selected_Env_" + selectedEnvName);
  // The JSON part has no underscore before the environment, so "City" is "Selected_EnvCity" here
  // and "Selected_Env_City" in the other two services.
  JsonEvents::Log_Design_Event({"Design", "Selected_Env" + selectedEnvName});
  Log_CustomEventAnalytics_Event("Selected_Env_" + selectedEnvName);
}

void RemoteValues::LogSelectedEnviornmentMode(const std::string& selectedEnvName, const std::string& selectedModeName) {
  // With both values the underscore after "Env" is absent in all three services:
  // "Selected_EnvCity_Mode_Race".
  const std::string name = "Selected_Env" + selectedEnvName + "_Mode_" + selectedModeName;
  Progression().AddDesignEvent(name);
  JsonEvents::Log_Design_Event({"Design", "Selected_Env" + selectedEnvName, "Mode_" + selectedModeName});
  Log_CustomEventAnalytics_Event(name);
}

// The mode comes first and the environment second, the reverse of LogSelectedEnviornmentMode. Both
// are strings, so swapped arguments compile and simply produce wrong names.
void RemoteValues::LogSelectedEnviornmentModeLevel(const std::string& selectedModeName,
                                                   const std::string& selectedEnvName, int selectedLevelNumber) {
  const std::string n = N(selectedLevelNumber);
  const std::string name = "Mode_" + selectedModeName + "_Env_" + selectedEnvName + "_Selected_Level_" + n;
  Progression().AddDesignEvent(name);
  JsonEvents::Log_Design_Event({"Design", "Mode_" + selectedModeName, "Env" + selectedEnvName, "Selected_Level" + n});
  Log_CustomEventAnalytics_Event(name);
}

// --- Economy. ---

void RemoteValues::LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
  // The direction comes from isAdd alone, and the amount is passed on with whatever sign the
  // caller gave it. This service gets the number itself and the item type.
  Progression().AddResourceEvent(isAdd ? sdk::ResourceFlow::Source : sdk::ResourceFlow::Sink, "Coins", Ammount,
                                 ItemType, "");
  // The flow word replaces the Source or Sink argument for the services that take only text:
  // adding 2.5 gives "Source_Coins_2.5". The item type is not part of these two events.
  const std::string flow = isAdd ? "Source_Coins" : "Sink_Coins";
  JsonEvents::Log_Design_Event({"Design", flow, X(Ammount)});
  Log_CustomEventAnalytics_Event(flow + "_" + X(Ammount));
}

void RemoteValues::LogShopPurchaseEvent(int price, const std::string& itemID, const std::string& itemName) {
  Progression().AddBusinessEvent("Virtual Currency", price, "Shop Purchase", itemID, itemName);
  // Price 5, id "gems" and name "Gem Pack" give "Virtual Currency_5_Shop Purchase_gems_Item
  // Name_Gem Pack". The id has no label of its own in this form.
  const std::string p = "Virtual Currency_" + N(price) + "_Shop Purchase_" + itemID + "_Item Name_" + itemName;
  JsonEvents::Log_Design_Event({"ShopPurchase", p});
  Log_CustomEventAnalytics_Event(p);
}

void RemoteValues::LogIAPPurchaseEvent(int price, const std::string& itemID, const std::string& itemName) {
  // The integer price is passed on unscaled, so the caller must already supply it in the unit the
  // service expects for this currency.
  Progression().AddBusinessEvent("USD", price, "IAP Purchase", itemID, itemName);
  // Here the id is labelled and preceded by a double underscore: "USD_5_IAP Purchase__Item
  // Id_gems_Item Name_Gem Pack". Anything that splits the text on underscores has to treat it
  // differently from the shop form.
  const std::string p = "USD_" + N(price) + "_IAP Purchase__Item Id_" + itemID + "_Item Name_" + itemName;
  // Shop purchases, IAP purchases and rewards share the "ShopPurchase" category, so only the
  // beginning of the second part tells them apart.
  JsonEvents::Log_Design_Event({"ShopPurchase", p});
  Log_CustomEventAnalytics_Event(p);
}

void RemoteValues::LogRewardEvent(float rewardAmount, const std::string& rewardType) {
  Progression().AddResourceEvent(sdk::ResourceFlow::Sink, "VirtualCurrency", rewardAmount, rewardType, "");
  // The text ends in an underscore: 50 of type "Daily" gives "VirtualCurrency_50_Reward
  // Type_Daily_". The amount goes through X, so a fraction survives in the name.
  const std::string p = "VirtualCurrency_" + X(rewardAmount) + "_Reward Type_" + rewardType + "_";
  JsonEvents::Log_Design_Event({"ShopPurchase", p});
  Log_CustomEventAnalytics_Event(p);
}
