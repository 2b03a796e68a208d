// The falling-brick loop: new and restored games, the drop and its timing, sideways moves,
// landing, game over, and the record written on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace quarrow::test {
namespace {

using Rows = std::vector<std::string>;

const Rows kEmpty(8, ". . . . .");

class GameLoopTest : public BoardFixture {
 protected:
  int Column() const { return board->currentBrickCoords.x; }
  int Row() const { return board->currentBrickCoords.y; }
};

TEST_F(GameLoopTest, ANewGameDrawsTheNextBrickFirstThenTheCurrentOne) {
  struct Case {
    LevelType level;
    int endRow;  // draws are rows 1 … endRow − 1 of the table
  };
  for (const Case c : {Case{LevelType::Simple, 5}, Case{LevelType::Infinite, 3}}) {
    for (const std::uint64_t seed : {3U, 11U, 29U}) {
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << " seed " << seed);
      Random::InitState(seed);
      BoardSetup s;
      s.level = c.level;
      StartBoard(s);
      Random::InitState(seed);
      const std::int64_t next = std::int64_t{1} << Random::Range(1, c.endRow);
      const std::int64_t current = std::int64_t{1} << Random::Range(1, c.endRow);
      EXPECT_EQ(board->nextBrick->Number(), next);
      EXPECT_EQ(Current()->Number(), current);
      EXPECT_EQ(Record().Score(), 0);
      EXPECT_EQ(Record().NextBrick(), next) << "the new game is saved";
      DestroyImmediate(boardObject);
      ForgetProgress();
      PlayerPrefs::DeleteKey(kGameId);
    }
  }
}

