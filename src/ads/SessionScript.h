#pragma once
// A scripted play session for the session simulator: plain text, one line each,
// "#" starts a comment, blank lines are skipped.
//
//   profile FILE            the ad exchange's fill profile (a path from the script's folder)
//   seed N                  seed of the random source (default 1)
//   hold-under-ads          the game stands still while a full-screen ad or the
//                           loading panel takes the screen, as the headless game's
//                           --autoplay does (so its pacing timers stop there too)
//   SECONDS EVENT [VALUES]  an event at that time of the run, in seconds from app start
//
// Events:
//   win                     a mission is won (its winning death): 1.5 s later the review
//                           prompt (from the third win on) and the mission-won
//                           interstitial, then the next mission starts
//   restart                 the settings panel's restart: its interstitial, the loading
//                           panel with its square banner for 2 s, then the mission again
//   mission-start           a mission starts (the gameplay banner)
//   character-panel         the character panel opens (its interstitial)
//   rewarded NAME           a rewarded claim: Hint (the HINT button: a player's first hint
//                           is free), TryCarVideo, UnlockVehicle, or any other name for a
//                           direct rewarded video of that placement name
//   placement OPERATION     any placement operation of RemoteValues by name,
//                           e.g. PauseHome_Interstitial_Ad or MoreGames_AppOpen_Ad
//
// restart, character-panel and rewarded are buttons of the game: while a
// full-screen ad or the interstitial loading panel covers the screen they take no
// touch, and the line is listed as ignored.
//   background, foreground  the app leaves the screen and comes back
//   ram TOTAL FREE          the device's total and free memory from now on, in MB
//                           (default 8192 and 4096)
//   offline, online         the device loses and regains its connection
//   remove-ads 0|1          the stored "RemoveAds" from now on (0 at start)
//   end                     the session ends (default: 10 s after the last event)
//
// Times start at 0 and must not decrease. A bad line is refused with the file and
// line, as "FILE:LINE: message".
#include <string>
#include <vector>

struct SessionEvent {
  double time = 0;
  std::string kind;                 // "win", "restart", ...
  std::vector<std::string> values;  // the words after the event
  int line = 0;
};

struct SessionScript {
  std::string profilePath;  // resolved against the script's folder; empty: the exchange's default terms
  unsigned long long seed = 1;
  bool holdUnderAds = false;
  std::vector<SessionEvent> events;  // in time order
  double end = -1;                   // the "end" time, or -1

  // The length of the session: its "end", else 10 s after the last event.
  double Length() const;
  // Parses `text`; `name` names the file in errors and `folder` resolves the profile path.
  static bool Parse(const std::string& text, const std::string& name, const std::string& folder, SessionScript& out,
                    std::string& error);
  // Reads and parses a script file.
  static bool Load(const std::string& path, SessionScript& out, std::string& error);
};
