#pragma once
// The session simulator: plays a scripted session (SessionScript) against a
// settings document through the game's own ad layer, headless and fast: the
// settings object of the first scene with its gates, network controllers and
// analytics handlers (built from that scene's file), the remote settings apply,
// the connectivity gate, the stand-in SDKs and the ad exchange, on the engine's
// fixed 1/60 s frames. Nothing of the stage is built: no physics, no rendering.
// A scripted win makes the calls the gameplay scene makes at a win (the review
// prompt from the third win on and the mission-won interstitial 1.5 s of game
// time later, which the death's slow-motion beat stretches to about 1.7 s of
// real time, then the next mission after the 0.25 s reload wait).
//
// What it reports is the placements' own decision record (PlacementDecisions):
// for every placement asked, whether an ad showed and on which network, or the
// first reason it did not; then totals per format and the revenue the fill
// profile gives the ads shown.
#include <string>
#include <vector>

#include "ads/PlacementDecisions.h"
#include "ads/SessionScript.h"

struct SessionResult {
  std::vector<PlacementDecision> decisions;  // in the order they closed (open ones last, as "waiting")
  std::string timeline;                      // the printed timeline and totals
  double revenue = 0;                        // of the ads shown, by the profile's terms
  std::string currency = "USD";
  int frames = 0;  // engine frames run
};

class SessionSimulator {
 public:
  // Plays `script` against the document text `document`. False with `error` set
  // when the scene file, the profile or the document cannot be used.
  static bool Simulate(const std::string& document, const SessionScript& script, SessionResult& out,
                       std::string& error);
  // The program's --simulate-session DOC --session SCRIPT: prints the timeline; returns the exit code.
  static int Run(const std::string& documentPath, const std::string& scriptPath);
};
