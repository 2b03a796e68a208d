// Pointer gestures, column taps and keys as the input hub reports them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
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
  HubRecorder(const HubRecorder&) = delete;
  HubRecorder& operator=(const HubRecorder&) = delete;
  Events events;

 private:
  ScopedConnection<> left_, right_, down_;
  ScopedConnection<int> move_;
};

struct Touch {
  PointerAction action;
  Vector2 at;
};

// Which input components the board carries, and whether a booster is armed.
enum class Setup { Pointer, Tap, Both, PointerArmed };

struct GestureCase {
  const char* name;
  Setup setup;
  std::vector<Touch> touches;
  Events expected;
};

// Centre of column c in row 3, and points beside the columns.
constexpr Vector2 Col(int c, float dx = 0) { return {45 + 50 * static_cast<float>(c) + dx, 215}; }
constexpr Vector2 kPadding{17, 215};   // on the board's background, left of column 0
constexpr Vector2 kNothing{420, 700};  // no graphic there

class GestureTest : public BoardFixture, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(GestureTest, ReportsTheExpectedCommands) {
  const GestureCase& c = GetParam();
  BoardSetup s;
  s.tapInput = c.setup == Setup::Tap || c.setup == Setup::Both;
  s.pointerInput = c.setup != Setup::Tap;
  StartBoard(s);
  board->isBoosterSelected = c.setup == Setup::PointerArmed;
  HubRecorder hub;
  for (const Touch& t : c.touches) {
    world.PostPointer(t.action, t.at);
    Frame();
  }
  EXPECT_EQ(hub.events, c.expected);
}

using A = PointerAction;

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
        GestureCase{"TheBackgroundIsNoColumn", Setup::Both, {{A::Down, kPadding}, {A::Up, kPadding}}, {"D", "D"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

class KeyInputTest : public BoardFixture {};

TEST_F(KeyInputTest, ArrowKeysCountOnTheFrameTheyArePressed) {
  StartBoard();
  boardObject->AddComponent<StandaloneInputController>();
  HubRecorder hub;
  world.PostKey(KeyCode::RightArrow, true);
  world.PostKey(KeyCode::LeftArrow, true);
  Frame();
  EXPECT_EQ(hub.events, (Events{"L", "R"})) << "left is read before right in one frame";
  Frame();
  EXPECT_EQ(hub.events.size(), 2U) << "holding a key repeats nothing";
  world.PostKey(KeyCode::LeftArrow, false);
  world.PostKey(KeyCode::RightArrow, false);
  world.PostKey(KeyCode::DownArrow, true);
  Frame();
  EXPECT_EQ(hub.events, (Events{"L", "R", "D"}));
}

TEST_F(KeyInputTest, AReleaseWithoutABoardDropsNothing) {
  GameObject* pad = GameObject::Create("Pad", canvas);
  pad->transform().Anchor({0, 0}, {100, 100}, {100, 100});
  pad->AddComponent<Image>();
  pad->AddComponent<PointerInputController>();
  HubRecorder hub;
  PressAt({100, 100});
  ReleaseAt({100, 100});
  EXPECT_EQ(hub.events, (Events{"D"})) << "only the click, which needs no board, asks for a drop";
}

}  // namespace
}  // namespace quarrow::test
