#pragma once
// A full-screen test ad drawn by our UI above the game and its UI: a clearly
// marked test ad naming its network, format, unit and ad number. The whole
// screen takes touches while it is up (a press on the ad is a click on it), so
// the game under it gets none. The close button (top right) appears after
// `closeAfter` seconds; a rewarded ad counts down `duration` seconds, then grants
// its reward and offers the close button. App-open ads have a light look of their
// own, interstitials and rewarded ads a dark one. Without a window an ad closes
// itself after `duration` seconds (a rewarded one right after granting), unless
// a scripted touch on its close button closes it first.
//
// Times are on the engine's real clock, so a paused game (time scale 0) does not
// stop an ad. The view survives scene loads; one ad is on screen at a time.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace ui {
class Text;
}

namespace sdk {

struct TestAdContent {
  std::string network;
  std::string format;  // the network's word: "interstitial", "rewarded", "app_open", ...
  std::string unit;
  std::uint64_t ad = 0;
  bool rewarded = false;
  bool appOpen = false;
  double duration = 5;
  double closeAfter = 3;
};

struct TestAdCallbacks {
  std::function<void()> clicked;   // a press and release on the ad outside its close button
  std::function<void()> rewarded;  // the rewarded countdown ended
  std::function<void()> closed;    // the close button, or the headless timer
};

class TestAdView : public engine::Component {
 public:
  static constexpr int kSortingOrder = 30000;
  // The UI height the ad is laid out for; it scales with the screen.
  static constexpr float kReferenceHeight = 720;

  static void Describe(engine::TypeBuilder<TestAdView>& t);

  // Puts an ad on screen; null (nothing shown) without an engine or while another is up.
  static TestAdView* Open(const TestAdContent& content, TestAdCallbacks callbacks);
  // The ad on screen, or null.
  static TestAdView* Current();
  // The centre of the close button in screen pixels (origin bottom-left), for scripts and tests.
  static engine::Vec2 CloseButtonCentre();

  void Update() override;
  // Closes the ad (what its close button does); once.
  void Close();

  const TestAdContent& content() const { return content_; }
  bool closable() const { return closable_; }
  bool rewardGranted() const { return granted_; }
  bool closed() const { return closed_; }
  double elapsed() const { return elapsed_; }

 private:
  void Build();
  void ShowCloseButton();

  TestAdContent content_;
  TestAdCallbacks callbacks_;
  double elapsed_ = 0;
  bool closable_ = false;
  bool granted_ = false;
  bool closed_ = false;
  engine::Ref<engine::Object> closeButton_;
  engine::Ref<ui::Text> status_;
};

}  // namespace sdk
