#pragma once
// The decision record of the ad placements: every time a placement is asked for
// an ad, it opens a decision, and the code that refuses or shows the ad closes it
// with the first reason it met (the placement's switch, the RAM gate, the pacing
// timers, removed ads, another ad on screen, no ad ready, or the show itself) and
// the network that decided. The placements and the network controllers fill it
// where they make those choices, so the session simulator, the placement
// inspector and the trace read the very reasons the game acts on.
//
// A decision that waits (an interstitial behind its loading panel) stays open
// until its show; a later request that takes its place closes it as replaced.
// The controllers close "the current decision": the one whose Scope is live
// around their call. A call outside any scope (a test ad, a direct call) records
// nothing.
//
// Every decision is also a trace line (network "placements"): "ask" when it opens
// and "decision" with its "outcome" and "via" (the network) when it closes.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/sdk/SdkTrace.h"

enum class AdOutcome {
  Open,          // not decided yet (waiting behind the loading panel)
  Shown,         // the network showed its ad
  SwitchOff,     // the placement's record is switched off
  RamGate,       // the device has too little memory for ads
  GearUpTimer,   // the initial gear-up timer has not run out
  DelayAdTimer,  // the delay-ad timer has not run out since the last interstitial
  AdsRemoved,    // the player removed ads
  AnotherAdUp,   // another full-screen ad is up
  NoFill,        // the network had no ad ready
  BackOff,       // the network waits before its next load after failures
  TimerAd,       // the "TimerAd" tag: the placement shows nothing
  Replaced,      // a later request took this one's place before the show
};

// The outcome as the timeline and the inspector print it: "shown", "switch off", "RAM gate", ...
const char* AdOutcomeText(AdOutcome o);

struct PlacementDecision {
  std::uint64_t id = 0;
  double askedAt = 0;    // engine real time of the request, s
  double decidedAt = 0;  // engine real time of the outcome, s
  std::string placement;
  std::string format;   // "interstitial", "app_open", "rewarded", "banner", "square_banner"
  std::string network;  // the network that decided ("Acorn", "OAK"), empty when none did
  std::string unit;     // the unit identifier of the ad shown, when one was
  std::string detail;   // what happened on the way ("OAK had no ad ready: ..."), when anything did
  AdOutcome outcome = AdOutcome::Open;
};

class PlacementDecisions {
 public:
  // The current engine's record (a service, see engine/Services.h).
  static PlacementDecisions& Get();

  // Opens a decision for `placement`; returns its id.
  std::uint64_t Ask(const std::string& placement, const std::string& format);
  // Closes decision `id` with `outcome` (the first close wins; later ones and unknown ids do nothing).
  void Decide(std::uint64_t id, AdOutcome outcome, const std::string& network = {}, const std::string& unit = {});
  // Closes the decision of the innermost live Scope, if any.
  static void DecideCurrent(AdOutcome outcome, const std::string& network = {}, const std::string& unit = {});
  // Adds a remark to the open decision of the innermost live Scope (a fallback, a back-off).
  static void NoteCurrent(const std::string& note);
  // The decision of the innermost live Scope (0: none).
  static std::uint64_t Current();

  // Makes decision `id` the current one (and its placement the trace's) while it lives.
  class Scope {
   public:
    explicit Scope(std::uint64_t id);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::optional<sdk::SdkTrace::PlacementScope> trace_;
  };

  // The latest decision of `placement`, or null.
  const PlacementDecision* Last(const std::string& placement) const;
  // The most recent decisions, oldest first (at most kKept).
  const std::deque<PlacementDecision>& recent() const { return recent_; }
  static constexpr std::size_t kKept = 4096;
  // Called with each decision when it closes.
  void SetListener(std::function<void(const PlacementDecision&)> listener) { listener_ = std::move(listener); }
  // Forgets every decision and the listener (a new run or test).
  void Reset();

 private:
  PlacementDecision* Find(std::uint64_t id);
  std::deque<PlacementDecision> recent_;
  std::map<std::string, std::uint64_t, std::less<>> last_;  // placement -> latest decision id
  std::uint64_t next_ = 0;
  std::function<void(const PlacementDecision&)> listener_;
};
