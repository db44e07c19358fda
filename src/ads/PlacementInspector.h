#pragma once
// The placement inspector: an overlay above the game (and above a test ad) for
// the people who write the settings document. It shows where the settings in
// force came from, the gates (RAM, connection, removed ads), the pacing timers
// counting, and every placement of the document that is switched on or has been
// asked: its switch, its network tag and its last decision with the reason
// (the placements' own decision record, which the session simulator prints too).
// It refreshes on real time, and closes with its close button or a second Toggle
// (the desktop key F10). It sits beside the mediation debugger (F9), which shows
// the networks' side of the same ads.
#include <string>
#include <vector>

#include "platform/sdk/TableOverlay.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class PlacementInspector : public sdk::TableOverlay {
 public:
  static constexpr int kSortingOrder = 31500;  // above the mediation debugger
  static constexpr int kPlacementRows = 22;

  static void Describe(engine::TypeBuilder<PlacementInspector>& t);

  // Puts the inspector on screen (once); null without an engine.
  static PlacementInspector* Open();
  // Opens it, or closes it when it is up (the desktop key).
  static void Toggle();
  static PlacementInspector* Current();

  // What it shows, line by line: a heading is one cell, a placement row four
  // (placement, switch, tag, last decision).
  static std::vector<std::vector<std::string>> Table();
  // The same as text lines.
  static std::vector<std::string> Report();

  // Its title, colours and the four columns.
  static Style kStyle();

 protected:
  std::vector<Cells> Lines() const override { return Table(); }
  // Decisions coloured by what came of them: shown green, not asked grey, refused red.
  engine::Color CellColor(const Cells& line, std::size_t column) const override;
};
