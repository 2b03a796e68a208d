// A seeded, scripted session from a stored board: every landing settles into a board the
// rules allow, and replaying the session ends in the same stored record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace quarrow::test {
namespace {

class GoldenSessionTest : public BoardFixture {
 protected:
  // One player command before a drop: keys, a drag, or a tap on a column.
  enum class Command { Left, Right, Drag, Tap, None };

  // Plays the script from the stored board; returns the stored record at the end.
  std::string Play(std::uint64_t seed) {
    Random::InitState(seed);
    BoardSetup s;
    s.level = LevelType::Infinite;
    s.coinProbability = 0.5F;
    s.rows = {". . . . .", ". . . . .",  ". . . . .",   "2 . . . .",
              "8 . . . 4", "4 2 . 32 8", "16 8 4 2 16", "64 4 32 8 2"};
    s.highest = 64;
    s.startIndex = 1;
    s.endIndex = 5;
    s.currentNumber = 2;
    s.nextNumber = 4;
    StartBoard(s);

    const Command script[] = {Command::Left, Command::Tap,  Command::Right, Command::Drag, Command::None,
                              Command::Tap,  Command::Left, Command::Left,  Command::Drag, Command::Right};
    const int taps[] = {0, 4, 1, 3, 2};
    int tap = 0;
    for (int turn = 0; turn < 40 && !Record().IsGameOver(); ++turn) {
      switch (script[turn % std::size(script)]) {
        case Command::Left:
          world.PostKey(KeyCode::LeftArrow, true);
          Frame();
          world.PostKey(KeyCode::LeftArrow, false);
          break;
        case Command::Right:
          InputController::Right.Invoke();
          break;
        case Command::Drag:
          DragFromTo(CellCentre({2, 5}), CellCentre({2, 5}) + Vector2{-90, 0}, 3);
          break;
        case Command::Tap:
          ClickAt(CellCentre({taps[tap++ % 5], 6}));
          break;
        case Command::None:
          break;
      }
      Frame();
      InputDown();  // ignored when the drag or tap already dropped the brick
      Settle();
      if (Record().IsGameOver()) {
        break;
      }
      ExpectSettled(turn);
    }
    Step(1);
    return PlayerPrefs::GetString(kGameId);
  }

  // A settled board has no brick above a gap and no two equal bricks side by side.
  void ExpectSettled(int turn) const {
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 8; ++y) {
        const NumberedBrick* b = board->BrickAt({x, y});
        if (b == nullptr) {
          continue;
        }
        EXPECT_TRUE(y == 0 || board->BrickAt({x, y - 1}) != nullptr)
            << "turn " << turn << ": floating " << x << "," << y;
        for (const Vector2Int n : board->GetAdjacentCoords({x, y})) {
          const NumberedBrick* o = board->BrickAt(n);
          EXPECT_TRUE(o == nullptr || o->Number() != b->Number()) << "turn " << turn << ": unmerged " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
    EXPECT_GE(board->nextBrick->Number(), GameController_Quarrow::StepValue(board->startIndex));
  }

  void Forget() {
    DestroyImmediate(boardObject);
    ForgetProgress();
    for (const StoreEntry& e : PlayerPrefs::Store()->All()) {
      EXPECT_EQ(PlayerPrefs::DeleteKey(e.key), SaveResult::Saved);
    }
  }
};

TEST_F(GoldenSessionTest, ASeededSessionAlwaysEndsInTheSameRecord) {
  const std::string first = Play(2024);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("\"score\":"), std::string::npos);
  Forget();
  const std::string second = Play(2024);
  EXPECT_EQ(first, second);
  Forget();
  EXPECT_NE(Play(7), first) << "another seed plays another game";
}

}  // namespace
}  // namespace quarrow::test
