#include "ads/SessionSimulator.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ads/InterstitialAdHandler.h"
#include "ads/NetCheckPanel.h"
#include "ads/NetCheckerUser.h"
#include "ads/RemoteValues.h"
#include "ads/RemoteValuesParser.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/TextFile.h"
#include "platform/engine/Time.h"
#include "platform/host/ActivityManager.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/host/HostActivity.h"
#include "platform/host/MemoryReportFile.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"
#include "platform/sdk/ReviewService.h"
#include "platform/sdk/TestAdView.h"
#include "platform/ui/Image.h"

// Index: the run's platform (memory report, connection, settings, profile); the
// settings object from the first scene's file; the session driver, which plays the
// script's events and the gameplay scene's calls; the printed timeline and totals.

namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstScene = "scenes/Splash.json";
constexpr const char* kSettingsObject = "RemoteValues";
constexpr double kLevelCompleteDelay = 1.5;  // game time from the winning death to the completion
constexpr double kReloadWait = 0.25;         // real time from the completion to the scene load
constexpr float kDeathBeatScale = 0.35f;     // the game's speed during a death's slow-motion beat
constexpr double kDeathBeatSeconds = 0.3;    // real time the beat lasts
constexpr double kRestartBar = 2;            // game time the restart's loading panel fills its bar
constexpr double kRestartLoadWait = 0.1;     // real time from the full bar to the scene load

std::string Seconds(double t) {
  char b[32];
  std::snprintf(b, sizeof b, "%9.3f", t);
  return b;
}

// Builds the settings object of the first scene from that scene's file: the
// settings component with its gates, controllers and analytics handlers, as the game has them.
bool BuildSettingsObject(engine::Engine& e, std::string& error) {
  const std::string path = engine::Assets().Resolve(kFirstScene);
  std::string text;
  if (std::string err = engine::TextFile::Read(path, 16u << 20, "scene file", text); !err.empty()) {
    error = err + " (the game names the assets folder with --assets)";
    return false;
  }
  nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
  nlohmann::json object;
  if (scene.is_object() && scene.contains("objects") && scene["objects"].is_array())
    for (const nlohmann::json& o : scene["objects"])
      if (o.is_object() && o.value("name", "") == kSettingsObject) object = o;
  if (object.is_null()) {
    error = path + " has no \"" + std::string(kSettingsObject) + "\" object";
    return false;
  }
  nlohmann::json only = {{"name", "Session"}, {"objects", nlohmann::json::array({object})}};
  engine::SceneLoadResult r = engine::SceneData::LoadSceneText(only.dump(), path, e.activeScene());
  if (!r.ok()) {
    error = r.errors.front();
    return false;
  }
  return true;
}

// The gameplay scene's ad objects: the interstitial loading panel with its
// draining bar, and the connectivity gate with its no-internet panel.
void BuildGameplayAdObjects(engine::Engine& e) {
  e.BeginBuild();
  engine::Object* loading = e.CreateObject("InterBreakPanel");
  auto* handler = loading->AddComponent<InterstitialPanelHandler>();
  handler->FillerImage = loading->AddComponent<ui::Image>();
  loading->SetActive(false);
  e.CreateObject("InterstitialAdHandler")->AddComponent<InterstitialAdHandler>()->InterBreakPanel = loading;
  engine::Object* panel = e.CreateObject("NoInternet");
  panel->AddComponent<NetCheckPanel>();
  panel->SetActive(false);
  e.CreateObject("NetCheckerUser")->AddComponent<NetCheckerUser>()->NoInternet = panel;
  e.EndBuild();
}

struct FormatTotals {
  int asked = 0, shown = 0;
  std::map<std::string, int> byNetwork;
  double revenue = 0;
};

// Plays the script's events and the gameplay scene's calls around them.
class Driver {
 public:
  Driver(engine::Engine& e, const SessionScript& script, host::MemoryReportFile& memory, std::ostringstream& out)
      : e_(e), script_(script), memory_(memory), out_(out) {}

  void Run(int& frames) {
    const double length = script_.Length();
    std::size_t next = 0;
    // Events at time 0 come before the first frame, so the first frame's start-up sees them.
    while (next < script_.events.size() && script_.events[next].time <= 0) Fire(script_.events[next++]);
    while (e_.realTime() < length - 1e-9) {
      if (script_.holdUnderAds) hold_.Update();  // the game stands still under an ad, as a played script does
      e_.Frame();
      ++frames;
      DeathBeat();
      const double now = e_.realTime();
      for (std::size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        if ((p.gameTime ? e_.gameTime() : now) + 1e-9 >= p.at) {
          auto run = std::move(p.run);
          pending_.erase(pending_.begin() + long(i));
          run();
        } else {
          ++i;
        }
      }
      while (next < script_.events.size() && script_.events[next].time <= now + 1e-9) Fire(script_.events[next++]);
    }
  }

