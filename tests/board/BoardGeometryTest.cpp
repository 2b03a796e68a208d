// Cells and positions, neighbourhoods, group placement, the blast and highlighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/World.h"
#include "shell/SortingOrderApplier.h"

namespace quarrow::test {
namespace {

using Cells = std::vector<Vector2Int>;

// Checks how the board turns positions into cells and back, and which cells its area operations
// touch. StartBoard builds the board from a BoardSetup whose row strings run from the top down, so
// the last string is y = 0 and cells count from the lower left. Tests then query the board
// directly, or move the clock with Step when an effect is spread over time. StartBoard has to come
// first, because the later calls go through the board it creates.
class BoardGeometryTest : public BoardFixture {};

TEST_F(BoardGeometryTest, NeighbourhoodsKeepTheirOrderAndStayOnTheBoard) {
  StartBoard();
  struct Case {
    Vector2Int cell;
    Cells four;
    Cells diagonals;
  };
  // The expected order is up, down, left, right, then the diagonals upper left, upper right, lower
  // left, lower right. A cell off the board is left out and the rest close up, so (0, 4) has three
  // side neighbours.
  const Case cases[] = {
      {{0, 0}, {{0, 1}, {1, 0}}, {{1, 1}}},
      {{4, 7}, {{4, 6}, {3, 7}}, {{3, 6}}},
      {{0, 4}, {{0, 5}, {0, 3}, {1, 4}}, {{1, 5}, {1, 3}}},
      {{2, 3}, {{2, 4}, {2, 2}, {1, 3}, {3, 3}}, {{1, 4}, {3, 4}, {1, 2}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.cell.x << "," << c.cell.y);
    EXPECT_EQ(board->GetAdjacentCoords(c.cell), c.four);
    // Vectors compare element by element, so the area must list the side neighbours first and the
    // diagonals after them.
    Cells eight = c.four;
    eight.insert(eight.end(), c.diagonals.begin(), c.diagonals.end());
    EXPECT_EQ(board->GetAdjacentAreaCoords(c.cell), eight);
  }
}

struct PivotCase {
  const char* name;
  Vector2 pivot;
  int screenScale;  // window size as a multiple of the 540 × 960 layout
};

class BrickCellTest : public BoardFixture, public ::testing::WithParamInterface<PivotCase> {};

// The pivot decides which point of a brick its position names, so the mapping has to allow for it
// in both directions. The double-size window shows that the result does not depend on the screen
// scale.
TEST_P(BrickCellTest, ABrickOnACellMapsBackToThatCellAndThePreviewLiesAboveTheBoard) {
  const PivotCase& p = GetParam();
  Screen::Set(540 * p.screenScale, 960 * p.screenScale);
  BoardSetup s;
  s.brickPivot = p.pivot;
  s.rows = std::vector<std::string>(8, ". . . . .");
  s.current = {1, 5};
  StartBoard(s);
  // Bricks in the top corners, above gaps: no stored game holds them.
  PlaceOnBoard(
      {"2 . . . 4", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "8 . . 16 ."});

  EXPECT_EQ(board->GetWorldBrickSize().x, kCell * static_cast<float>(p.screenScale));
  EXPECT_EQ(board->GetBrickSize().x, kCell) << "cell size in board units does not depend on the screen";
  for (const Vector2Int c : Cells{{0, 7}, {4, 7}, {0, 0}, {3, 0}}) {
    ASSERT_NE(board->BrickAt(c), nullptr);
    EXPECT_EQ(board->GetCoords(*board->BrickAt(c)), c) << c.x << "," << c.y;
  }
  EXPECT_EQ(board->GetCoords(*Current()), (Vector2Int{1, 5}));
  // Board rows are 0 to 7, so a preview at y = 8 or higher can't be taken for a brick in a cell.
  EXPECT_GE(board->GetCoords(*board->nextBrick.Get()).y, s.size.y);
}

INSTANTIATE_TEST_SUITE_P(Pivots, BrickCellTest,
                         ::testing::Values(PivotCase{"Centred", {0.5F, 0.5F}, 1}, PivotCase{"BottomLeft", {0, 0}, 1},
                                           PivotCase{"TopRight", {1, 1}, 1}, PivotCase{"Uneven", {0.25F, 0.8F}, 1},
                                           PivotCase{"UnevenOnADoubleSizeWindow", {0.25F, 0.8F}, 2}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(BoardGeometryTest, PositionsBetweenCellsRoundHalvesToTheEvenCell) {
  StartBoard();
  struct Case {
    float cellX;  // position in cells from the board's left edge, pivot centred
    int expected;
  };
  // Ties go to the even cell: 1.5 and 2.5 both give 2, and -0.5 gives 0. Results are not clamped,
  // so -1 and 6 come back as they are and callers can tell that the position is off the board.
  for (const Case c : {Case{1.0F, 1}, Case{1.5F, 2}, Case{2.5F, 2}, Case{-0.5F, 0}, Case{-1.0F, -1}, Case{6.0F, 6}}) {
    const Vector3 at{kOrigin.x + (c.cellX + 0.5F) * kCell, kOrigin.y + 0.5F * kCell, 0};
    EXPECT_EQ(board->BrickPositionToCoords(at, {0.5F, 0.5F}).x, c.expected) << c.cellX;
  }
}

TEST_F(BoardGeometryTest, GroupPlacementNeedsFreeCellsOnTheBoard) {
  BoardSetup s;
  s.rows = {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". 2 . . ."};
  StartBoard(s);
  // Free bricks laid out as an L of three cells, lower-left corner at `at`.
  const auto figure = [&](Vector2Int at) {
    std::vector<Brick*> bricks;
    for (const Vector2Int d : Cells{{0, 1}, {0, 0}, {1, 0}}) {
      GameObject* o = Instantiate(BrickTemplate({0.5F, 0.5F}, 0.1F), canvas);
      const Vector2 centre = CellCentre(at + d);
      o->transform().SetPosition({centre.x, centre.y, 0});
      bricks.push_back(o->GetComponent<Brick>());
    }
    return bricks;
  };
  Cells cells;
  EXPECT_TRUE(board->TryGetCoords(figure({2, 3}), cells));
  // The cells come back in the order of the bricks passed in, here upper, corner, right.
  EXPECT_EQ(cells, (Cells{{2, 4}, {2, 3}, {3, 3}}));
  EXPECT_FALSE(board->TryGetCoords(figure({0, 0}), cells)) << "(1, 0) holds a brick";
  EXPECT_FALSE(board->TryGetCoords(figure({4, 2}), cells)) << "(5, 2) is off the board";
}

// Timeline from the call: the centre cell empties at 0 s, its neighbours (diagonal included)
// between 0.2 and 0.3 s, and the callback runs once between 0.95 and 1.05 s.
TEST_F(BoardGeometryTest, BlastClearsTheCornerAtOnceAndItsNeighboursLater) {
  BoardSetup s;
  s.rows = {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "8 . . . .", "2 4 . . .", "4 2 16 . ."};
  StartBoard(s);
  int completions = 0;
  board->AnimateDestroy({0, 0}, [&] { ++completions; });
  EXPECT_EQ(board->BrickAt({0, 0}), nullptr);
  EXPECT_NE(board->BrickAt({1, 1}), nullptr);
  const auto effects = [&] {
    int n = 0;
    for (const auto& child : fieldObject->children()) {
      n += child->name == "DestroyVFX" ? 1 : 0;
    }
    return n;
  };
  ASSERT_EQ(effects(), 1);
  Step(0.2F);
  EXPECT_NE(board->BrickAt({1, 0}), nullptr) << "neighbours wait 0.25 s";
  Step(0.1F);
  EXPECT_EQ(LiveRows()[6], ". . . . .");
  EXPECT_EQ(LiveRows()[7], ". . 16 . .");
  EXPECT_EQ(LiveRows()[5], "8 . . . .") << "(0, 2) is two cells away";
  Step(0.65F);
  EXPECT_EQ(completions, 0);
  Step(0.1F);
  EXPECT_EQ(completions, 1);
  Frame();
  EXPECT_EQ(effects(), 0);
  Step(2);
  EXPECT_EQ(completions, 1);
}

// The callback must not depend on finding bricks to destroy, or a caller waiting for it would
// never go on.
TEST_F(BoardGeometryTest, BlastOnEmptyCellsStillCompletesAfterOneSecond) {
  StartBoard();
  int completions = 0;
  board->AnimateDestroy({4, 0}, [&] { ++completions; });
  Step(0.95F);
  EXPECT_EQ(completions, 0);
  Step(0.1F);
  EXPECT_EQ(completions, 1);
}

TEST_F(BoardGeometryTest, HighlightingGivesEachBrickItsOwnLayerUntilLowered) {
  BoardSetup s;
  s.rows = {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 . . ."};
  StartBoard(s);
  board->SetHighlightSortingOrder(30);
  board->HighlightBricks(true);
  for (const Vector2Int c : Cells{{0, 0}, {1, 0}}) {
    const auto* layer = board->BrickAt(c)->GetComponent<Canvas>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->overrideSorting);
    EXPECT_EQ(layer->sortingOrder, 30);
    EXPECT_NE(board->BrickAt(c)->GetComponent<GraphicRaycaster>(), nullptr);
  }
  board->HighlightBricks(false);
  // The added components are looked for only after a frame has passed, so their removal need not
  // be immediate.
  Frame();
  EXPECT_EQ(board->BrickAt({0, 0})->GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(board->BrickAt({0, 0})->GetComponent<GraphicRaycaster>(), nullptr);
}

}  // namespace
}  // namespace quarrow::test
