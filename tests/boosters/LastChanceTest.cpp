// The last-chance revive on the falling-brick board: what each record clears, the board
// settling, and play going on with a new brick and no undo.
#include "boosters/LastChance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/KeyValueStore.h"

namespace quarrow::test {
namespace {

class LastChanceTest : public BoardFixture {
 protected:
  // Starts `rows` and drops the current brick (8) onto the centre column, which ends the game.
  void EndGame(std::vector<std::string> rows) {
    BoardSetup s;
    s.rows = std::move(rows);
    s.currentNumber = 8;
    s.nextNumber = 4;
    s.highest = 128;
    StartBoard(s);
    UserProgress::Current().SetCurrentGameId(kGameId);
    gameOverConnection_ = ScopedConnection<>(board->GameOver, [this] { ++gameOvers; });
    Drop();
    ASSERT_TRUE(Record().IsGameOver());
    ASSERT_EQ(gameOvers, 1);
  }
  void Revive(const LastChance& record) {
    board->LastChance(record);
    Step(1.5F);
    Settle();
  }
  void NextCase() {
    gameOverConnection_ = {};
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
    gameOvers = 0;
  }

  int gameOvers = 0;

 private:
  ScopedConnection<> gameOverConnection_;
};

// The centre column reaches up to row 6; no two neighbours carry the same number.
const std::vector<std::string> kFull = {
    ". . . . .",   //
    ". . 2 . .",   //
    ". . 4 . .",   //
    ". . 32 . .",  //
    "4 2 16 2 4",  //
    "2 4 8 4 2",   //
    "4 2 16 2 4",  //
    "2 4 8 4 2",
};

TEST_F(LastChanceTest, EachRecordClearsItsCellsThenTheBoardSettlesAndPlayGoesOn) {
  struct Case {
    const char* name;
    LastChance record;
    std::vector<std::string> after;  // settled, before the new brick lands
  };
  using T = LastChanceType;
  const std::vector<std::string> sidesOnly = {". . . . .", ". . . . .", ". . . . .", ". . . . .",
                                              "4 2 . 2 4", "2 4 . 4 2", "4 2 . 2 4", "2 4 . 4 2"};
  const Case cases[] = {
      {"Numbers up to 4",
       {T::Numbers, 4, 1},
       {". . . . .", ". . . . .", ". . 8 . .", ". . 32 . .", ". . 16 . .", ". . 8 . .", ". . 16 . .", ". . 8 . ."}},
      {"CrossLines: row 4 and column 2", {T::CrossLines, 1, 1}, sidesOnly},
      {"LinesHorizontal: the top two rows",
       {T::LinesHorizontal, 1, 2},
       {". . . . .", ". . . . .", ". . 4 . .", ". . 32 . .", "4 2 16 2 4", "2 4 8 4 2", "4 2 16 2 4", "2 4 8 4 2"}},
      {"LinesHorizontal beyond the board's height clears it all",
       {T::LinesHorizontal, 1, 99},
       std::vector<std::string>(8, ". . . . .")},
      {"LinesVertical: the three middle columns",
       {T::LinesVertical, 1, 3},
       {". . . . .", ". . . . .", ". . . . .", ". . . . .", "4 . . . 4", "2 . . . 2", "4 . . . 4", "2 . . . 2"}},
      {"LinesVertical below 1 clears the centre column", {T::LinesVertical, 1, 0}, sidesOnly},
      {"Explosion around the centre cell",
       {T::Explosion, 1, 1},
       {". . . . .", ". . . . .", ". . . . .", ". . 8 . .", "4 . 2 . 4", "2 4 8 4 2", "4 2 16 2 4", "2 4 8 4 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndGame(kFull);
    Revive(c.record);
    EXPECT_EQ(LiveRows(), c.after);
    EXPECT_FALSE(Record().IsGameOver());
    EXPECT_EQ(Record().SnapshotCount(), 0U) << "no undo after a revive";
    // The next brick's number falls from the spawn cell, and the revived game is stored.
    EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
    EXPECT_EQ(Current()->Number(), 4);
    GameStateQuarrow stored;
    std::string error;
    ASSERT_TRUE(stored.FromJson(PlayerPrefs::GetString(kGameId, ""), error)) << error;
    EXPECT_FALSE(stored.IsGameOver());
    EXPECT_EQ(stored.GetField(), Record().GetField());
    Drop();
    EXPECT_FALSE(Record().IsGameOver());
    EXPECT_EQ(gameOvers, 1);
    NextCase();
  }
}

TEST_F(LastChanceTest, ARecordThatLeavesTheSpawnCellTakenAlsoClearsTheCentreColumn) {
  // Only 2s go, none of them in the full centre column.
  EndGame({
      ". . . . .",    //
      ". . 128 . .",  //
      ". . 64 . .",   //
      ". . 32 . .",   //
      ". . 16 . .",   //
      ". . 8 . .",    //
      "8 2 16 2 8",   //
      "2 8 4 8 2",
  });
  Revive({LastChanceType::Numbers, 2, 1});
  // The 8s fell together and merged; the centre column went as well.
  EXPECT_EQ(LiveRows(), (std::vector<std::string>{". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .",
                                                  ". . . . .", ". . . . .", "16 . . . 16"}));
  EXPECT_EQ(board->BrickAt(board->SpawnCell()), nullptr);
  EXPECT_FALSE(Record().IsGameOver());
  Drop();
  EXPECT_FALSE(Record().IsGameOver());
  EXPECT_EQ(gameOvers, 1);
}

TEST_F(LastChanceTest, ASecondGameOverAfterARevive) {
  EndGame(kFull);
  Revive({LastChanceType::LinesHorizontal, 1, 1});
  // The centre column stands up to row 6 again: the next landing ends the game again.
  ASSERT_EQ(LiveRows()[1], ". . 2 . .");
  board->nextBrick->SetNumber(8);
  Drop();
  EXPECT_TRUE(Record().IsGameOver());
  EXPECT_EQ(gameOvers, 2);
}

}  // namespace
}  // namespace quarrow::test