 private:
  struct Pending {
    bool gameTime;
    double at;
    std::function<void()> run;
  };

  RemoteValues* Facade() const { return RemoteValues::Instance.get(); }

  // The winning death's slow-motion beat, as the gameplay scene plays it: the
  // game runs slower for a moment of real time (so the completion, 1.5 s of game
  // time after the death, comes later in real time), unless the speed is already
  // another one; a freeze waits, and a speed set by someone else ends it.
  void StartDeathBeat() {
    if (beatLeft_ > 0 || engine::Time::timeScale() != 1.0f) return;
    beatLeft_ = kDeathBeatSeconds;
    engine::Time::SetTimeScale(kDeathBeatScale);
  }
  void DeathBeat() {
    if (beatLeft_ <= 0) return;
    const float now = engine::Time::timeScale();
    if (now == 0) return;
    if (now != kDeathBeatScale) {
      beatLeft_ = 0;
      return;
    }
    beatLeft_ -= engine::Time::unscaledDeltaTime();
    if (beatLeft_ <= 0) engine::Time::SetTimeScale(1);
  }
  void Note(const std::string& what) { out_ << Seconds(e_.realTime()) << "  " << what << "\n"; }
  void After(bool gameTime, double seconds, std::function<void()> run) {
    pending_.push_back({gameTime, (gameTime ? e_.gameTime() : e_.realTime()) + seconds, std::move(run)});
  }
  // Calls a placement of the facade; says so when it recorded no decision.
  void Ask(const std::string& name, const std::function<void(RemoteValues&)>& call) {
    RemoteValues* rv = Facade();
    if (!rv) return Note("  " + name + ": no settings object");
    const auto& recent = PlacementDecisions::Get().recent();
    const std::uint64_t before = recent.empty() ? 0 : recent.back().id;
    call(*rv);
    const std::uint64_t after = recent.empty() ? 0 : recent.back().id;
    if (after == before) Note("  " + name + ": asked; it records no decision");
  }

  // What the gameplay scene does when a mission starts (GameManager.Start).
  void MissionStart() {
    reloading_ = completionPending_ = false;
    const int level = e_.prefs().GetInt("LevelNo");
    Note("mission start (LEVEL " + std::to_string(level + 1) + ")");
    Ask("Show_GamePlay_Banner_Ad", [](RemoteValues& rv) { rv.Show_GamePlay_Banner_Ad(); });
    if (RemoteValues* rv = Facade()) rv->LogLevelStart("Start_Level", e_.prefs().GetInt("TempLevelNo"));
  }
  // The reload of the gameplay scene (GameManager.LoadScene), then the next mission.
  void Reload() {
    if (RemoteValues* rv = Facade()) rv->Hide_All_Banner_Ad();
    After(false, kReloadWait, [this] { MissionStart(); });
  }
  // The completion of a won mission (GameManager.LevelComplete).
  void LevelComplete() {
    // A restart during the wait took the mission over: its completion never comes.
    completionPending_ = false;
    if (reloading_) return;
    reloading_ = true;
    const int won = e_.prefs().GetInt("LevelNo");
    Note("mission won: completion");
    if (RemoteValues* rv = Facade(); rv && won > 1) rv->RateUs();
    Ask("GameOverHome_Interstitial_Ad", [](RemoteValues& rv) { rv.GameOverHome_Interstitial_Ad(); });
    e_.prefs().SetInt("LevelNo", won + 1);
    const int t = e_.prefs().GetInt("TempLevelNo");
    e_.prefs().SetInt("TempLevelNo", t <= 35 ? t + 1 : 0);
    Reload();
  }

