// The merge cascade: groups and their targets, slides, normalize, scores, sounds, coins,
// the highest brick, the spawn window and the purge.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "board/PointsPopup.h"
#include "common/SignedInServices.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "services/UIController.h"

namespace quarrow::test {
namespace {

using Rows = std::vector<std::string>;

// An empty 5 × 8 board with the given bottom rows (listed top first).
Rows Board(Rows bottom) {
  // Takes at most eight rows: the subtraction is unsigned and would wrap to a huge count beyond
  // that. An empty list gives eight empty rows.
  Rows rows(8 - bottom.size(), ". . . . .");
  rows.insert(rows.end(), bottom.begin(), bottom.end());
  return rows;
}

class MergeTest : public BoardFixture {
 protected:
  // The board as it stands at every change of the score, with that score.
  struct Snapshot {
    std::int64_t score;
    Rows rows;
    // Lets a whole vector of snapshots be compared in one expectation, score and board together.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  // Call it after StartBoard, since it hooks the record of the running game. The handler runs
  // inside the score change, so a snapshot shows the merged brick before the gap under it has
  // closed.
  void RecordScores() {
    Record().StateUpdate.Add([this] { snapshots.push_back({Record().Score(), LiveRows()}); });
  }
  std::vector<Snapshot> snapshots;
};

TEST_F(MergeTest, TheCascadeExampleMergesPassByPass) {
  BoardSetup s;
  s.rows = Board({". . 2 . .", ". . 4 . ."});
  s.currentNumber = 2;
  StartBoard(s);
  RecordScores();
  Drop();
  // Pass 1: the lower 2 slides up into the landed 2, which becomes 4.
  // Pass 2: after the 4 dropped onto the bottom 4, that one slides up into it: 8.
  const std::vector<Snapshot> expected = {
      {2, Board({". . 4 . .", ". . . . .", ". . 4 . ."})},
      {5, Board({". . 8 . .", ". . . . ."})},
  };
  // Both snapshots have an empty row below the merged brick: the score is added first and the
  // bricks fall afterwards. The 4 scores 2 and the 8 scores 3, the row of each result in the
  // number table.
  EXPECT_EQ(snapshots, expected);
  EXPECT_EQ(LiveRows(), Board({". . 8 . ."}));
  EXPECT_EQ(Record().Score(), 5);
  // The field is stored column by column, so cell (x, y) lies at x * 8 + y and this is index 16,
  // the bottom of column 2.
  EXPECT_EQ(Record().GetField()[2 * 8 + 0], 8) << "the settled board is saved";
}

TEST_F(MergeTest, EveryMergeShowsItsPointsRisingFromTheMergedBrick) {
  BoardSetup s;
  s.rows = Board({". . 2 . .", ". . 4 . ."});
  s.currentNumber = 2;
  StartBoard(s);
  struct Seen {
    std::string text;
    Vector2 start;
    // Popups are destroyed while the test runs; the reference then yields null, so the loop below
    // never follows a dead pointer.
    Ref<PointsPopup> popup;
  };
  std::vector<Seen> seen;
  // Records each popup once, at the first frame it is seen. It may have risen a little by then,
  // which is why the positions below are compared with a tolerance.
  const auto look = [&] {
    for (PointsPopup* p : FindObjectsOfType<PointsPopup>()) {
      const bool known = std::any_of(seen.begin(), seen.end(), [p](const Seen& x) { return x.popup.Get() == p; });
      if (!known) {
        const Vector3 at = p->transform().position();
        seen.push_back({p->GetComponent<Text>()->text, {at.x, at.y}, Ref<PointsPopup>(p)});
      }
    }
  };
  // Only starts the fall, so that the loop can look at the board after each single frame of the
  // cascade.
  InputDown();
  float lastRise = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    look();
    if (!seen.empty()) {
      if (PointsPopup* first = seen.front().popup.Get()) {
        const float rise = first->transform().position().y - seen.front().start.y;
        EXPECT_GE(rise, lastRise) << "the points only ever rise";
        lastRise = rise;
      }
    }
  }
  ASSERT_EQ(seen.size(), 2U);
  // 2 + 2 make 4 (row 2) in the landed cell; then 4 + 4 make 8 (row 3) one cell lower.
  EXPECT_EQ(seen[0].text, "+2");
  EXPECT_EQ(seen[1].text, "+3");
  EXPECT_NEAR(seen[0].start.x, CellCentre({2, 2}).x, 0.5F);
  EXPECT_NEAR(seen[0].start.y, CellCentre({2, 2}).y, 0.5F);
  // The 4 made in row 2 fell to row 1 before it merged, so the second popup starts from there.
  EXPECT_NEAR(seen[1].start.y, CellCentre({2, 1}).y, 0.5F);
  EXPECT_GT(lastRise, 0);
  EXPECT_TRUE(FindObjectsOfType<PointsPopup>().empty()) << "every popup is gone after its time";
}

TEST_F(MergeTest, ThreeEqualBricksInAnLMergeIntoTheLandedCell) {
  BoardSetup s;
  s.rows = Board({". . 2 2 ."});
  s.currentNumber = 2;
  StartBoard(s);
  RecordScores();
  Drop();
  // A single snapshot means that all three bricks merged in one pass: the first 2 doubles once for
  // each further brick, 2 to 4 to 8, and scores 3 once.
  ASSERT_EQ(snapshots.size(), 1U);
  EXPECT_EQ(snapshots[0], (Snapshot{3, Board({". . 8 . .", ". . . . ."})})) << "the landed cell is the target";
  EXPECT_EQ(LiveRows(), Board({". . 8 . ."}));
}

TEST_F(MergeTest, TheFarthestBrickSlidesFirstAndTakesTheVerticalStep) {
  BoardSetup s;
  s.rows = Board({". . 4 4 .", ". . 4 4 ."});
  // Keeps the waiting brick in column 0, away from the bricks under test.
  s.current = {0, 7};
  StartBoard(s);
  NumberedBrick* topRight = board->BrickAt({3, 1});
  NumberedBrick* topLeft = board->BrickAt({2, 1});
  const Vector2 topRightStart = topRight->transform().anchoredPosition;
  const Vector2 topLeftStart = topLeft->transform().anchoredPosition;
  int done = 0;
  // Calls the cascade directly, without a drop; the named cell (2, 0) is the one the group gathers
  // in.
  board->Merge({{2, 0}}, [&] { ++done; });
  // Half of one 0.1 s slide step, so the first move is under way and the second has not begun.
  Step(0.05F);
  // In the first slide step only the brick two cells away moves, and it moves down.
  EXPECT_EQ(topRight->transform().anchoredPosition.x, topRightStart.x);
  EXPECT_LT(topRight->transform().anchoredPosition.y, topRightStart.y);
  EXPECT_EQ(topLeft->transform().anchoredPosition, topLeftStart);
  Step(5);
  EXPECT_EQ(done, 1);
  // One 4 doubled for each of the other three gives 8, 16, 32; 32 is row 5, hence the 5 points.
  EXPECT_EQ(LiveRows(), Board({". . 32 . ."})) << "four 4s make 32";
  EXPECT_EQ(Record().Score(), 5);
}

TEST_F(MergeTest, TwoGroupsOfOnePassMergeOnceTheSoundPlaysOnceAndNormalizeWaitsForTheLast) {
  BoardSetup s;
  s.rows = Board({"2 . . . .", "2 . 4 4 4"});
  s.current = {1, 7};
  // A probability of 1 makes the draw certain, so the number of coins shows how many draws took
  // place.
  s.coinProbability = 1;
  StartBoard(s);
  RecordScores();
  NumberedBrick* pairTarget = board->BrickAt({0, 1});
  // Counts are taken before the merge and compared as differences, so sounds and coins from
  // earlier do not matter.
  const int merging = Plays(SoundId::Merging);
  const int coins = UserProgress::Current().Coins();
  int done = 0;
  board->Merge({{0, 1}, {2, 0}}, [&] { ++done; });
  // The pair slides one step (0.1 s), the line two (0.2 s); the line's merging clip ends
  // at 0.38 s, and only then do coin and normalize follow.
  Step(0.15F);
  EXPECT_EQ(pairTarget->Number(), 4);
  EXPECT_EQ(Plays(SoundId::Merging), merging) << "the pair is not the last group";
  Step(0.1F);
  EXPECT_EQ(Plays(SoundId::Merging), merging + 1);
  // The cell below the pair's target is already free at 0.25 s, but the brick must wait until the
  // other group's clip has ended.
  EXPECT_EQ(pairTarget->transform().anchoredPosition, board->GetBrickPosition({0, 1})) << "no normalize yet";
  EXPECT_EQ(UserProgress::Current().Coins(), coins);
  Step(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Plays(SoundId::Merging), merging + 1);
  EXPECT_EQ(UserProgress::Current().Coins(), coins + 1) << "one coin chance per pass";
  EXPECT_EQ(LiveRows(), Board({"4 . 16 . ."}));
  ASSERT_EQ(snapshots.size(), 2U);
  // The pair's 4 scores 2 and the line's 16 scores 4.
  EXPECT_EQ(snapshots.back().score, 6);
}

TEST_F(MergeTest, TheCoinEffectShowsWhereTheLastGroupMerged) {
  BoardSetup s;
  s.rows = Board({". . . 8 8"});
  s.current = {0, 7};
  s.coinProbability = 1;
  StartBoard(s);
  board->Merge({{3, 0}}, nullptr);
  // The single slide step ends at 0.1 s and the clip 0.18 s later, so the coin appears at about
  // 0.28 s and is already there now.
  Step(0.33F);
  GameObject* coin = boardObject->FindChild("CoinVFX");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent(), boardObject) << "a child of the board rectangle's parent";
  EXPECT_EQ(coin->transform().position().x, CellCentre({3, 0}).x);
  // Takes the clock to 1.93 s, past the coin's end at about 1.78 s.
  Step(1.6F);
  EXPECT_EQ(boardObject->FindChild("CoinVFX"), nullptr) << "removed after 1.5 s";
}

TEST_F(MergeTest, ACellNamedTwiceMergesItsGroupOnce) {
  BoardSetup s;
  s.rows = Board({". 2 . . .", ". 2 . . ."});
  s.current = {4, 7};
  StartBoard(s);
  int done = 0;
  // All three entries belong to one group. The first decides the target, and the others must
  // neither merge it again nor report a second completion.
  board->Merge({{1, 1}, {1, 1}, {1, 0}}, [&] { ++done; });
  Step(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(LiveRows(), Board({". 4 . . ."}));
  EXPECT_EQ(Record().Score(), 2);
}

TEST_F(MergeTest, NothingToMergeCompletesAtOnceAndClearsTheBusyFlag) {
  BoardSetup s;
  s.rows = Board({". 2 4 . ."});
  StartBoard(s);
  // The first list is empty; the second names a 2 whose neighbour is a 4, and an empty cell.
  for (const std::vector<Vector2Int>& toMerge : {std::vector<Vector2Int>{}, std::vector<Vector2Int>{{1, 0}, {3, 3}}}) {
    int done = 0;
    board->Merge(toMerge, [&] { ++done; });
    // No time has passed since the call, so the completion must have run before Merge returned.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(board->IsAnimating());
  }
}

TEST_F(MergeTest, EveryCascadeCompletesExactlyOnce) {
  const Rows boards[] = {
      Board({". . 2 . .", ". . 2 . .", ". . 4 . ."}),               // two passes
      Board({"2 . . . .", "2 . 4 4 4"}),                            // two groups in one pass
      Board({". . 2 . .", ". . 2 . .", ". . 4 . .", ". . 8 . ."}),  // a chain of four passes
  };
  for (const Rows& rows : boards) {
    BoardSetup s;
    s.rows = rows;
    s.current = {1, 7};
    StartBoard(s);
    int done = 0;
    // Starts as true, so the check below also fails if the completion never runs.
    bool busyAtCompletion = true;
    std::vector<Vector2Int> all;
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 8; ++y) {
        // Names all forty cells, empty ones included, so each group is named several times and
        // Merge has to sort that out.
        all.push_back({x, y});
      }
    }
    board->Merge(all, [&] {
      ++done;
      // Read inside the callback: the busy flag must already be down there, so that whoever is
      // told may start the next action at once.
      busyAtCompletion = board->IsAnimating();
    });
    EXPECT_TRUE(board->IsAnimating());
    Step(8);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(busyAtCompletion);
    // The board goes first, then the progress in memory, then the stored game; a record left
    // behind would be loaded by the next StartBoard in place of its own rows.
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

TEST_F(MergeTest, NormalizeReportsTheCellsThatReceivedABrickInScanOrder) {
  StartBoard();
  PlaceOnBoard(Board({". 4 . . 8", ". . . . .", "2 . . . .", ". . . . 2", ". 16 . . ."}));
  const int landings = Plays(SoundId::Landing);
  std::vector<Vector2Int> moved;
  int reports = 0;
  board->Normalize([&](std::vector<Vector2Int> cells) {
    moved = std::move(cells);
    ++reports;
  });
  EXPECT_EQ(LiveRows(), Board({". 4 . . 8", "2 16 . . 2"})) << "the grid moves at once, ahead of the picture";
  EXPECT_EQ(reports, 0);
  Step(1);
  EXPECT_EQ(reports, 1);
  // Columns from left to right, each from the bottom up. The 16 in (1, 0) did not move and is not
  // listed, while the 4 above it fell from row 4 to row 1.
  EXPECT_EQ(moved, (std::vector<Vector2Int>{{0, 0}, {1, 1}, {4, 0}, {4, 1}}));
  EXPECT_EQ(Plays(SoundId::Landing), landings + 1) << "the first mover alone sounds its landing";
}

TEST_F(MergeTest, AResultBeyondTheTableIsCappedAtItsHighestNumber) {
  const std::int64_t big = std::int64_t{1} << 53;
  const std::string b = std::to_string(big);
  BoardSetup s;
  s.rows = Board({b + " " + b + " . . ."});
  s.current = {0, 7};
  s.currentNumber = big;
  StartBoard(s);
  Drop();
  // Three bricks of 2^53 would double twice to 2^55; the result stops at 2^54, the table's last
  // row.
  EXPECT_EQ(LiveRows(), Board({std::to_string(std::int64_t{1} << 54) + " . . . ."}));
  EXPECT_EQ(Record().Score(), GameController_Quarrow::kHighestRow);
  // 2^54 is 18,014,398,509,481,984, which the label shortens to 18 quadrillion.
  EXPECT_EQ(board->BrickAt({0, 0})->label->text, "18Q");
  EXPECT_EQ(board->highestBrickNumber, std::int64_t{1} << 54);
  EXPECT_FALSE(Record().IsGameOver());
}

TEST_F(MergeTest, NumbersOutsideTheTableNeverMerge) {
  // No stored game brings such numbers onto the board (it is kept aside as damaged).
  StartBoard();
  PlaceOnBoard(Board({". . 6 6 ."}));
  int done = 0;
  board->Merge({{2, 0}}, [&] { ++done; });
  // Completes without any time passing, just as if the two 6s were not neighbours.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(LiveRows(), Board({". . 6 6 ."}));
}

TEST_F(MergeTest, ScoreAndCoinsStopAtTheirLimitsInsteadOfWrapping) {
  BoardSetup s;
  s.rows = Board({". . 2 . ."});
  s.currentNumber = 2;
  s.coinProbability = 1;
  StartBoard(s);
  constexpr std::int64_t kMaxScore = std::numeric_limits<std::int64_t>::max();
  constexpr std::int32_t kMaxCoins = std::numeric_limits<std::int32_t>::max();
  // One below the limit, while the merge to 4 is worth 2 points, so a plain addition would
  // overflow by one.
  Record().SetScore(kMaxScore - 1);
  // Already at the limit, and the coin draw is certain, so one more coin is surely asked for.
  UserProgress::Current().SetCoins(kMaxCoins);
  Drop();
  ASSERT_EQ(LiveRows(), Board({". . 4 . ."}));
  EXPECT_EQ(Record().Score(), kMaxScore);
  EXPECT_EQ(Record().TopScoreSimple(), kMaxScore);
  EXPECT_EQ(UserProgress::Current().Coins(), kMaxCoins);
  EXPECT_NE(PlayerPrefs::GetString(kUserProgressKey).find("\"coins\":2147483647"), std::string::npos);
}

// ---------------------------------------------------------------- spawn window

TEST_F(MergeTest, TheSpawnWindowFollowsTheHighestBrick) {
  StartBoard();
  struct Case {
    int h;
    std::set<std::pair<int, int>> windows;  // every (start, end) the table allows
  };
  // Lists the windows for highest row h: the end lies endLo to endHi rows below h, and the start
  // gapLo to gapHi rows below the end. For h = 12 with 4, 5, 4, 5 the ends are 7 and 8, which
  // gives (2, 7), (3, 7), (3, 8) and (4, 8).
  const auto rows = [](int h, int endLo, int endHi, int gapLo, int gapHi) {
    std::set<std::pair<int, int>> out;
    for (int e = h - endHi; e <= h - endLo; ++e) {
      for (int g = gapLo; g <= gapHi; ++g) {
        out.insert({e - g, e});
      }
    }
    return out;
  };
  // The rows come in pairs around each change of rule, such as 7 and 8 or 11 and 12, so a limit
  // moved by one row fails; 54 is the last row of the table.
  const Case cases[] = {
      {std::numeric_limits<int>::min(), {{1, 3}}},
      {3, {{1, 3}}},
      {4, {{1, 5}}},
      {7, {{1, 5}}},
      {8, rows(8, 2, 3, 3, 3)},
      {11, rows(11, 2, 3, 3, 3)},
      {12, rows(12, 4, 5, 4, 5)},
      {19, rows(19, 4, 5, 4, 5)},
      {20, rows(20, 5, 6, 4, 5)},
      {39, rows(39, 5, 6, 4, 5)},
      {40, rows(40, 6, 8, 4, 5)},
      {54, rows(54, 6, 8, 4, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    std::set<std::pair<int, int>> seen;
    // A case allows at most six windows, so 400 draws all but surely meet each one. The comparison
    // therefore catches a window that never comes as well as one that is not allowed.
    for (int i = 0; i < 400; ++i) {
      board->highestIndex = c.h;
      board->SetStartAndEndIndex();
      seen.insert({board->startIndex, board->endIndex});
    }
    EXPECT_EQ(seen, c.windows);
  }
}

TEST_F(MergeTest, TheWindowDrawIsLogged) {
  StartBoard();
  LogCapture log;
  // Row 7 leaves no choice of window, it is always 1 to 5, so the logged text is exact. The end is
  // logged as 16, the value of row 4, one below endIndex.
  board->highestIndex = 7;
  board->SetStartAndEndIndex();
  EXPECT_TRUE(log.Contains("startSquare=2, endSquare=16"));
}

TEST_F(MergeTest, A4096MovesTheWindowAndPurgesTheBoard) {
  BoardSetup s;
  s.level = LevelType::Infinite;
  s.rows = Board({"2 . . . .", "4 8 . . .", "16 32 2048 2048 ."});
  s.current = {4, 7};
  s.highest = 2048;
  s.startIndex = 1;
  s.endIndex = 5;
  StartBoard(s);
  board->Merge({{2, 0}}, nullptr);
  // The slide is over at 0.1 s and the clip runs until 0.28 s, so the window is checked here
  // before the rest of the pass.
  Step(0.15F);
  ASSERT_EQ(board->highestBrickNumber, 4096);
  EXPECT_EQ(board->highestIndex, 12);
  EXPECT_TRUE(board->endIndex == 7 || board->endIndex == 8) << board->endIndex;
  EXPECT_TRUE(board->startIndex >= 2 && board->startIndex <= 4) << board->startIndex;
  // The start row is at least 2, so the threshold is at least 4 and the 2 has to go whichever
  // window was drawn.
  const std::int64_t threshold = GameController_Quarrow::StepValue(board->startIndex);
  Step(5);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 8; ++y) {
      if (const NumberedBrick* b = board->BrickAt({x, y})) {
        EXPECT_GE(b->Number(), threshold) << x << "," << y;
      }
    }
  }
  EXPECT_NE(board->BrickAt({2, 0}), nullptr);
  EXPECT_EQ(board->BrickAt({2, 0})->Number(), 4096);
  EXPECT_GE(board->nextBrick->Number(), threshold);
  EXPECT_GE(Current()->Number(), threshold) << "the waiting brick is redrawn in place";
  EXPECT_EQ(board->currentBrickCoords, (Vector2Int{4, 7}));
}

TEST_F(MergeTest, TheFirstPurgeComesWithA256) {
  struct Case {
    std::int64_t pair;  // two of these merge into the new highest brick
    bool purges;
  };
  // 64 and 64 make 128, row 7, whose window still starts at row 1. 128 and 128 make 256, row 8,
  // whose window starts at row 2 or 3.
  for (const Case c : {Case{64, false}, Case{128, true}}) {
    SCOPED_TRACE(c.pair);
    BoardSetup s;
    s.level = LevelType::Infinite;
    s.rows = Board({"2 . . . .", "4 . " + std::to_string(c.pair) + " " + std::to_string(c.pair) + " ."});
    s.current = {4, 7};
    s.highest = c.pair;
    s.endIndex = 5;
    StartBoard(s);
    board->Merge({{2, 0}}, nullptr);
    Step(3);
    EXPECT_EQ(board->startIndex >= 2, c.purges);
    // Holds for either draw: at a threshold of 4 only the 2 goes, at 8 the 4 below it goes too,
    // and both ways cell (0, 1) ends up empty.
    EXPECT_EQ(board->BrickAt({0, 1}) == nullptr, c.purges) << "the 2 lies below any purge threshold";
    if (!c.purges) {
      EXPECT_EQ(LiveRows(), Board({"2 . . . .", "4 . " + std::to_string(2 * c.pair) + " . ."}));
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
  }
}

TEST_F(MergeTest, ThePurgeDuringALandingClearsBoardBricksAndRedrawsTheBricksToCome) {
  // The landing 2 merges with the 2 below it; the 4 it becomes drops, which lets the
  // floating 32768 fall onto its twin: 65536 puts the window at 64 or more, so every brick
  // below 64 goes, the just-landed one and the small one in the top row included.
  BoardSetup s;
  s.level = LevelType::Infinite;
  s.rows = Board({});
  s.highest = 16384;
  s.startIndex = 1;
  s.endIndex = 5;
  s.currentNumber = 2;
  s.nextNumber = 2;
  StartBoard(s);
  // The 32768 above the gap is no stored game's board: it is placed by hand.
  PlaceOnBoard({". . . . 2", ". . . . 512", ". . . . 1024", ". . . . 512", ". . . . 1024", "32768 . . . 512",
                ". . 2 . 1024", "32768 . 1024 . 512"});
  RecordScores();
  LogCapture log;
  Drop();
  ASSERT_EQ(board->highestBrickNumber, 65536);
  // 65536 is row 16, so the window ends at row 11 or 12 and starts four or five rows lower, at row
  // 6, 7 or 8. The threshold is thus at most 256, and the 512s and 1024s stay under any draw.
  ASSERT_GE(board->startIndex, 6);
  const std::int64_t threshold = GameController_Quarrow::StepValue(board->startIndex);
  // Column 4 alternates 512 and 1024 so that no two neighbours there can merge and disturb the
  // cascade.
  EXPECT_EQ(LiveRows(), (Rows{". . . . .", ". . . . 512", ". . . . 1024", ". . . . 512", ". . . . 1024", ". . . . 512",
                              ". . . . 1024", "65536 . 1024 . 512"}));
  const auto lines = [&](const std::string& prefix) {
    std::vector<std::string> out;
    for (const LogLine& l : log.Lines()) {
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test.
      if (l.text.rfind(prefix, 0) == 0) {
        out.push_back(l.text);
      }
    }
    return out;
  };
  // The landed brick (a 4 by then) and the small brick in the top row are board bricks.
  std::vector<std::string> deleted;
  for (const LogLine& l : log.Lines()) {
    if (l.text.find(" DELETED") != std::string::npos) {
      deleted.push_back(l.text);
    }
  }
  // Sorted because the order in which the purge visits the bricks is not part of the check.
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<std::string>{"2 DELETED", "4 DELETED"}));
  // The preview was a 2, below any possible threshold, so it is replaced exactly once.
  EXPECT_EQ(lines("Next! "), (std::vector<std::string>{"Next! 2"}));
  EXPECT_EQ(lines("next became ").size(), 1U);
  EXPECT_TRUE(lines("C ").empty()) << "no brick is taken for the current one";
  EXPECT_GE(Current()->Number(), threshold) << "the brick to come was drawn from the new window";
  EXPECT_GE(board->nextBrick->Number(), threshold);
  EXPECT_EQ(board->currentBrickCoords, board->SpawnCell());
  Step(1);
  int onBoard = 0;
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 8; ++y) {
      onBoard += board->BrickAt({x, y}) != nullptr ? 1 : 0;
    }
  }
  // The two extra squares are the current brick and the preview; a purged brick whose object was
  // left behind would raise the count.
  EXPECT_EQ(CountSquares(), onBoard + 2) << "the board's bricks, the current brick and the preview, nothing else";
  // 2 points for the 4 and 16 for the 65536; purged bricks change nothing.
  EXPECT_EQ(Record().Score(), 2 + 16);
  EXPECT_EQ(Record().CurrentBrick(), Current()->Number());
}

