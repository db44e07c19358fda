// Toasts: copies of the stored template, placed top or bottom, removed on their own timers.
#include <gtest/gtest.h>

#include "ads/ToastMessage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace {

// Shows toasts through the static ToastMessage calls and reads them back from the active scene,
// where each is a root object named ToastMessagePrefab. The helpers rely on a toast's shape: its
// first child is the panel with the RectTransform, and the panel's first child holds the Text.
// Tests move the fixture's time on with Seconds and count the toasts left, checking just before
// and just after each one is due to go.
class ToastMessageTest : public testing_support::EngineFixture {
 protected:
  std::vector<engine::Object*> Toasts() {
    std::vector<engine::Object*> out;
    // Roots already marked for destruction are skipped, so a toast counts as gone once its removal
    // has been requested.
    for (engine::Object* r : E().activeScene().roots())
      if (r->name() == "ToastMessagePrefab" && !r->destroyPending()) out.push_back(r);
    return out;
  }
  static std::string TextOf(engine::Object* toast) { return toast->child(0)->child(0)->GetComponent<ui::Text>()->text; }
  static ui::RectTransform* PanelOf(engine::Object* toast) {
    return toast->child(0)->GetComponent<ui::RectTransform>();
  }
};

TEST_F(ToastMessageTest, PlacementAndLifetimeFollowTheRequest) {
  struct Row {
    const char* why;
    std::function<void()> show;
    engine::Vec2 anchor, position;
    float seconds;
  };
  const Row rows[] = {
      {"default: bottom, 1 s", [] { ToastMessage::ShowMessage("No Ad Availble!"); }, {0.5f, 0}, {0.5f, 100}, 1},
      {"bottom for a given time",
       [] { ToastMessage::ShowMessage("No Ad Availble!", 2.5f); },
       {0.5f, 0},
       {0.5f, 100},
       2.5f},
      {"top, two seconds",
       [] { ToastMessage::ShowMessage("No Ad Availble!", ToastMessage::Position::top, ToastMessage::Time::twoSecond); },
       {0.5f, 1},
       {0.5f, -100},
       2},
      {"threeSecond lasts 3 s",
       [] {
         ToastMessage::ShowMessage("No Ad Availble!", ToastMessage::Position::bottom, ToastMessage::Time::threeSecond);
       },
       {0.5f, 0},
       {0.5f, 100},
       3},
  };
  // The rows share one scene, so each toast must be gone before the next row expects to find
  // exactly one.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    r.show();
    auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(TextOf(toasts[0]), "No Ad Availble!");
    auto* panel = PanelOf(toasts[0]);
    EXPECT_EQ(panel->anchorMin().x, r.anchor.x);
    EXPECT_EQ(panel->anchorMin().y, r.anchor.y);
    EXPECT_EQ(panel->anchorMax().y, r.anchor.y);
    // The offset points away from the anchored edge: +100 from the bottom, where the anchor's y is
    // 0, and -100 from the top, where it is 1.
    EXPECT_EQ(panel->anchoredPosition().y, r.position.y);
    // For the 2.5 s row this stops at 2.4 s and the next step reaches 2.55 s, which leaves a
    // little room on both sides for whole frames.
    Seconds(r.seconds - 0.1f);
    EXPECT_EQ(Toasts().size(), 1u) << "still up just before its time";
    Seconds(0.15f);
    EXPECT_TRUE(Toasts().empty()) << "removed after its time";
  }
}

TEST_F(ToastMessageTest, SeveralToastsEachKeepTheirOwnTimer) {
  // "first" is due to go at 3 s. "second" starts at 1 s with the default of 1 s and goes at 2 s.
  // The counts are taken at 1 s (two toasts), 2.1 s (one) and 3.1 s (none).
  ToastMessage::ShowMessage("first", ToastMessage::Position::top, ToastMessage::Time::threeSecond);
  Seconds(1);
  ToastMessage::ShowMessage("second");
  ASSERT_EQ(Toasts().size(), 2u);
  Seconds(1.1f);
  auto left = Toasts();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(TextOf(left[0]), "first");
  Seconds(1.0f);
  EXPECT_TRUE(Toasts().empty());
}

}  // namespace
