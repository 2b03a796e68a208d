// The falling-brick loop: new and restored games, the drop and its timing, sideways moves,
// landing, game over, and the record written on the way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace quarrow::test {
namespace {

using Rows = std::vector<std::string>;

// Plays the falling-brick loop through input events and a simulated clock, then compares the
// board's cells, its falling brick and the stored record. A test fills a BoardSetup, calls
// StartBoard, sends commands such as InputDown, and advances time with Step, Drop or a single
// world.Tick. The same record under kGameId links one board to the next, which is how resuming is
// tested. Tests that build several boards therefore destroy the board, forget the progress in
// memory and delete the stored key between cases, so that no case starts from the game before it.
const Rows kEmpty(8, ". . . . .");

class GameLoopTest : public BoardFixture {
 protected:
  int Column() const { return board->currentBrickCoords.x; }
  int Row() const { return board->currentBrickCoords.y; }
};

// The test reseeds the generator and repeats the two draws itself, so it fixes their order and
// number: an extra draw before either one, or a swap, would shift the sequence. Row r stands for 2
// to the power r, so Simple draws 2 to 16 and Infinite draws 2 or 4.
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
      EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
    }
  }
}

TEST_F(GameLoopTest, TheSpawnCellIsTheTopOfTheCentreColumnAndColumnStripsAlternate) {
  struct Case {
    int width;
    int spawnColumn;
  };
  // The spawn column is the width divided by two, rounded down: 5 gives 2, 6 gives 3 and 1 gives
  // 0. With an even width it is the right one of the two middle columns.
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
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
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
  // By now 0.11 s have passed since the first drop, enough for one 0.1 s step. Had the second drop
  // restarted the timer, only 0.06 s would count and the brick would still be in row 6.
  Step(0.06F);
  EXPECT_EQ(Row(), 5);
}

