// Input: the touch script format and the per-frame pointer and axis state.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "support/EngineFixture.h"

using input::Input;
using input::InputEventType;
using input::TouchScript;

namespace {

TEST(TouchScriptTest, ReadsEventsAndNamesTheBadLine) {
  TouchScript s;
  std::string error;
  ASSERT_TRUE(
      s.LoadText("# a drag\n0.1 down 10 20\n0.2 move 30 40  # halfway\n\n0.3 up\n0.4 axis -1\n", "drag.txt", error))
      << error;
  // The comment line and the blank line add no event, and the trailing comment is cut from its
  // line, which leaves four events. The assertion guards the indexing below.
  ASSERT_EQ(s.events().size(), 4u);
  EXPECT_EQ(s.events()[1].event.position, (engine::Vec2{30, 40}));
  EXPECT_EQ(s.events()[2].event.type, InputEventType::PointerUp);
  EXPECT_EQ(s.events()[2].event.position, (engine::Vec2{30, 40}));  // released where it last was
  EXPECT_FLOAT_EQ(s.events()[3].event.axis, -1);

  struct Row {
    const char* text;
    const char* error;
  };
  const Row bad[] = {
      {"0.1 down 10 20\nsoon up\n", "t.txt:2: expected a time in seconds, got \"soon\""},
      {"0.1s down 10 20\n", "t.txt:1: expected a time in seconds, got \"0.1s\""},
      {"0.1 tap 10 20\n",
       "t.txt:1: unknown event \"tap\" (expected down, move, up, axis, background, foreground, win, restart, "
       "character-panel, rewarded, press, ram, offline, online or remove-ads)"},
      {"0.1\n",
       "t.txt:1: expected an event after the time (down, move, up, axis, background, foreground or a command)"},
      // The player's commands take their own values.
      {"1 win now\n", "t.txt:1: unexpected \"now\" after the event (expected win, one event per line)"},
      {"1 ram 2048\n", "t.txt:1: bad values for ram (expected ram TOTAL FREE (MB))"},
      {"1 ram 2048 lots\n", "t.txt:1: bad values for ram (expected ram TOTAL FREE (MB))"},
      {"1 ram -1 300\n", "t.txt:1: bad values for ram (expected ram TOTAL FREE (MB))"},
      {"1 remove-ads yes\n", "t.txt:1: bad values for remove-ads (expected remove-ads 0|1)"},
      {"1 press\n", "t.txt:1: bad values for press (expected press OPERATION)"},
      {"1 rewarded UnlockVehicle\n",
       "t.txt:1: rewarded: the game has a button for Hint (the HINT button) and TryCarVideo (the reward screen's "
       "CLAIM), not \"UnlockVehicle\""},
      {"2 win\n1 restart\n", "t.txt:2: times must not decrease (1 after 2)"},
      {"0.1 down 10\n", "t.txt:1: bad values for down (expected down x y)"},
      {"0.1 move 10 north\n", "t.txt:1: bad values for move (expected move x y)"},
      {"0.1 up 10\n", "t.txt:1: bad values for up (expected up [x y])"},
      {"0.1 axis 2\n", "t.txt:1: bad values for axis (expected axis v (v from -1 to 1))"},
      // A field too many is refused, not ignored: it is usually two events on one line.
      {"1 down 1 1 extra\n", "t.txt:1: unexpected \"extra\" after the event (expected down x y, one event per line)"},
      {"1 down 1 1 2 up\n", "t.txt:1: unexpected \"2\" after the event (expected down x y, one event per line)"},
      {"1 background 5\n", "t.txt:1: unexpected \"5\" after the event (expected background, one event per line)"},
      {"1 axis 0.5 0.5\n",
       "t.txt:1: unexpected \"0.5\" after the event (expected axis v (v from -1 to 1), one event per line)"},
      // A negative time is its own mistake, told apart from times out of order.
      {"-5 down 1 1\n", "t.txt:1: times count from the start and cannot be negative, got -5"},
      {"0.5 down 1 1\n0.2 up\n", "t.txt:2: times must not decrease (0.2 after 0.5)"},
  };
  for (const Row& r : bad) {
    SCOPED_TRACE(r.text);
    // A new script for each row keeps events or errors of one row from affecting the next.
    TouchScript t;
    std::string e;
    EXPECT_FALSE(t.LoadText(r.text, "t.txt", e));
    EXPECT_EQ(e, r.error);
    EXPECT_TRUE(t.events().empty());
  }
  EXPECT_FALSE(s.LoadFile("/nonexistent/script.txt", error));
  EXPECT_EQ(error, "cannot read input script /nonexistent/script.txt: no such file");
  // The temporary directory exists but is a folder, which needs a different message from a missing
  // path.
  const std::string folder = ::testing::TempDir();
  EXPECT_FALSE(s.LoadFile(folder, error));
  EXPECT_EQ(error, "input script " + folder + " is a folder, not a file");
}

// Adds an input system fed by a script to the engine fixture. Tests fill the script, step frames
// and then read the static Input state.
class InputTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto system = std::make_unique<input::InputSystem>(&script);
    // The plain pointer is taken before the move, since ownership then passes to the engine. It
    // serves only to reach the system afterwards.
    inputSystem = system.get();
    E().AdoptSubsystem(std::move(system));
  }
  void TearDown() override { EngineFixture::TearDown(); }
  // The system gets this object's address while it is still empty. Events that a test adds later
  // are seen because the script is shared, not copied, so it must stay in place while frames run.
  TouchScript script;
  input::InputSystem* inputSystem = nullptr;
};

