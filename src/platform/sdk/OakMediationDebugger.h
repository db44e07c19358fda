#pragma once
// The second network's mediation debugger: an overlay above the game (and above
// a test ad) that lists both ad networks with their start-up state, each format's
// unit identifier, whether an ad is loaded, the last error and the load failures
// in a row (the retry attempt), and the ad exchange's last decisions. It is the
// in-game view of what the trace records: the second network's rows come from
// its SDK's state, the first network's and the exchange's from the trace's
// in-memory lines. It refreshes twice a second on real time and closes with its
// close button (or a second Open's toggle from the desktop key).
#include <string>
#include <vector>

#include "platform/sdk/TableOverlay.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace sdk {

class OakMediationDebugger : public TableOverlay {
 public:
  static constexpr int kSortingOrder = 31000;
  static constexpr int kDecisionsShown = 8;

  static void Describe(engine::TypeBuilder<OakMediationDebugger>& t);

  // Puts the debugger on screen (once; a second call while it is up does nothing); null without an engine.
  static OakMediationDebugger* Open();
  // Opens it, or closes it when it is up (the desktop key).
  static void Toggle();
  // The debugger on screen, or null.
  static OakMediationDebugger* Current();

  // What it shows now, line by line: a heading is one cell, a table row five
  // (format, unit, loaded, last error, retry; or for a decision: number and
  // network, unit, format, answer). One section per network, then the decisions.
  static std::vector<std::vector<std::string>> Table();
  // The same as text lines, the cells of a row padded into columns.
  static std::vector<std::string> Report();

  // Its title, colours and the five columns.
  static Style kStyle();

 protected:
  std::vector<Cells> Lines() const override { return Table(); }
};

}  // namespace sdk