// The cell is the rule and the drawing follows it: between steps the brick slides from its row's
// centre towards the row below, while currentBrickCoords stays put. Halfway through a step in row
// 6 it is drawn at 365 - 25 = 340 but still counts as row 6.
TEST_F(GameLoopTest, TheFallIsDrawnBetweenRowsWhileTheCellChangesOncePerStep) {
  BoardSetup s;
  s.rows = {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . 4 . .", ". . 8 . ."};
  StartBoard(s);
  InputDown();
  ASSERT_EQ(Row(), 6);
  const auto drawnY = [this] { return Current()->transform().position().y; };
  struct Case {
    float seconds;  // one frame of this length
    int row;
    float y;  // the brick's centre on the screen
  };
  // 0.1 s a row; rows are 50 pixels apart and row r's centre is at 40 + 25 + 50 r.
  for (const Case c : {Case{0.025F, 6, 365 - 12.5F}, Case{0.025F, 6, 365 - 25}, Case{0.05F, 5, 315},
                       Case{0.05F, 5, 315 - 25}, Case{0.04F, 5, 315 - 45}, Case{0.01F, 4, 265},
                       Case{0.05F, 4, 265 - 25}, Case{0.05F, 3, 215}, Case{0.05F, 3, 215 - 25},
                       // Row 1 is taken: the brick waits for its landing step exactly in its row.
                       Case{0.05F, 2, 165}, Case{0.05F, 2, 165}}) {
    SCOPED_TRACE(c.y);
    // Each case is a single frame and starts where the one before it ended, so the cases depend on
    // their order.
    world.Tick(c.seconds);
    EXPECT_EQ(Row(), c.row);
    EXPECT_NEAR(drawnY(), c.y, 0.01F);
  }
  EXPECT_EQ(Record().CurrentBrickCoords(), (Vector2Int{2, 2})) << "the record holds the cell, not the drawing";
}

TEST_F(GameLoopTest, TheFallStepsOncePerIntervalAtMostOncePerFrameAndCarriesTheRemainder) {
  StartBoard();
  InputDown();
  ASSERT_EQ(Row(), 6);
  // A frame of 0.35 s is worth three steps, but one is taken and 0.25 s is carried over. The next
  // two short frames each use up 0.1 s of that, giving rows 4 and 3; about 0.05 s is then left,
  // too little for another step.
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
  // The cases run in sequence on the same brick. Taps on 4 and 3 are refused because column 3
  // blocks the way, while 0 is reached through the free column 1. Tap -1 leaves the brick in
  // column 2 although the cells to its left are free, so a tap off the board is ignored and not
  // clamped to the edge.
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
  // The 2 lands between 8 and 4, neither equal to it, so no merge delays the next brick.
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

// The game ends when the spawn cell is still occupied after the landing and its merges, not when a
// column is merely full.
TEST_F(GameLoopTest, OnlyABlockedSpawnCellEndsTheGame) {
  struct Case {
    const char* name;
    Rows rows;
    std::int64_t current;
    bool over;
  };
  // In the first case the 2 has no room to fall, lands in the top cell on a 4 and stays there. In
  // the second it meets a 2, and the merge empties the top cell again. In the third the full
  // column is not the spawn column.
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
    // Further input and time must not raise GameOver a second time.
    if (c.over) {
      InputDown();
      InputController::Left.Invoke();
      Step(1);
      EXPECT_EQ(overs, 1);
      // Dropping the progress held in memory forces the next lookup to read the stored text, which
      // proves that the end of the game was written out.
      ForgetProgress();
      auto* stored = UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
      ASSERT_NE(stored, nullptr);
      EXPECT_TRUE(stored->IsGameOver()) << "the end of the game is stored";
    } else {
      EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

// Arming a booster while a brick falls stops the timer, and the down command is swallowed: it
// neither moves the brick nor counts as a choice of target.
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

// With the brick waiting in row 7, the same command goes to the booster instead of starting a
// drop. The board then counts as animating and the brick keeps its row.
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
  // The drop itself moves the brick to row 6, and 0.25 s add two steps, to row 4. The remaining
  // 0.05 s leave it drawn half a row lower, an offset that must be gone after the restore.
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
  // The field holds one number per cell, 5 × 8 = 40, with 0 for an empty one.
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
    // LiveRows lists settled bricks only: the new falling brick already waits at the top, yet all
    // rows read as empty.
    EXPECT_EQ(LiveRows(), kEmpty);
    EXPECT_EQ(Record().Score(), 0);
    EXPECT_FALSE(Record().IsGameOver());
    EXPECT_EQ(Record().GetField(), std::vector<std::int64_t>(40, 0)) << "the first save overwrites the old board";
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

// startIndex and endIndex bound the table rows that new bricks are drawn from, with the end
// excluded, so equal values leave nothing to draw. A bad window is replaced by one that depends on
// the highest brick alone.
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
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

// The stored position is occupied, so it is dropped in favour of the spawn cell, while the brick's
// number and the settled 4 are kept.
TEST_F(GameLoopTest, AStoredBrickOnABrickWaitsAtTheSpawnCell) {
  BoardSetup s;
  s.rows = kEmpty;
  s.rows[7] = "4 . . . .";
  s.current = {0, 0};
  StartBoard(s);
  EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
  Drop();
  EXPECT_EQ(LiveRows()[7], "4 . 2 . .");
}

// Stored games that no play leaves behind: each is kept whole under the backup key with
// one warning, a new game starts, and the best scores stay.
class StoredGameFixture : public GameLoopTest {
 protected:
  // A game in progress on the 5 × 8 board: a 2 and a 4 on the floor of columns 0 and 1.
  static std::unique_ptr<GameStateQuarrow> Resumable() {
    auto record = std::make_unique<GameStateQuarrow>();
    std::string error;
    EXPECT_TRUE(record->FromJson(R"({"score":40,"topScoreSimple":120,"topScoreInfinite":300})", error)) << error;
    std::vector<std::int64_t> field(40, 0);
    // Cells are stored column by column from the floor up, so the index is x * 8 + y: 0 is (0, 0)
    // and 8 is (1, 0).
    field[0] = 2;
    field[8] = 4;
    record->SetField(field);
    record->SetCurrentBrickCoords({2, 7});
    record->SetCurrentBrick(8);
    record->SetNextBrick(2);
    record->SetStartIndex(1);
    record->SetEndIndex(3);
    return record;
  }

  // Stores the text, starts a board that reads it, and checks what became of it.
  void ExpectKeptAside(const std::string& text, const std::string& problem) {
    // The text goes straight into storage, and the progress in memory is then forgotten so that
    // the board has to parse it. The log capture starts before the board does, since the warning
    // is expected while it starts.
    EXPECT_EQ(PlayerPrefs::SetString(kGameId, text), SaveResult::Saved);
    ForgetProgress();
    LogCapture log;
    StartBoard();
    EXPECT_EQ(LiveRows(), kEmpty) << "a new game";
    EXPECT_EQ(Record().Score(), 0);
    EXPECT_EQ(Record().TopScoreSimple(), 120);
    EXPECT_EQ(Record().TopScoreInfinite(), 300);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(kGameId) + ".damaged"), text) << "the whole text is kept";
    int warnings = 0;
    for (const LogLine& line : log.Lines()) {
      if (line.level == LogLevel::Warning) {
        ++warnings;
        EXPECT_NE(line.text.find(problem), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(std::string(kGameId) + ".damaged"), std::string::npos) << line.text;
      }
    }
    EXPECT_EQ(warnings, 1);
    // Parsing the stored text again checks what was saved, not just the record in memory.
    std::string error;
    GameStateQuarrow reread;
    ASSERT_TRUE(reread.FromJson(PlayerPrefs::GetString(kGameId), error)) << error;
    EXPECT_EQ(reread.TopScoreSimple(), 120) << "the new game is stored with the best scores";
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::DeleteKey(std::string(kGameId) + ".damaged"), SaveResult::Saved);
  }
};

// The unspoiled record resumes and leaves no backup, so in the tests below a rejection comes from
// the change each case makes.
TEST_F(StoredGameFixture, TheResumableRecordResumes) {
  EXPECT_EQ(PlayerPrefs::SetString(kGameId, Resumable()->ToJson()), SaveResult::Saved);
  ForgetProgress();
  StartBoard();
  EXPECT_EQ(LiveRows()[7], "2 4 . . .");
  EXPECT_EQ(Record().Score(), 40);
  EXPECT_FALSE(PlayerPrefs::HasKey(std::string(kGameId) + ".damaged"));
}

TEST_F(StoredGameFixture, ImpossibleRecordsAreKeptAsideAndANewGameKeepsTheBestScores) {
  struct Case {
    const char* name;
    std::function<void(GameStateQuarrow&)> spoil;
    const char* problem;
  };
  const auto setCell = [](int index, std::int64_t value) {
    // Captured by value because the returned function outlives the parameters of this call.
    return [index, value](GameStateQuarrow& r) {
      std::vector<std::int64_t> field = r.GetField();
      field[static_cast<std::size_t>(index)] = value;
      r.SetField(field);
    };
  };
  // Each case changes one thing and keeps the rest valid. Index 16 is 2 * 8 + 0, cell (2, 0). A 1
  // is refused although it is a power of two, since bricks start at 2. The 16 at index 26 is a
  // proper number, but (3, 0) and (3, 1) below it are empty.
  const Case cases[] = {
      {"CellHoldingThree", setCell(16, 3), "cell (2, 0) holds 3"},
      {"CellHoldingOne", setCell(16, 1), "cell (2, 0) holds 1"},
      {"NegativeCell", setCell(16, -2), "cell (2, 0) holds -2"},
      {"BrickFloatingAboveAnEmptyCell", setCell(3 * 8 + 2, 16), "cell (3, 2) floats"},
      {"FallingBrickOffTheBoard",
       [](GameStateQuarrow& r) {
         r.SetCurrentBrickCoords({99, -5});
       },
       "cell (99, -5) is off the board"},
      {"FallingBrickOfThree", [](GameStateQuarrow& r) { r.SetCurrentBrick(3); }, "falling brick holds 3"},
      {"NextBrickOfThree", [](GameStateQuarrow& r) { r.SetNextBrick(3); }, "next brick holds 3"},
      {"FortyOneCells",
       [](GameStateQuarrow& r) {
         std::vector<std::int64_t> field = r.GetField();
         field.push_back(0);
         r.SetField(field);
       },
       "the board has 41 cells, not 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = Resumable();
    c.spoil(*record);
    ExpectKeptAside(record->ToJson(), c.problem);
  }
}

TEST_F(StoredGameFixture, ABoardWithABrickInTheSpawnCellIsKeptAsideNotDropped) {
  // The second position, (0, 3), is a free cell, so the record is refused for its filled spawn
  // cell even when the falling brick is elsewhere.
  for (const Vector2Int current : {Vector2Int{2, 7}, Vector2Int{0, 3}}) {
    SCOPED_TRACE(testing::Message() << current.x << "," << current.y);
    auto record = Resumable();
    std::vector<std::int64_t> field = record->GetField();
    // Column 2 becomes 4, 8, 4, 8 and so on up to an 8 in the spawn cell (2, 7). It has no gaps,
    // so the check for floating bricks does not apply. That top 8 equals the falling brick
    // Resumable sets, which is why the number is changed below.
    for (int y = 0; y < 8; ++y) {
      field[static_cast<std::size_t>(2 * 8 + y)] = y % 2 == 0 ? 4 : 8;
    }
    record->SetField(field);
    record->SetCurrentBrickCoords(current);
    // Not the falling brick's own number: a spawn cell holding that is a landing whose
    // cascade is still to run, and the board finishes it.
    record->SetCurrentBrick(2);
    ExpectKeptAside(record->ToJson(), "spawn cell");
  }
}

}  // namespace
}  // namespace quarrow::test