TEST_F(InputTest, EdgesLastOneFrameEvenForATapWithinAFrame) {
  const double frame = 1.0 / 60.0;
  input::InputEvent down{InputEventType::PointerDown, {100, 50}, 0, {}},
      up{InputEventType::PointerUp, {110, 55}, 0, {}};
  // Frame k applies the events after frame k-1's time up to its own (k / 60 s).
  script.Add(frame * 1.25, down);
  script.Add(frame * 1.75, up);  // released within the same frame
  // In frame units the events lie at 1.25, 1.75 and 4. The first two fall in frame 2, and the
  // third, exactly on a frame's time, belongs to frame 4. Frames 1 and 3 therefore show no edge.
  script.Add(frame * 4, down);
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Both edges are reported for the frame, but the held state is what remains after its last
  // event, so the button reads as up. The position likewise comes from the release.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (engine::Vec2{110, 55}));
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frames(1);
  // Frame 5 has no event: the press edge is gone while the button stays held, and the held pointer
  // counts as one touch.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_FALSE(Input::GetMouseButton(1));  // only the primary button exists
}

// Commands go to the input system's handler in script order, with their values;
// touches around them still reach the pointer state.
TEST_F(InputTest, CommandsReachTheHandlerInOrderAndLeaveThePointerAlone) {
  std::string error;
  ASSERT_TRUE(
      script.LoadText("0.01 down 5 6\n0.01 ram 2048 400\n0.01 win\n0.05 remove-ads 1\n0.05 up\n", "c.txt", error))
      << error;
  std::vector<std::string> got;
  // The handler writes to a local by reference, so commands may only be delivered while this test
  // body runs. The words include the command's own name first, which is why "ram 2048 400" is
  // rebuilt whole.
  inputSystem->SetCommandHandler([&](const input::InputEvent& ev) {
    std::string line;
    for (const std::string& w : ev.words) line += (line.empty() ? "" : " ") + w;
    got.push_back(line);
  });
  // The first frame ends at 1/60 s, about 0.0167, so it takes in all three events at 0.01.
  Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"ram 2048 400", "win"}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (engine::Vec2{5, 6}));
  // The events at 0.05 s sit right at frame 3's time (3/60). Running on to frame 4 makes the
  // result independent of how that boundary rounds.
  Frames(3);
  EXPECT_EQ(got, (std::vector<std::string>{"ram 2048 400", "win", "remove-ads 1"}));
  // The release shares its time with the remove-ads command and must still reach the pointer.
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, HorizontalAxisFromTheScript) {
  // The event is placed exactly at frame 1's time, which that frame includes, so a single step is
  // enough.
  script.Add(1.0 / 60.0, {InputEventType::Axis, {}, 0.5f, {}});
  Frames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  // A scripted axis value feeds the horizontal axis alone, so the vertical one stays at zero.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

}  // namespace
