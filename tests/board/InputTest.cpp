// Pointer gestures, column taps and keys as the input hub reports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/DefaultButton.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace quarrow::test {
namespace {

using Events = std::vector<std::string>;

// Records what the hub reports, in order, while it lives.
class HubRecorder {
 public:
  HubRecorder() {
    left_ = InputController::Left.Connect([this] { events.push_back("L"); });
    right_ = InputController::Right.Connect([this] { events.push_back("R"); });
    down_ = InputController::Down.Connect([this] { events.push_back("D"); });
    move_ = InputController::Move.Connect([this](int v) { events.push_back("M" + std::to_string(v)); });
  }
  // The handlers capture this, so a copied recorder would hold connections that still write into
  // the first one's events.
  HubRecorder(const HubRecorder&) = delete;
  HubRecorder& operator=(const HubRecorder&) = delete;
  // One entry per report, in order of arrival: L, R and D stand for the plain commands, and M
  // carries its column, so M3 asks for column 3.
  Events events;

 private:
  // Declared after events, the connections are destroyed before it, so no handler stays connected
  // to a vector that is already gone.
  ScopedConnection<> left_, right_, down_;
  ScopedConnection<int> move_;
};

// One pointer event and its position; the test gives each of them a frame of its own.
struct Touch {
  PointerAction action;
  Vector2 at;
};

// Which input components the board carries, and whether a booster is armed.
enum class Setup { Pointer, Tap, Both, PointerArmed };

// The name doubles as the test's suffix in the instantiation below, so it must be unique there and
// hold only letters, digits or underscores.
struct GestureCase {
  const char* name;
  Setup setup;
  std::vector<Touch> touches;
  Events expected;
};

// Centre of column c in row 3, and points beside the columns.
constexpr Vector2 Col(int c, float dx = 0) { return {45 + 50 * static_cast<float>(c) + dx, 215}; }
// Column centres lie 50 apart starting at x = 45, so column 0 begins at x = 20 and 17 falls just
// outside it.
constexpr Vector2 kPadding{17, 215};   // on the board's background, left of column 0
constexpr Vector2 kNothing{420, 700};  // no graphic there
// Has the same y as Col, so a drag to it changes x alone: from column 1 at x = 95 it is 325 to the
// right, far beyond one step.
constexpr Vector2 kBeside{420, 215};   // level with row 3, right of the board

class GestureTest : public BoardFixture, public ::testing::WithParamInterface<GestureCase> {};

// Compares the whole ordered list, so an extra, a missing or a swapped report fails the case.
TEST_P(GestureTest, ReportsTheExpectedCommands) {
  const GestureCase& c = GetParam();
  BoardSetup s;
  s.tapInput = c.setup == Setup::Tap || c.setup == Setup::Both;
  s.pointerInput = c.setup != Setup::Tap;
  StartBoard(s);
  // The flag belongs to the board, so it can be set only once StartBoard has made one; the
  // recorder follows, which keeps start-up out of its list.
  board->isBoosterSelected = c.setup == Setup::PointerArmed;
  HubRecorder hub;
  for (const Touch& t : c.touches) {
    // With a frame after each post, two moves in a row arrive as two notifications, which the step
    // counts below depend on.
    world.PostPointer(t.action, t.at);
    Frame();
  }
  EXPECT_EQ(hub.events, c.expected);
}

using A = PointerAction;

// A step needs 80 units, counted from the point of the last step. A drag to 79 makes none. A drag
// to -80 makes one, and going on to -159 adds only 79, so no second one comes. A single move of
// 170 is still one step, while 85 and then 85 more make two. With tap input the press itself
// reports nothing: columns come from moves and from the release, hence the second M3 after a drag
// that ends on column 3.
INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    ::testing::Values(
        GestureCase{"OneLongDragNotificationMakesOneStep",
                    Setup::Pointer,
                    {{A::Down, Col(1)}, {A::Move, Col(1, 170)}, {A::Up, Col(1, 170)}},
                    {"R", "D"}},
        GestureCase{"TwoShortNotificationsMakeTwoSteps",
                    Setup::Pointer,
                    {{A::Down, Col(1)}, {A::Move, Col(1, 85)}, {A::Move, Col(1, 170)}, {A::Up, Col(1, 170)}},
                    {"R", "R", "D"}},
        GestureCase{"LeftwardsToo",
                    Setup::Pointer,
                    {{A::Down, Col(4)}, {A::Move, Col(4, -80)}, {A::Move, Col(4, -159)}, {A::Up, Col(4, -159)}},
                    {"L", "D"}},
        GestureCase{"BelowTheThresholdOnlyTheReleaseDrops",
                    Setup::Pointer,
                    {{A::Down, Col(1)}, {A::Move, Col(1, 79)}, {A::Up, Col(1, 79)}},
                    {"D"}},
        GestureCase{"AnArmedBoosterTakesNoDrop", Setup::PointerArmed, {{A::Down, Col(1)}, {A::Up, Col(1)}}, {}},
        // A tap sends its column before the drop.
        GestureCase{"TapMovesThenDrops", Setup::Both, {{A::Down, Col(0)}, {A::Up, Col(0)}}, {"M0", "D"}},
        GestureCase{"DragSendsEachColumnUnderThePointer",
                    Setup::Tap,
                    {{A::Down, Col(0)}, {A::Move, Col(1)}, {A::Move, Col(3)}, {A::Up, Col(3)}},
                    {"M1", "M3", "M3"}},
        GestureCase{"ReleaseOverNothingSendsNoColumn",
                    Setup::Tap,
                    {{A::Down, Col(2)}, {A::Move, kNothing}, {A::Up, kNothing}},
                    {}},
        // The background is no column; its release drops, and the click that follows asks
        // for a drop again.
        GestureCase{"TheBackgroundIsNoColumn", Setup::Both, {{A::Down, kPadding}, {A::Up, kPadding}}, {"D", "D"}},
        // A drag released beside the board is called off: its steps stay, its drop does not come.
        GestureCase{"ADragReleasedBesideTheBoardDropsNothing",
                    Setup::Pointer,
                    {{A::Down, Col(1)}, {A::Move, Col(1, 85)}, {A::Move, kBeside}, {A::Up, kBeside}},
                    {"R", "R"}},
        GestureCase{"ADragBroughtBackOntoTheBoardDrops",
                    Setup::Pointer,
                    {{A::Down, Col(1)}, {A::Move, kBeside}, {A::Move, Col(1)}, {A::Up, Col(1)}},
                    {"R", "L", "D"}},
        GestureCase{"ADragOverTheColumnsReleasedBesideTheBoardSendsNoColumnAndNoDrop",
                    Setup::Both,
                    {{A::Down, Col(0)}, {A::Move, Col(3)}, {A::Move, kBeside}, {A::Up, kBeside}},
                    {"M3", "R", "R"}},
        // A tap is no drag: wherever it ends, it drops as before.
        GestureCase{
            "ATapBesideTheColumnsStillDrops", Setup::Pointer, {{A::Down, kPadding}, {A::Up, kPadding}}, {"D", "D"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Starts no board by itself, because the last test here needs a canvas without one.
class KeyInputTest : public BoardFixture {};

TEST_F(KeyInputTest, ArrowKeysCountOnTheFrameTheyArePressed) {
  StartBoard();
  boardObject->AddComponent<StandaloneInputController>();
  HubRecorder hub;
  // Right is posted first on purpose: the expected L, R order then comes from how the keys are
  // read, not from how they were posted.
  world.PostKey(KeyCode::RightArrow, true);
  world.PostKey(KeyCode::LeftArrow, true);
  Frame();
  EXPECT_EQ(hub.events, (Events{"L", "R"})) << "left is read before right in one frame";
  Frame();
  EXPECT_EQ(hub.events.size(), 2U) << "the frame after the press repeats nothing";
  // Both arrows go up in the frame where Down goes down, so the D can be the only new entry.
  world.PostKey(KeyCode::LeftArrow, false);
  world.PostKey(KeyCode::RightArrow, false);
  world.PostKey(KeyCode::DownArrow, true);
  Frame();
  EXPECT_EQ(hub.events, (Events{"L", "R", "D"}));
}

// Frames of 1/16 s (exact in binary), a first repeat after 4 frames, then one every 2.
class KeyRepeatTest : public KeyInputTest {
 protected:
  // Because sums of this tick carry no rounding error, the held time reaches exactly 0.25 on the
  // fourth tick and the repeat falls on a known frame.
  static constexpr float kTick = 0.0625F;
  void SetUp() override {
    KeyInputTest::SetUp();
    StartBoard();
    keys = boardObject->AddComponent<StandaloneInputController>();
    keys->repeatDelay = 0.25F;
    keys->repeatInterval = 0.125F;
  }
  // Ticks n frames and returns the hub's count of `event` so far.
  long TickAndCount(int n, const HubRecorder& hub, const std::string& event) {
    // Ticks by kTick instead of calling Frame, so the held time advances in the units the delay
    // and interval are set in. The count returned is a running total, not the number added by
    // these n frames.
    for (int i = 0; i < n; ++i) {
      world.Tick(kTick);
    }
    return std::count(hub.events.begin(), hub.events.end(), event);
  }
  // Belongs to the board object and must not be used once that is destroyed.
  StandaloneInputController* keys = nullptr;
};

TEST_F(KeyRepeatTest, AHeldArrowRepeatsAfterTheDelayAtTheInterval) {
  for (const auto& [key, event] : {std::pair{KeyCode::LeftArrow, "L"}, std::pair{KeyCode::RightArrow, "R"}}) {
    SCOPED_TRACE(event);
    HubRecorder hub;
    world.PostKey(key, true);
    struct Step {
      int frames;
      long expected;
    };
    // Held time after each row: 0, 3/16, 4/16, 5/16, 6/16, 10/16.
    for (const Step st : {Step{1, 1}, Step{3, 1}, Step{1, 2}, Step{1, 2}, Step{1, 3}, Step{4, 5}}) {
      // From 6/16 to 10/16 repeats fall due at 8/16 and 10/16, which takes the total from 3 to 5.
      EXPECT_EQ(TickAndCount(st.frames, hub, event), st.expected) << "after " << st.frames << " more frames";
    }
    world.PostKey(key, false);
    EXPECT_EQ(TickAndCount(8, hub, event), 5) << "a released key stops at once";
    world.PostKey(key, true);
    EXPECT_EQ(TickAndCount(1, hub, event), 6) << "a fresh press steps at once";
    // Three ticks after the new press the held time is 3/16, one tick short of the delay, so time
    // held before the release does not count.
    EXPECT_EQ(TickAndCount(3, hub, event), 6) << "and waits the whole delay again";
    world.PostKey(key, false);
    Frame();
  }
}

TEST_F(KeyRepeatTest, OneRepeatPerFrameAndNoneThroughAPause) {
  HubRecorder hub;
  world.PostKey(KeyCode::LeftArrow, true);
  world.Tick(kTick);
  // Two seconds cover fifteen due repeats, at 0.25, 0.375 and so on up to 2.0, yet one is reported
  // and the rest are dropped.
  world.Tick(2.0F);
  EXPECT_EQ(hub.events, (Events{"L", "L"})) << "a long frame repeats once";
  Time::SetTimeScale(0);
  EXPECT_EQ(TickAndCount(8, hub, "L"), 2) << "paused";
  Time::SetTimeScale(1);
  // Eight ticks are 0.5 s, twice the delay, so the silence cannot be a delay that merely started
  // again.
  EXPECT_EQ(TickAndCount(8, hub, "L"), 2) << "a key held through the pause needs a fresh press";
}

TEST_F(KeyRepeatTest, DownUpSpaceAndEnterDropOncePerFrameAndNeverRepeat) {
  for (const KeyCode key : {KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::Space, KeyCode::Return}) {
    SCOPED_TRACE(static_cast<int>(key));
    HubRecorder hub;
    world.PostKey(key, true);
    // Sixteen ticks last 1 s, four times the arrow keys' delay, so a repeating drop key would show
    // up here.
    EXPECT_EQ(TickAndCount(16, hub, "D"), 1);
    world.PostKey(key, false);
    Frame();
  }
  HubRecorder hub;
  for (const KeyCode key : {KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::Space, KeyCode::Return}) {
    world.PostKey(key, true);
  }
  EXPECT_EQ(TickAndCount(1, hub, "D"), 1) << "four drop keys in one frame are one drop";
}

TEST_F(KeyRepeatTest, EnterPressesTheShownDefaultButtonInsteadOfDropping) {
  GameObject* dialog = GameObject::Create("Dialog", canvas);
  dialog->transform().Anchor({0, 0}, {100, 50}, {400, 800});
  dialog->AddComponent<Image>();
  int presses = 0;
  dialog->AddComponent<Button>()->onClick.Add([&presses] { ++presses; });
  dialog->AddComponent<DefaultButton>();
  Frame();
  HubRecorder hub;
  world.PostKey(KeyCode::Return, true);
  Frame();
  // The key has to come up here, since a held Enter never drops again and the second post below
  // must count as a fresh press.
  world.PostKey(KeyCode::Return, false);
  Frame();
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(hub.events.empty()) << "the dialog took the Enter";
  // The dialog is hidden, not destroyed, so this shows that a default button takes Enter only
  // while it is active.
  dialog->SetActive(false);
  world.PostKey(KeyCode::Return, true);
  Frame();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(hub.events, (Events{"D"})) << "with the dialog gone Enter drops again";
}

TEST_F(KeyInputTest, EscapeDuringAPressCallsItOffAndOpensNothing) {
  StartBoard();
  // Reads the keys after the board's input has had its turn.
  struct EscapeProbe : Component {
    int downs = 0;
    int ups = 0;
    void Update() override {
      downs += Input::GetKeyDown(KeyCode::Escape) ? 1 : 0;
      ups += Input::GetKeyUp(KeyCode::Escape) ? 1 : 0;
    }
  };
  auto* probe = GameObject::Create("Probe")->AddComponent<EscapeProbe>();
  HubRecorder hub;
  PressAt(Col(1));
  // Moves from x = 95 to 180: that is inside column 3, which gives M3, and 85 from the press,
  // which gives R.
  MoveTo(Col(1, 85));
  world.PostKey(KeyCode::Escape, true);
  Frame();
  world.PostKey(KeyCode::Escape, false);
  Frame();
  // Without the Escape this move to x = 265 would report column 4 and a second step, and the
  // release would drop.
  MoveTo(Col(1, 170));
  ReleaseAt(Col(1, 170));
  EXPECT_EQ(hub.events, (Events{"M3", "R"})) << "no step, column or drop after the Escape";
  // The sum covers both edges: the key's release is withheld from other readers as well as its
  // press.
  EXPECT_EQ(probe->downs + probe->ups, 0) << "the Escape was the press's, not the menu's";

  // Without a press in progress Escape is everybody's, and the next press is not called off.
  world.PostKey(KeyCode::Escape, true);
  Frame();
  world.PostKey(KeyCode::Escape, false);
  Frame();
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 1);
  hub.events.clear();
  // A full tap that still reports its column and its drop shows that no cancelled state is left
  // over from the idle Escape.
  ClickAt(Col(3));
  EXPECT_EQ(hub.events, (Events{"M3", "D"}));
}

TEST_F(KeyInputTest, AReleaseWithoutABoardDropsNothing) {
  GameObject* pad = GameObject::Create("Pad", canvas);
  pad->transform().Anchor({0, 0}, {100, 100}, {100, 100});
  pad->AddComponent<Image>();
  // StartBoard is not called, so this controller finds no board when the pointer is released.
  pad->AddComponent<PointerInputController>();
  HubRecorder hub;
  PressAt({100, 100});
  ReleaseAt({100, 100});
  EXPECT_EQ(hub.events, (Events{"D"})) << "only the click, which needs no board, asks for a drop";
}

}  // namespace
}  // namespace quarrow::test
