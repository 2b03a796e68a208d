// Input made while the dropped brick falls or lands steers the next brick when it spawns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/World.h"

namespace quarrow::test {
namespace {

class InputBufferTest : public BoardFixture {
 protected:
  // Drops the waiting brick and lets one frame pass, so what follows is a gesture of its own.
  NumberedBrick* DropAndLeaveTheFrame() {
    NumberedBrick* dropped = Current();
    InputDown();
    Frame();
    EXPECT_TRUE(board->isFalling);
    return dropped;
  }
  // Frames until a new current brick has spawned (at most 5 s).
  void UntilTheNextBrick(const NumberedBrick* dropped) {
    for (int i = 0; i < 300 && Current() == dropped; ++i) {
      Frame();
    }
    ASSERT_NE(Current(), dropped) << "no next brick spawned";
  }
};

// Columns: 5, the spawn column is 2.
struct BufferCase {
  const char* name;
  std::function<void()> duringTheFall;
  int column;  // of the next brick once it spawned
  bool falling;
};

TEST_F(InputBufferTest, TheLatestGestureDuringTheFallSteersTheNextBrick) {
  const auto left = [] { InputController::Left.Invoke(); };
  const auto right = [] { InputController::Right.Invoke(); };
  const auto column = [](int c) { return [c] { InputController::Move.Invoke(c); }; };
  const auto down = [] { InputController::Down.Invoke(); };
  const auto seq = [](std::vector<std::function<void()>> fs) {
    return [fs] {
      for (const auto& f : fs) {
        f();
      }
    };
  };
  const BufferCase cases[] = {
      {"nothing", [] {}, 2, false},
      {"a tap on a column", seq({column(0), down}), 0, true},
      {"a tap and its click", seq({column(4), down, down}), 4, true},
      {"two steps left", seq({left, left}), 0, false},
      {"a step and a drop", seq({right, down}), 3, true},
      {"a drop alone", down, 2, true},
      {"a drag over the columns", seq({column(0), column(1), column(4), down}), 4, true},
      {"a new gesture replaces the dropped one", seq({column(0), down, right}), 3, false},
      {"steps beyond the edge stop there", seq({right, right, right, right}), 4, false},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartBoard();
    const NumberedBrick* dropped = DropAndLeaveTheFrame();
    c.duringTheFall();
    EXPECT_EQ(board->currentBrickCoords.x, 2) << "the falling brick keeps its column";
    UntilTheNextBrick(dropped);
    EXPECT_EQ(board->currentBrickCoords.x, c.column);
    EXPECT_EQ(board->isFalling, c.falling);
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

TEST_F(InputBufferTest, ATapOnTheBoardDuringTheFallSteersAndDropsTheNextBrick) {
  StartBoard();
  const NumberedBrick* dropped = DropAndLeaveTheFrame();
  ClickAt(CellCentre({0, 3}));
  UntilTheNextBrick(dropped);
  EXPECT_EQ(board->currentBrickCoords.x, 0);
  EXPECT_TRUE(board->isFalling) << "the tap's drop came too";
  Settle();
  EXPECT_NE(board->BrickAt({0, 0}), nullptr) << "the second brick landed in the tapped column";
}

TEST_F(InputBufferTest, TheReleaseThatDropsAndItsClickDoNotDropTheNextBrick) {
  StartBoard();
  const NumberedBrick* dropped = Current();
  ClickAt(CellCentre({1, 3}));  // a tap's column, drop and the click's second drop, one frame
  ASSERT_TRUE(board->isFalling);
  UntilTheNextBrick(dropped);
  EXPECT_FALSE(board->isFalling);
  EXPECT_EQ(board->currentBrickCoords.x, 2);
}

TEST_F(InputBufferTest, ATapMeantForAnArmedBoosterSteersNothingLater) {
  StartBoard();
  const NumberedBrick* dropped = DropAndLeaveTheFrame();
  board->isBoosterSelected = true;
  InputController::Move.Invoke(0);
  InputController::Left.Invoke();
  board->isBoosterSelected = false;
  UntilTheNextBrick(dropped);
  EXPECT_EQ(board->currentBrickCoords.x, 2);
}

}  // namespace
}  // namespace quarrow::test
