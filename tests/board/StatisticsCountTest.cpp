// The statistics as the board counts them: over games that end at game over, are revived,
// restarted in progress or restarted before a landing, and over a landing cut short by a
// kill at any frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "boosters/LastChance.h"
#include "progress/Statistics.h"

namespace quarrow::test {
namespace {

// Column 0 makes a cascade of three merges for a 2 steered onto it (2 + 2, 4 + 4, 8 + 8 = 16,
// 9 points); the centre column is full to the row below the spawn cell, so that a brick
// dropped there ends the game at once.
const std::vector<std::string> kCascadeThenFull = {
    ". . . . .",  //
    ". . 4 . .",  //
    ". . 8 . .",  //
    ". . 4 . .",  //
    ". . 8 . .",  //
    "2 . 4 . .",  //
    "4 . 8 . .",  //
    "8 . 4 . .",
};

class StatisticsCountTest : public BoardFixture {
 protected:
  static PlayFigures Figures(LevelType level = LevelType::Simple) { return Statistics::Current().Of(kGameId, level); }

  static BoardSetup WithCoins() {
    BoardSetup s;
    s.coinProbability = 1;  // a coin after every merge pass
    return s;
  }
  static BoardSetup StoredCascade() {
    BoardSetup s = WithCoins();
    s.rows = kCascadeThenFull;
    s.currentNumber = 2;
    s.nextNumber = 2;
    s.highest = 8;
    return s;
  }
  void DropInColumn0() {
    InputController::Left.Invoke();
    InputController::Left.Invoke();
    Drop();
  }
  void DropNumber(std::int64_t number) {
    Current()->SetNumber(number);
    Drop();
  }
  // As the menu's restart: the record marked over and stored, then a new board.
  void Restart() {
    Record().Reset();
    UserProgress::Current().SaveGameState(kGameId);
    DestroyImmediate(boardObject);
    StartBoard(WithCoins());
  }
};

TEST_F(StatisticsCountTest, EveryFigureFollowsGamesThatEndRevivedRestartedAndUnplayed) {
  StartBoard(StoredCascade());
  DropInColumn0();
  PlayFigures expected;
  expected.bestScore = 9;
  expected.highestBrick = 16;
  expected.longestCascade = 3;
  expected.merges = 3;
  expected.coins = 3;
  EXPECT_EQ(Figures(), expected) << "the running game counts its merges, not yet as a game played";

  DropNumber(2);  // onto the full centre column
  ASSERT_TRUE(Record().IsGameOver());
  expected.gamesPlayed = 1;
  expected.scoreSum = 9;
  expected.lastScores = {9};
  EXPECT_EQ(Figures(), expected) << "played at its game over";
  EXPECT_EQ(Figures().AverageScore(), 9);

  // A revive clears the top two rows; an 8 onto the centre 8 adds 4 points to the same game.
  board->LastChance({LastChanceType::LinesHorizontal, 1, 2});
  Step(1.5F);
  Settle();
  ASSERT_FALSE(Record().IsGameOver());
  DropNumber(8);
  ASSERT_EQ(Record().Score(), 13);
  expected.scoreSum = 13;
  expected.bestScore = 13;
  expected.lastScores = {13};
  expected.merges = 4;
  expected.coins = 4;
  EXPECT_EQ(Figures(), expected) << "a revived game is still the one game";

  Restart();  // of the revived game, counted already
  EXPECT_EQ(Figures(), expected);

  DropNumber(2);
  DropNumber(2);  // 2 + 2
  ASSERT_EQ(Record().Score(), 2);
  Restart();  // in progress, after two landings
  expected.gamesPlayed = 2;
  expected.scoreSum = 15;
  expected.lastScores = {13, 2};
  expected.merges = 5;
  expected.coins = 5;
  EXPECT_EQ(Figures(), expected);
  EXPECT_EQ(Figures().AverageScore(), 7);

  Restart();  // before any landing: no game played
  EXPECT_EQ(Figures(), expected);
  EXPECT_EQ(Figures(LevelType::Infinite), PlayFigures{});

  DestroyImmediate(boardObject);
  ForgetProgress();
  EXPECT_EQ(Figures(), expected) << "stored as they happened";
}

TEST_F(StatisticsCountTest, ALandingCutShortAtAnyFrameCountsItsCascadeOnce) {
  for (int killAt = 0; killAt <= 150; killAt += 3) {
    SCOPED_TRACE(testing::Message() << "killed " << killAt << " frames after the drop");
    StartBoard(StoredCascade());
    InputController::Left.Invoke();
    InputController::Left.Invoke();
    InputDown();
    for (int i = 0; i < killAt; ++i) {
      Frame();
    }
    // The kill: nothing of this process survives but the store.
    DestroyImmediate(boardObject);
    ForgetProgress();

    StartBoard(WithCoins());
    Settle();
    if (Record().Score() == 0) {
      Drop();  // killed during the fall: the brick waits where it was stored
    }
    ASSERT_EQ(Record().Score(), 9);
    const PlayFigures f = Figures();
    EXPECT_EQ(f.merges, 3);
    EXPECT_EQ(f.longestCascade, 3);
    EXPECT_EQ(f.highestBrick, 16);
    EXPECT_EQ(f.bestScore, 9);
    EXPECT_LE(f.coins, 3) << "a finished landing pays no coin again";
    EXPECT_EQ(f.gamesPlayed, 0);

    DestroyImmediate(boardObject);
    ForgetProgress();
    for (const char* key : {kGameId, kStatisticsKey}) {
      EXPECT_EQ(PlayerPrefs::DeleteKey(key), SaveResult::Saved);
    }
  }
}

}  // namespace
}  // namespace quarrow::test