TEST_F(GameLoopTest, TheSpawnCellIsTheTopOfTheCentreColumnAndColumnStripsAlternate) {
  struct Case {
    int width;
    int spawnColumn;
  };
  for (const Case c : {Case{5, 2}, Case{6, 3}, Case{1, 0}}) {
    SCOPED_TRACE(c.width);
    BoardSetup s;
    s.size = {c.width, 8};
    StartBoard(s);
    EXPECT_EQ(board->currentBrickCoords, (Vector2Int{c.spawnColumn, 7}));
    ASSERT_EQ(columnsObject->childCount(), c.width);
    for (int i = 0; i < c.width; ++i) {
      const auto* strip = columnsObject->GetChild(i)->GetComponent<Image>();
      EXPECT_FLOAT_EQ(strip->color.a, i % 2 == 0 ? 0.2F : 0.55F);
      EXPECT_EQ(columnsObject->GetChild(i)->transform().position().x, CellCentre({i, 0}).x);
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    PlayerPrefs::DeleteKey(kGameId);
  }
}

TEST_F(GameLoopTest, AFallingBrickRefusesMovesAndASecondDrop) {
  StartBoard();
  InputDown();
  EXPECT_TRUE(board->isFalling);
  EXPECT_EQ(Row(), 6) << "the drop takes its first step at once";
  InputController::Left.Invoke();
  InputController::Right.Invoke();
  InputController::Move.Invoke(0);
  EXPECT_EQ(Column(), 2);
  Step(0.05F);
  InputDown();
  EXPECT_EQ(Row(), 6) << "a second drop neither steps nor restarts the timer";
  Step(0.06F);
  EXPECT_EQ(Row(), 5);
}

TEST_F(GameLoopTest, TheFallStepsOncePerIntervalAtMostOncePerFrameAndCarriesTheRemainder) {
  StartBoard();
  InputDown();
  ASSERT_EQ(Row(), 6);
  world.Tick(0.35F);
  EXPECT_EQ(Row(), 5) << "one step however long the frame";
  for (const int expected : {4, 3, 3}) {
    world.Tick(0.001F);
    EXPECT_EQ(Row(), expected);
  }
  // However long a brick waited, its drop restarts the timer.
  Step(3);
  ASSERT_FALSE(board->isFalling);
  InputDown();
  EXPECT_EQ(Row(), 6);
  Step(0.08F);
  EXPECT_EQ(Row(), 6);
  Step(0.02F);
  EXPECT_EQ(Row(), 5);
}

TEST_F(GameLoopTest, ColumnTapsStopAtOccupiedCellsOfTheBrickRow) {
  BoardSetup s;
  // Column 3 is full up to the top row, next to the spawn cell.
  s.rows = {". . . 8 .", ". . . 4 .", ". . . 8 .", ". . . 4 .", ". . . 8 .", ". . . 4 .", ". . . 8 .", ". . . 4 ."};
  StartBoard(s);
  struct Case {
    int tap;
    int expected;
  };
  for (const Case c : {Case{4, 2}, Case{3, 2}, Case{2, 2}, Case{0, 0}, Case{2, 2}, Case{-1, 2}, Case{9, 2}}) {
    InputController::Move.Invoke(c.tap);
    EXPECT_EQ(Column(), c.expected) << "tap " << c.tap;
  }
  InputController::Right.Invoke();
  EXPECT_EQ(Column(), 2) << "an occupied neighbour refuses the step";
  InputController::Left.Invoke();
  EXPECT_EQ(Column(), 1);
  EXPECT_EQ(Current()->transform().position().x, CellCentre({1, 7}).x);
}

TEST_F(GameLoopTest, ALandingNextToUnequalBricksSpawnsTheNextBrickAtOnce) {
  BoardSetup s;
  s.rows = kEmpty;
  s.rows[7] = ". 8 . 4 .";
  s.currentNumber = 2;
  s.nextNumber = 16;
  StartBoard(s);
  const int landingPlays = Plays(SoundId::Landing);
  Drop();
  EXPECT_EQ(LiveRows()[7], ". 8 2 4 .");
  EXPECT_EQ(Plays(SoundId::Landing), landingPlays + 1);
  EXPECT_EQ(Current()->Number(), 16) << "the preview's number comes next";
  EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
  EXPECT_TRUE(Current()->spriteBack->gameObject()->activeSelf());
  EXPECT_EQ(Record().CurrentBrick(), 16);
  EXPECT_EQ(Record().NextBrick(), board->nextBrick->Number());
  EXPECT_EQ(Record().SnapshotCount(), 1U) << "the landing pushed an undo snapshot";
}

TEST_F(GameLoopTest, OnlyABlockedSpawnCellEndsTheGame) {
  struct Case {
    const char* name;
    Rows rows;
    std::int64_t current;
    bool over;
  };
  const Case cases[] = {
      {"FullSpawnColumn",
       {". . . . .", ". . 4 . .", ". . 8 . .", ". . 4 . .", ". . 8 . .", ". . 4 . .", ". . 8 . .", ". . 4 . ."},
       2,
       true},
      {"MergeFreesTheSpawnCell",
       {". . . . .", ". . 2 . .", ". . 8 . .", ". . 4 . .", ". . 8 . .", ". . 4 . .", ". . 8 . .", ". . 4 . ."},
       2,
       false},
      {"OtherColumnFull",
       {"8 . . . .", "4 . . . .", "8 . . . .", "4 . . . .", "8 . . . .", "4 . . . .", "8 . . . .", "4 . . . ."},
       2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardSetup s;
    s.rows = c.rows;
    s.currentNumber = c.current;
    StartBoard(s);
    int overs = 0;
    board->GameOver.Add([&] { ++overs; });
    Drop();
    EXPECT_EQ(overs, c.over ? 1 : 0);
    EXPECT_EQ(Record().IsGameOver(), c.over);
    EXPECT_EQ(board->IsAnimating(), c.over) << "game over keeps the board blocked";
    if (c.over) {
      InputDown();
      InputController::Left.Invoke();
      Step(1);
      EXPECT_EQ(overs, 1);
      ForgetProgress();
      auto* stored = UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
      ASSERT_NE(stored, nullptr);
      EXPECT_TRUE(stored->IsGameOver()) << "the end of the game is stored";
    } else {
      EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    PlayerPrefs::DeleteKey(kGameId);
  }
}

TEST_F(GameLoopTest, AnArmedBoosterFreezesTheFallButTakesNoDownCommandWhileABrickIsInTheAir) {
  StartBoard();
  InputDown();
  ASSERT_EQ(Row(), 6);
  board->isBoosterSelected = true;
  Step(1);
  EXPECT_EQ(Row(), 6);
  InputDown();
  EXPECT_EQ(board->targetClicks, 0);
  EXPECT_FALSE(board->IsAnimating());
  EXPECT_EQ(Row(), 6);
}

TEST_F(GameLoopTest, AnArmedUndoTakesTheDownCommandOnASettledBoard) {
  StartBoard();
  board->isBoosterSelected = true;
  InputDown();
  EXPECT_EQ(board->targetClicks, 1);
  EXPECT_TRUE(board->IsAnimating());
  EXPECT_EQ(Row(), 7);
}

TEST_F(GameLoopTest, ABrickSavedMidFallResumesWaitingAtItsRow) {
  BoardSetup s;
  s.rows = kEmpty;
  s.rows[7] = "2 4 . 8 16";
  s.currentNumber = 32;
  s.nextNumber = 64;
  StartBoard(s);
  Drop();  // lands on the floor: one undo snapshot
  ASSERT_EQ(Record().SnapshotCount(), 1U);
  const std::int64_t falling = Current()->Number();
  const std::int64_t next = board->nextBrick->Number();
  InputController::Right.Invoke();
  InputDown();
  Step(0.25F);
  ASSERT_EQ(board->currentBrickCoords, (Vector2Int{3, 4}));
  const Rows before = LiveRows();

  DestroyImmediate(boardObject);
  ForgetProgress();
  BoardSetup resumed;
  resumed.rows.clear();
  StartBoard(resumed);
  EXPECT_EQ(LiveRows(), before);
  EXPECT_EQ(board->currentBrickCoords, (Vector2Int{3, 4}));
  EXPECT_FALSE(board->isFalling);
  EXPECT_EQ(Current()->Number(), falling);
  EXPECT_TRUE(Current()->spriteBack->gameObject()->activeSelf());
  EXPECT_EQ(Current()->transform().position().y, CellCentre({3, 4}).y);
  EXPECT_EQ(board->nextBrick->Number(), next);
  EXPECT_EQ(Record().SnapshotCount(), 0U) << "undo never reaches back before the board was built";
  Step(1);
  EXPECT_EQ(board->currentBrickCoords, (Vector2Int{3, 4})) << "it waits for the next drop";
  InputDown();
  EXPECT_EQ(board->currentBrickCoords, (Vector2Int{3, 3}));
}

TEST_F(GameLoopTest, RecordsThatCannotBeResumedStartANewGame) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> field;
    bool gameOver;
  };
  std::vector<std::int64_t> full(40, 0);
  full[0] = 8;
  const Case cases[] = {
      {"WrongSize", std::vector<std::int64_t>(39, 2), false},
      {"NoBoard", {}, false},
      {"GameOver", full, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_unique<GameStateQuarrow>();
    record->SetField(c.field);
    record->SetIsGameOver(c.gameOver);
    record->SetScore(77);
    UserProgress::Current().SetGameState(kGameId, std::move(record));
    StartBoard();
    EXPECT_EQ(LiveRows(), kEmpty);
    EXPECT_EQ(Record().Score(), 0);
    EXPECT_FALSE(Record().IsGameOver());
    EXPECT_EQ(Record().GetField(), std::vector<std::int64_t>(40, 0)) << "the first save overwrites the old board";
    DestroyImmediate(boardObject);
    ForgetProgress();
    PlayerPrefs::DeleteKey(kGameId);
  }
}

TEST_F(GameLoopTest, ARestoredWindowOutsideTheTableIsRecomputedFromTheHighestBrick) {
  struct Case {
    const char* name;
    std::int64_t highest;
    int start;
    int end;
    bool repaired;
  };
  const Case cases[] = {
      {"NoMergeYet", 0, 0, 0, true},  // ln 0 gives the lowest integer: the first table row
      {"StartBelowOne", 128, 0, 5, true},  {"EndBelowOne", 2048, 3, 0, true}, {"Empty", 128, 4, 4, true},
      {"PastTheTable", 128, 50, 70, true}, {"Valid", 2048, 5, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    BoardSetup s;
    s.rows = kEmpty;
    s.level = LevelType::Infinite;
    s.highest = c.highest;
    s.startIndex = c.start;
    s.endIndex = c.end;
    StartBoard(s);
    EXPECT_EQ(log.Contains("setting new start and end index"), c.repaired);
    if (c.repaired) {
      const int h = c.highest == 0 ? std::numeric_limits<int>::min() : GameController_Quarrow::StepRow(c.highest);
      EXPECT_EQ(board->highestIndex, h);
      if (h <= 3) {
        EXPECT_EQ(board->startIndex, 1);
        EXPECT_EQ(board->endIndex, 3);
      } else if (h <= 7) {
        EXPECT_EQ(board->startIndex, 1);
        EXPECT_EQ(board->endIndex, 5);
      } else {
        EXPECT_EQ(board->startIndex, board->endIndex - 3);
      }
    } else {
      EXPECT_EQ(board->startIndex, c.start);
      EXPECT_EQ(board->endIndex, c.end);
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    PlayerPrefs::DeleteKey(kGameId);
  }
}

TEST_F(GameLoopTest, AStoredBrickOffTheBoardOrOnABrickWaitsAtTheSpawnCell) {
  for (const Vector2Int stored : {Vector2Int{9, 3}, Vector2Int{2, -4}, Vector2Int{0, 0}}) {
    SCOPED_TRACE(testing::Message() << stored.x << "," << stored.y);
    BoardSetup s;
    s.rows = kEmpty;
    s.rows[7] = "4 . . . .";
    s.current = stored;
    StartBoard(s);
    EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
    Drop();
    EXPECT_EQ(LiveRows()[7], "4 . 2 . .");
    DestroyImmediate(boardObject);
    ForgetProgress();
    PlayerPrefs::DeleteKey(kGameId);
  }
}

}  // namespace
}  // namespace quarrow::test