// A game killed at any frame of a landing and started again ends that landing where the
// uninterrupted one ends: the store holds the last fall step, then the landed brick in its
// cell (the cascade still to run), then the settled board. A resumed landing pays no coin
// beyond those already stored, so none is paid twice.
TEST_F(MergeTest, ALandingResumedFromAnyStoredStepEndsAsTheUninterruptedOne) {
  struct Case {
    const char* name;
    LevelType level;
    Rows rows;
    std::int64_t highest;
    int endIndex;
    float coinProbability;
    std::int64_t falling = 2;
  };
  // In the last case the 2 lands in the top row and merges down column 2 through 4, 8 and 16 to
  // 32, where it meets a 2 and stops. In the purge case 16384 twice makes 32768, which merges with
  // its neighbour into 65536.
  const Case cases[] = {
      {"TwoPasses", LevelType::Simple, Board({". . 2 . .", ". . 4 . ."}), 0, 3, 1},
      // A 16384 lands on a 16384 and the 32768 falls next to a 32768: the window jumps, the
      // purge clears the small bricks and redraws the preview mid-cascade.
      {"PurgeOnTheWay", LevelType::Infinite, Board({"2 32768 16384 . 4"}), 16384, 5, 0.5F, 16384},
      // The brick lands in the spawn cell itself and its cascade empties it again.
      {"LandsInTheSpawnCell", LevelType::Simple,
       Board({". . . . .", ". . 2 . .", ". . 4 . .", ". . 8 . .", ". . 16 . .", ". . 2 . .", ". . 4 . .", ". . 8 . ."}),
       0, 3, 0},
  };
  constexpr std::uint64_t kSeed = 99;
  struct Stored {
    std::string game;
    std::string progress;
    bool landing = false;  // the landed brick in its cell, the cascade still to run
  };
  // Passes a record through ClearSave and back to text, so that two games are compared without the
  // data that ClearSave drops. It returns a value, so it uses EXPECT: an ASSERT works only in a
  // function returning void.
  const auto settledText = [](const std::string& text) {
    GameStateQuarrow record;
    std::string error;
    EXPECT_TRUE(record.FromJson(text, error)) << error;
    record.ClearSave();
    return record.ToJson();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardSetup s;
    s.level = c.level;
    s.rows = c.rows;
    s.highest = c.highest;
    s.endIndex = c.endIndex;
    s.currentNumber = c.falling;
    s.coinProbability = c.coinProbability;
    StartBoard(s);
    // The same seed is set again before each resume, so the coin and window draws can be repeated.
    Random::InitState(kSeed);
    InputDown();
    std::vector<Stored> steps;
    int landings = 0;
    // Both flags are needed, since the brick falls first and the cascade runs after it; 600 frames
    // are a bound in case neither ever clears.
    for (int frame = 0; frame < 600 && (board->IsAnimating() || board->isFalling); ++frame) {
      Frame();
      // Game and progress are read in the same frame, because a resume needs a pair that was
      // stored together. The default {} stands for progress not stored yet and can be parsed and
      // written back.
      Stored now{PlayerPrefs::GetString(kGameId), PlayerPrefs::GetString(kUserProgressKey, "{}")};
      if (steps.empty() || steps.back().game != now.game || steps.back().progress != now.progress) {
        GameStateQuarrow record;
        std::string error;
        ASSERT_TRUE(record.FromJson(now.game, error)) << error;
        const Vector2Int at = record.CurrentBrickCoords();
        // While the brick is falling, its own cell is still empty in the stored field. A number at
        // the current brick's coordinates therefore means that it has landed and the cascade is
        // still open.
        const std::int64_t there = record.GetField()[static_cast<std::size_t>(at.x * s.size.y + at.y)];
        now.landing = there != 0 && !record.IsGameOver();
        landings += now.landing ? 1 : 0;
        steps.push_back(std::move(now));
      }
    }
    ASSERT_FALSE(board->IsAnimating());
    // Without such a record the loop below would never try the resumed landing, and the test would
    // pass without its main case.
    EXPECT_GE(landings, 1) << "no record of a landing in progress was stored";
    const std::string finalText = PlayerPrefs::GetString(kGameId);
    const std::string uninterrupted = settledText(finalText);
    const std::int32_t coinsUninterrupted = UserProgress::Current().Coins();
    if (c.level == LevelType::Infinite) {
      // The purge ran; the comparison below covers its redrawn preview.
      EXPECT_NE(Record().StartIndex(), 1);
    }

    // Up to the step that stores the outcome.
    for (std::size_t i = 0; i < steps.size() && steps[i].game != finalText; ++i) {
      SCOPED_TRACE("stored step " + std::to_string(i) + ": " + steps[i].game);
      DestroyImmediate(boardObject);
      ForgetProgress();
      // Written only after the old board and the progress in memory are gone, so StartBoard reads
      // exactly this step's pair.
      ASSERT_EQ(PlayerPrefs::SetString(kGameId, steps[i].game), SaveResult::Saved);
      ASSERT_EQ(PlayerPrefs::SetString(kUserProgressKey, steps[i].progress), SaveResult::Saved);
      BoardSetup resume = s;
      resume.rows.clear();  // the board comes from the store
      // Seeded before StartBoard, because a landing found in the store can already be running when
      // that returns.
      Random::InitState(kSeed);
      StartBoard(resume);
      if (!board->IsAnimating() && !board->isFalling) {
        InputDown();  // a brick stored in its fall waits for the drop
      }
      Settle();
      EXPECT_EQ(settledText(PlayerPrefs::GetString(kGameId)), uninterrupted);
      UserProgress stored;
      std::string error;
      ASSERT_TRUE(stored.FromJson(steps[i].progress, error)) << error;
      if (steps[i].landing) {
        // The coins must equal those stored with this step, even where the uninterrupted game went
        // on to win more.
        EXPECT_EQ(UserProgress::Current().Coins(), stored.Coins()) << "a resumed landing paid a coin";
      } else {
        // A brick stored in its fall goes through its whole landing again with the same seed, so
        // it earns what the uninterrupted one did.
        EXPECT_EQ(UserProgress::Current().Coins(), coinsUninterrupted);
      }
    }
    DestroyImmediate(boardObject);
    ForgetProgress();
    EXPECT_EQ(PlayerPrefs::DeleteKey(kGameId), SaveResult::Saved);
    // Coins live in this record, so it is removed too; otherwise the next case would start with
    // the coins of this one.
    EXPECT_EQ(PlayerPrefs::DeleteKey(kUserProgressKey), SaveResult::Saved);
  }
}

TEST_F(MergeTest, TheSimpleLevelTypeNeverMovesTheWindow) {
  BoardSetup s;
  s.level = LevelType::Simple;
  s.rows = Board({"2 . . . .", "4 . 128 128 ."});
  s.current = {4, 7};
  StartBoard(s);
  SignedInServices services;
  LogCapture log;
  // The same 256 starts a purge at the Infinite level type, so the board staying whole here is due
  // to the level type alone.
  board->Merge({{2, 0}}, nullptr);
  Step(3);
  EXPECT_EQ(board->highestBrickNumber, 256);
  EXPECT_EQ(board->startIndex, 1);
  EXPECT_EQ(board->endIndex, 3);
  EXPECT_EQ(LiveRows(), Board({"2 . . . .", "4 . 256 . ."}));
  // The highest brick is still posted as a score although the window stays put; the search allows
  // for other reports around it.
  const auto posted = std::find(services->reports.begin(), services->reports.end(),
                                ScriptedGameServices::Report{ServiceIds::LeaderboardHighestBrickSimple, 256});
  EXPECT_NE(posted, services->reports.end());
  EXPECT_FALSE(log.Contains("startSquare="));
}

}  // namespace
}  // namespace quarrow::test