  void Fire(const SessionEvent& ev) {
    const std::string& k = ev.kind;
    const std::string what =
        k + (ev.values.empty() ? "" : " " + ev.values[0]) + (ev.values.size() > 1 ? " " + ev.values[1] : "");
    // A won mission waits for its completion; a restart still works then (and
    // drops the completion), but neither works once the mission is reloading.
    if ((k == "win" && (reloading_ || completionPending_)) || (k == "restart" && reloading_))
      return Note(what + ": ignored, the mission is already ending");
    // The game's buttons take no touch while an ad or its loading panel covers them.
    const bool button = k == "restart" || k == "character-panel" || k == "rewarded";
    if (button && InterstitialAdHandler::ScreenTakenByAd()) return Note(what + ": ignored, an ad takes the screen");
    Note(what);
    if (k == "win") {
      completionPending_ = true;
      StartDeathBeat();
      if (RemoteValues* rv = Facade())
        rv->LogLevelCompleteSuccessful("Level_Comp", e_.prefs().GetInt("LevelNo"), 50.0f);
      After(true, kLevelCompleteDelay, [this] { LevelComplete(); });
    } else if (k == "restart") {
      // The pause panel's restart (GameManager.ResetScene): its interstitial, then
      // the loading panel with its square banner, then the same mission again.
      reloading_ = true;
      Ask("PauseRestart_Interstitial_Ad", [](RemoteValues& rv) { rv.PauseRestart_Interstitial_Ad(); });
      if (RemoteValues* rv = Facade()) rv->Hide_All_Banner_Ad();
      Ask("Show_LoadingScreen_SquareBanner_Ad", [](RemoteValues& rv) { rv.Show_LoadingScreen_SquareBanner_Ad(); });
      After(true, kRestartBar, [this] {
        After(false, kRestartLoadWait, [this] {
          if (RemoteValues* rv = Facade()) rv->Hide_All_SquareBanner_Ad();
          MissionStart();
        });
      });
    } else if (k == "mission-start") {
      MissionStart();
    } else if (k == "character-panel") {
      Ask("DirectControlled_Interstitial_Ad",
          [](RemoteValues& rv) { rv.DirectControlled_Interstitial_Ad("OpenCharacter"); });
    } else if (k == "rewarded") {
      const std::string name = ev.values[0];
      auto granted = [this, name] { Note("  reward granted: " + name); };
      // The HINT button: a player's first hint is free (the stored "HintCounter"), later ones cost the ad.
      if (name == "Hint" && e_.prefs().GetInt("HintCounter") == 0) {
        e_.prefs().SetInt("HintCounter", 1);
        return Note("  the first hint is free: no ad");
      }
      Ask(name, [&](RemoteValues& rv) {
        if (name == "TryCarVideo") rv.TryCarVideo_Rewarded_Ad(granted);
        else if (name == "UnlockVehicle") rv.UnlockVehicle_Rewarded_Ad(granted);
        else rv.Show_Direct_Rewarded_Video(granted, name);
      });
    } else if (k == "placement") {
      const std::string op = ev.values[0];
      Ask(op, [&](RemoteValues& rv) {
        if (!rv.CallOperation(op)) Note("  " + op + ": no such operation of RemoteValues");
      });
    } else if (k == "background" || k == "foreground") {
      e_.SetApplicationPaused(k == "background");
    } else if (k == "ram") {
      memory_.Set(std::stod(ev.values[0]), std::stod(ev.values[1]));
    } else if (k == "offline" || k == "online") {
      host::DeviceNetwork::SetOverride(k == "offline" ? host::NetworkReachability::NotReachable
                                                      : host::NetworkReachability::ReachableViaLocalAreaNetwork);
    } else if (k == "remove-ads") {
      e_.prefs().SetInt("RemoveAds", std::stoi(ev.values[0]));
    }
  }

  engine::Engine& e_;
  const SessionScript& script_;
  host::MemoryReportFile& memory_;
  std::ostringstream& out_;
  std::vector<Pending> pending_;
  double beatLeft_ = 0;             // real time left of a death's slow-motion beat
  bool completionPending_ = false;  // a win waits for its completion
  bool reloading_ = false;          // the mission's scene is being loaded again
  HoldUnderAds hold_;               // the game stands still under an ad
};

// Leaves the process's stand-ins as a new run finds them.
void ResetPlatform() {
  sdk::RemoteSettingsService::Get().Reset();
  sdk::ReachabilityChecker::Get().Reset();
  sdk::AcornAds::Get().Reset();
  sdk::ReviewService::Get().Reset();
  sdk::AdExchange::Get().Reset();
  host::DeviceNetwork::SetOverride(std::nullopt);
  PlacementDecisions::Get().Reset();
}

}  // namespace

