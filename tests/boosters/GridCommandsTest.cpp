// The grid commands on a small board: each empties exactly its cells, at once, and leaves
// the rest (including cells outside the grid) alone.
#include "boosters/GridCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "progress/GameState.h"

namespace quarrow::test {
namespace {

// One row of the table behind the parameterised test. name becomes part of the generated test
// name, so it has to be unique and made of letters, digits or underscores, as GoogleTest requires.
struct CommandCase {
  const char* name;
  std::function<void(BrickGrid&)> run;
  // Cells are given as {column, row} with row 0 at the bottom, while this list runs from the top.
  // On the 4 × 4 board after[0] is therefore row 3 and after[3] is row 0.
  std::vector<std::string> after;  // rows, top first
};

// 4 columns, 4 rows, every brick a different number but the 8s; the spawn cell is free.
const std::vector<std::string> kBoard = {
    "2 4 . 16",
    "8 32 64 8",
    "128 8 256 512",
    "1024 2048 4 8",
};

// Every case starts its own board, so what one command removes cannot affect the next case.
class GridCommandTest : public BoardFixture, public ::testing::WithParamInterface<CommandCase> {};

// Runs one command on the full board and compares the whole grid, so a cell cleared by mistake
// fails the test just as a cell left standing does.
TEST_P(GridCommandTest, EmptiesItsCellsAtOnce) {
  const CommandCase& c = GetParam();
  BoardSetup s;
  s.size = {4, 4};
  s.rows = kBoard;
  StartBoard(s);
  // Stops here if the board did not start as drawn, since a comparison with after would then prove
  // nothing. It also shows that LiveRows leaves out the falling brick, as the spawn cell still
  // reads as free.
  ASSERT_EQ(LiveRows(), kBoard);
  c.run(board->field);
  // No frame runs between the command and this check, so the cells must be empty as soon as
  // Execute returns.
  EXPECT_EQ(LiveRows(), c.after);
  // The destroyed bricks play their clip, then go; the grid never sees them again.
  Step(kBrickAnimationSeconds + 0.1F);
  // The same rows are expected once the clip is over, so neither its end nor the frames in between
  // may refill, move or clear a cell.
  EXPECT_EQ(LiveRows(), c.after);
}

// Ranges are a start and a count, cut off at the edge: rows from 3 with count 2 mean rows 3 and 4,
// and only row 3 exists. The cross takes row 2 and column 2, which is 4 / 2 on this even-sized
// board. ClearNumbers with 8 removes the 2, both 4s and all four 8s.
INSTANTIATE_TEST_SUITE_P(Commands, GridCommandTest,
                         ::testing::Values(CommandCase{"ClearBrickInACorner",
                                                       [](BrickGrid& f) {
                                                         // Column 3, row 3 is the top right corner, which
                                                         // holds the 16.
                                                         ClearBrick::Execute(f, {3, 3});
                                                       },
                                                       {"2 4 . .", "8 32 64 8", "128 8 256 512", "1024 2048 4 8"}},
                                           CommandCase{"ClearBrickOutsideTheGridDoesNothing",
                                                       [](BrickGrid& f) {
                                                         // Columns run from 0 to 3, so 4 is one past the
                                                         // right edge and -1 one before the left.
                                                         ClearBrick::Execute(f, {4, 0});
                                                         ClearBrick::Execute(f, {-1, 2});
                                                       },
                                                       kBoard},
                                           CommandCase{"ClearNumberTakesEveryBrickOfThatNumberOnly",
                                                       [](BrickGrid& f) { ClearNumber::Execute(f, 8); },
                                                       {"2 4 . 16", ". 32 64 .", "128 . 256 512", "1024 2048 4 ."}},
                                           CommandCase{"ClearNumbersTakesEveryBrickUpToTheNumber",
                                                       [](BrickGrid& f) { ClearNumbers::Execute(f, 8); },
                                                       {". . . 16", ". 32 64 .", "128 . 256 512", "1024 2048 . ."}},
                                           CommandCase{"ClearHorizontalLinesBottomRow",
                                                       [](BrickGrid& f) { ClearHorizontalLines::Execute(f, 0, 1); },
                                                       {"2 4 . 16", "8 32 64 8", "128 8 256 512", ". . . ."}},
                                           CommandCase{"ClearHorizontalLinesTwoRowsReachingPastTheTop",
                                                       [](BrickGrid& f) { ClearHorizontalLines::Execute(f, 3, 2); },
                                                       {". . . .", "8 32 64 8", "128 8 256 512", "1024 2048 4 8"}},
                                           CommandCase{"ClearVerticalLinesLeftColumn",
                                                       [](BrickGrid& f) { ClearVerticalLines::Execute(f, 0, 1); },
                                                       {". 4 . 16", ". 32 64 8", ". 8 256 512", ". 2048 4 8"}},
                                           CommandCase{"ClearVerticalLinesTwoColumnsAtTheRightEdge",
                                                       [](BrickGrid& f) { ClearVerticalLines::Execute(f, 3, 2); },
                                                       {"2 4 . .", "8 32 64 .", "128 8 256 .", "1024 2048 4 ."}},
                                           CommandCase{"ClearCrossLinesMiddleRowAndColumn",
                                                       [](BrickGrid& f) { ClearCrossLines::Execute(f); },
                                                       {"2 4 . 16", ". . . .", "128 8 . 512", "1024 2048 . 8"}},
                                           CommandCase{"ExplosionListWithCellsOffTheBoard",
                                                       [](BrickGrid& f) {
                                                         // {0, 0} is the 1024 and {1, 1} the 8 in the second
                                                         // row from the bottom. The outside cell {-1, 0}
                                                         // stands between them, so skipping it must not end
                                                         // the list early.
                                                         Explosion::Execute(f, {{0, 0}, {-1, 0}, {1, 1}, {0, 4}});
                                                       },
                                                       {"2 4 . 16", "8 32 64 8", "128 . 256 512", ". 2048 4 8"}},
                                           CommandCase{"UndoClearGameEmptiesEveryCellWithoutAnimation",
                                                       [](BrickGrid& f) { Undo::ClearGame(f); },
                                                       {". . . .", ". . . .", ". . . .", ". . . ."}}),
                         [](const auto& p) { return std::string(p.param.name); });

// Empty rows alone don't show whether the brick objects are gone too, so this test counts objects
// instead of reading cells.
TEST_F(GridCommandTest, UndoClearGameLeavesNoBrickObjectBehind) {
  BoardSetup s;
  s.size = {4, 4};
  s.rows = kBoard;
  StartBoard(s);
  // Counted before the clear because the total also includes squares that are not on the grid.
  // Only the difference matters: 16 cells less the free spawn cell gives 15.
  const int before = CountSquares();
  Undo::ClearGame(board->field);
  // The falling brick and the preview stay; the fifteen board bricks are gone at once.
  EXPECT_EQ(CountSquares(), before - 15);
}

}  // namespace
}  // namespace quarrow::test
