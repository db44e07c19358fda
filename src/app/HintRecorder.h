#pragma once
// Records the hint of a mission of "GamePlay Puppet": the mission is played
// headless with its own solution track and the real puppet, from its first
// frame until a second after the win, and each frame is kept as the replay
// clip format the video platform plays (the coloured shapes of the meshes
// seen by the game camera, and a marker where the finger presses). The hint file also carries a digest of the track
// text it was recorded from, so a changed track is caught:
//   {"fps": 15, "width": 320, "height": 180, "mission": 3, "track": "9f0c...",
//    "frames": [[{"shape": "box", "x": .5, "y": .2, "w": .9, "h": .1, "color": [r, g, b]}, ...], ...]}
#include <string>

class HintRecorder {
 public:
  static constexpr float kFrameRate = 15;
  static constexpr int kWidth = 320;
  // Seconds kept after the winning death.
  static constexpr double kAfterWin = 1.0;

  // The hint file of a mission, under the assets folder.
  static std::string HintPath(int mission);
  // The clip path a scene names for that hint (relative to the assets folder).
  static std::string ClipName(int mission);
  // A digest of a track's text (64-bit FNV-1a, as 16 hex digits).
  static std::string Digest(const std::string& text);
  // The digest of a mission's solution track file; empty when it cannot be read.
  static std::string TrackDigest(int mission);

  // Plays `mission` headless in an engine of its own (a fresh in-memory store,
  // character 0) and writes its hint to `outPath`. False, with the reason in
  // `error`, when the track does not win or the file cannot be written.
  static bool Record(int mission, const std::string& outPath, std::string& error, int* frames = nullptr);
  // --record-hints: "all" or one mission index; one line per hint written.
  // 0 when every hint was written.
  static int RecordCommand(const std::string& which, std::FILE* out);
};
