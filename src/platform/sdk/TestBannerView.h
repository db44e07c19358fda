#pragma once
// The banners of the ad network stand-ins on screen, drawn by our UI above the
// game and its UI (and under the consent form and a full-screen test ad): a banner is a strip of its
// size at its position (top or bottom, centred or at a corner; full-width sizes
// follow the window), a square banner a 300 x 250 block, each clearly marked as
// a test ad with its network and unit. Sizes are density-independent points
// against the screen's short side, as a phone sizes them: the short side is
// kShortSidePoints points whatever the window's shape, the height the game's own
// UI is laid out for, so on a landscape screen a point is one unit of the game's
// UI, and a portrait screen does not blow a banner up by its height (a 320 x 50
// banner takes 320 of the 720 points across, clear of most of the top row).
//
// A banner stays at its edge, where a phone puts it, and marks its rectangle as
// a screen cover (ui::ScreenCover): the game's controls that keep clear of
// covers (ui::KeepClear) move out from under it while it is up and come back
// when it goes. Moved off the controls instead, it would sit on the stage, where
// it takes the drags that play the game.
//
// Only a banner's own rectangle takes touches: a press on it is a tap on the
// banner (see its network's view: a click, or the collapse of an expanded
// collapsible banner), and every touch outside it reaches the game.
//
// The view asks each network stand-in for the banners it has on screen once a
// frame (Sync, called by the stand-ins' host object) and keeps one UI object per
// banner. It is created with the first banner and survives scene loads. While
// neither stand-in changed its banners and the screen kept its size, the
// banners up are those of the last frame and a frame costs a few comparisons.
// Otherwise it compares only what tells the banners apart and what they look
// like (a view's number or a unit's format and name, and the shape); the keys,
// texts and taps are made only when that changed.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/sdk/OakSdk.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace ui {
class Canvas;
}

namespace sdk {

// Where a banner sits: the nine places the networks know.
enum class BannerAnchor {
  TopLeft,
  TopCenter,
  TopRight,
  CenterLeft,
  Center,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

struct TestBannerContent {
  std::string key;  // unique among the banners on screen
  std::string network;
  std::string title;   // "Banner", "Square banner", ...
  std::string format;  // the network's word for the format
  std::string unit;
  std::uint64_t ad = 0;
  BannerAnchor anchor = BannerAnchor::BottomCenter;
  int width = 320;  // UI units; kFullWidth: the width of the screen
  int height = 50;
  int expandedHeight = 0;  // above 0: shown expanded this tall (a collapsible banner before its tap)
  std::function<void()> tapped;
};

class TestBannerView : public engine::Component {
 public:
  // Above the game's canvases, under the consent form and the full-screen test ads.
  static constexpr int kSortingOrder = 900;
  // Density-independent points across the screen's short side.
  static constexpr float kShortSidePoints = 720;
  static constexpr int kFullWidth = -1;

  static void Describe(engine::TypeBuilder<TestBannerView>& t);

  // What the network stand-ins have on screen now.
  static std::vector<TestBannerContent> Collect();
  // Brings the banners on screen up to date with Collect(); creates the view with
  // the first banner. Once a frame; nothing without an engine.
  static void Sync();
  // The view of the running engine, or null before the first banner.
  static TestBannerView* Current();
  // The banner's rectangle in screen pixels (origin bottom-left), laid out now; nothing when it is not up.
  static std::optional<ui::Rect> ScreenRect(const std::string& key);

  // Pixels per density-independent point on the screen now.
  static float PixelsPerPoint();

  // The banners up, by key.
  std::vector<std::string> keys() const;

 private:
  // What a banner's UI objects show, besides its key: they are rebuilt when it changes.
  struct Shape {
    int width = 0, height = 0, expandedHeight = 0;
    BannerAnchor anchor = BannerAnchor::BottomCenter;
    std::uint64_t ad = 0;
    bool operator==(const Shape&) const = default;
  };
  struct Entry {
    engine::Ref<engine::Object> object;
    Shape shape;  // what the UI objects were built for
    std::function<void()> tapped;
  };
  // A banner on screen as Sync compares it each frame.
  struct Seen {
    std::uint64_t view = 0;    // the first network's view number; 0 for the second network
    std::string format, unit;  // the second network's unit
    Shape shape;
    bool operator==(const Seen&) const = default;
  };
  // What the network stand-ins have on screen now, in Collect()'s order, into `out`.
  void See(std::vector<Seen>& out);
  // What the banners were last seen from: the stand-ins' counts of changes and
  // the screen's size.
  struct Stamp {
    std::uint64_t acorn = 0, oak = 0;
    int width = 0, height = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampNow();
  // Every banner built is still up.
  bool AllBuilt() const;
  void Apply(const std::vector<TestBannerContent>& banners);
  void Build(Entry& entry, const TestBannerContent& c);
  std::map<std::string, Entry> entries_;
  std::vector<Seen> seen_;             // at the last Apply
  std::vector<Seen> seenNow_;          // this frame's, kept for its storage
  std::vector<OakBannerView> oakNow_;  // the same
  ui::Canvas* canvas_ = nullptr;       // on the view's own object, made with it
  bool stamped_ = false;               // seen_ is what the network stand-ins had at stamp_
  Stamp stamp_;
};

}  // namespace sdk