bool SessionSimulator::Simulate(const std::string& document, const SessionScript& script, SessionResult& out,
                                std::string& error) {
  RemoteValuesLoad scratch;
  if (RemoteValuesParseResult parsed = RemoteValuesParser::Parse(document, scratch); !parsed.ok) {
    error = "the settings document does not parse (" + parsed.error + ")";
    return false;
  }
  if (!script.profilePath.empty()) {
    std::optional<sdk::AdProfile> profile = sdk::AdProfile::LoadFile(script.profilePath, error);
    if (!profile) return false;
    sdk::AdExchange::Get().SetProfile(std::move(*profile));
  }

  SessionResult result;
  std::ostringstream out_;
  {
    engine::EngineConfig config;
    config.seed = script.seed;
    engine::Engine e(config);
    host::MemoryReportFile memory;
    memory.Set(8192, 4096);
    host::DeviceNetwork::SetOverride(host::NetworkReachability::ReachableViaLocalAreaNetwork);
    sdk::RemoteSettingsOptions remote = sdk::RemoteSettingsService::Get().options();
    remote.url.clear();
    remote.localSettings = std::map<std::string, std::string>{{RemoteValues::kRemoteKey, document}};
    sdk::RemoteSettingsService::Get().Configure(remote);

    PlacementDecisions::Get().Reset();
    std::map<std::string, FormatTotals> totals;
    std::map<std::string, int> reasons;
    const sdk::AdProfile& profile = sdk::AdExchange::Get().profile();
    PlacementDecisions::Get().SetListener([&](const PlacementDecision& d) {
      result.decisions.push_back(d);
      FormatTotals& t = totals[d.format];
      ++t.asked;
      std::string line = "  " + d.placement + "  " + d.format + ": ";
      if (d.outcome == AdOutcome::Shown) {
        ++t.shown;
        ++t.byNetwork[d.network];
        const double revenue = profile.TermsFor(d.network, d.format, d.unit).revenue;
        t.revenue += revenue;
        result.revenue += revenue;
        result.currency = profile.TermsFor(d.network, d.format, d.unit).currency;
        line += "shown on " + d.network;
      } else {
        ++reasons[AdOutcomeText(d.outcome)];
        line +=
            std::string("not shown: ") + AdOutcomeText(d.outcome) + (d.network.empty() ? "" : " (" + d.network + ")");
      }
      if (!d.detail.empty()) line += "; " + d.detail;
      if (d.decidedAt - d.askedAt > 1e-6) {
        char asked[48];
        std::snprintf(asked, sizeof asked, " (asked at %.3f)", d.askedAt);
        line += asked;
      }
      out_ << Seconds(d.decidedAt) << line << "\n";
    });

    if (!BuildSettingsObject(e, error)) {
      ResetPlatform();
      return false;
    }
    BuildGameplayAdObjects(e);
    out_ << "     time  event or placement decision\n";
    out_ << Seconds(0) << "  app start (RAM 8192 MB total, 4096 MB free; online; RemoveAds 0)\n";
    Driver(e, script, memory, out_).Run(result.frames);
    for (const PlacementDecision& d : PlacementDecisions::Get().recent())
      if (d.outcome == AdOutcome::Open) {
        result.decisions.push_back(d);
        ++totals[d.format].asked;
        ++reasons[AdOutcomeText(d.outcome)];
        out_ << Seconds(d.askedAt) << "  " << d.placement << "  " << d.format << ": still waiting at the end\n";
      }
    out_ << Seconds(e.realTime()) << "  end of the session\n\n";

    out_ << "format          asked  shown  by network            revenue\n";
    for (const auto& [format, t] : totals) {
      std::string networks;
      for (const auto& [n, c] : t.byNetwork) networks += (networks.empty() ? "" : ", ") + n + " " + std::to_string(c);
      char row[160];
      std::snprintf(row, sizeof row, "%-14s %6d %6d  %-20s %9.4f %s\n", format.c_str(), t.asked, t.shown,
                    networks.empty() ? "-" : networks.c_str(), t.revenue, result.currency.c_str());
      out_ << row;
    }
    if (totals.empty()) out_ << "(no placement recorded a decision)\n";
    if (!reasons.empty()) {
      out_ << "\nnot shown, by first reason:\n";
      for (const auto& [why, n] : reasons) out_ << "  " << why << ": " << n << "\n";
    }
    char rev[96];
    std::snprintf(rev, sizeof rev, "\nestimated revenue: %.4f %s\n", result.revenue, result.currency.c_str());
    out_ << rev;
    PlacementDecisions::Get().SetListener(nullptr);
  }
  ResetPlatform();
  result.timeline = out_.str();
  out = std::move(result);
  return true;
}

int SessionSimulator::Run(const std::string& documentPath, const std::string& scriptPath) {
  std::string document, error;
  if (std::string e = engine::TextFile::Read(documentPath, sdk::RemoteSettingsOptions{}.maxResponseBytes,
                                             "settings document", document);
      !e.empty()) {
    std::fprintf(stderr, "ragdoll_game: --simulate-session: %s\n", e.c_str());
    return 2;
  }
  SessionScript script;
  if (!SessionScript::Load(scriptPath, script, error)) {
    std::fprintf(stderr, "ragdoll_game: --session: %s\n", error.c_str());
    return 2;
  }
  // The game's own lines would bury the timeline; warnings still show.
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);
  SessionResult result;
  if (!Simulate(document, script, result, error)) {
    std::fprintf(stderr, "ragdoll_game: --simulate-session: %s\n", error.c_str());
    return 2;
  }
  std::printf("session %s with %s%s\n", scriptPath.c_str(), documentPath.c_str(),
              script.profilePath.empty() ? "" : (", profile " + script.profilePath).c_str());
  std::fwrite(result.timeline.data(), 1, result.timeline.size(), stdout);
  return 0;
}
