// The two breadth-first searches on a plain grid of characters: result orders, membership
// and the first-found shortest path.
#include "board/WaveAlgorithm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow {
namespace {

using Cells = std::vector<Vector2Int>;

// Rows top first; '#' cells satisfy the condition.
Grid<char> GridFrom(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = static_cast<int>(rows.front().size());
  Grid<char> g(w, h);
  for (int line = 0; line < h; ++line) {
    for (int x = 0; x < w; ++x) {
      g(x, h - 1 - line) = rows[static_cast<std::size_t>(line)][static_cast<std::size_t>(x)];
    }
  }
  return g;
}

// The board's neighbour order: above, below, left, right.
auto FourWay(const Grid<char>& g) {
  return [&g](Vector2Int c) {
    Cells out;
    for (const Vector2Int n :
         {Vector2Int{c.x, c.y + 1}, Vector2Int{c.x, c.y - 1}, Vector2Int{c.x - 1, c.y}, Vector2Int{c.x + 1, c.y}}) {
      if (g.Contains(n)) {
        out.push_back(n);
      }
    }
    return out;
  };
}

const auto kMarked = [](char c) { return c == '#'; };

struct AreaCase {
  const char* name;
  std::vector<std::string> rows;
  Vector2Int start;
  Cells expected;
};

class GetAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(GetAreaTest, ListsTheAreaInDiscoveryOrder) {
  const AreaCase& c = GetParam();
  const Grid<char> g = GridFrom(c.rows);
  EXPECT_EQ(WaveAlgorithm::GetArea(g, c.start, FourWay(g), kMarked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetAreaTest,
    ::testing::Values(AreaCase{"Isolated", {"...", ".#.", "..."}, {1, 1}, {{1, 1}}},
                      // The start joins whatever it holds; its marked neighbours follow.
                      AreaCase{
                          "StartFailingTheCondition", {".#.", "#.#", "..."}, {1, 1}, {{1, 1}, {1, 2}, {0, 1}, {2, 1}}},
                      // Distance 1 in neighbour order (above, below, left, right), then distance 2.
                      AreaCase{"BreadthFirst", {".#.", "###", ".#."}, {1, 1}, {{1, 1}, {1, 2}, {1, 0}, {0, 1}, {2, 1}}},
                      // In a 2 × 2 block (1, 1) is reported from two sides but listed once.
                      AreaCase{"NoCellTwice", {"##", "##"}, {0, 0}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
                      AreaCase{"LongChain", {"#..", "###"}, {2, 0}, {{2, 0}, {1, 0}, {0, 0}, {0, 1}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct PathCase {
  const char* name;
  std::vector<std::string> rows;
  Vector2Int start;
  Vector2Int end;
  Cells expected;
};

class GetPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(GetPathTest, FindsTheFirstShortestPath) {
  const PathCase& c = GetParam();
  const Grid<char> g = GridFrom(c.rows);
  EXPECT_EQ(WaveAlgorithm::GetPath(g, c.start, c.end, FourWay(g), kMarked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetPathTest,
    ::testing::Values(
        // Group (2,2), (3,2), (2,3), (3,3): from (3,3) the step down is found before the step left.
        PathCase{"DownBeforeLeft", {"....", "..##", "..##", "....", "...."}, {3, 3}, {2, 2}, {{3, 3}, {3, 2}, {2, 2}}},
        PathCase{"Adjacent", {"##"}, {0, 0}, {1, 0}, {{0, 0}, {1, 0}}},
        PathCase{"StartIsEnd", {"#"}, {0, 0}, {0, 0}, {{0, 0}}}, PathCase{"Unreachable", {"#.#"}, {0, 0}, {2, 0}, {}},
        PathCase{"EndFailsTheCondition", {"#."}, {0, 0}, {1, 0}, {}},
        // The start is never tested.
        PathCase{"StartNotTested", {".#"}, {0, 0}, {1, 0}, {{0, 0}, {1, 0}}},
        // Around a wall: the only route goes up and over.
        PathCase{"AroundAWall", {"###", "#.#"}, {0, 0}, {2, 0}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace quarrow
