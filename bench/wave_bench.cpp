// The wave searches on a 5 × 8 board: the group search of a merge and the slide path of
// one of its bricks, on a board of one number (the largest possible group) and on a
// mixed board.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "board/WaveAlgorithm.h"

namespace quarrow {
namespace {

constexpr int kColumns = 5;
constexpr int kRows = 8;

Grid<std::int64_t> MakeBoard(bool uniform) {
  Grid<std::int64_t> g(kColumns, kRows);
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      g(x, y) = uniform ? 8 : ((x * 3 + y * 5) % 4 == 0 ? 8 : 2 << ((x + y) % 5));
    }
  }
  return g;
}

// The board's neighbour order: above, below, left, right.
std::vector<Vector2Int> Adjacent(Vector2Int c) {
  std::vector<Vector2Int> out;
  out.reserve(4);
  for (const Vector2Int n :
       {Vector2Int{c.x, c.y + 1}, Vector2Int{c.x, c.y - 1}, Vector2Int{c.x - 1, c.y}, Vector2Int{c.x + 1, c.y}}) {
    if (n.x >= 0 && n.y >= 0 && n.x < kColumns && n.y < kRows) {
      out.push_back(n);
    }
  }
  return out;
}

void BM_GetArea(benchmark::State& state) {
  const Grid<std::int64_t> g = MakeBoard(state.range(0) != 0);
  const auto same = [](std::int64_t v) { return v == 8; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(WaveAlgorithm::GetArea(g, {0, 0}, Adjacent, same));
  }
}
BENCHMARK(BM_GetArea)->Arg(1)->Arg(0)->ArgName("uniform");

void BM_GetPath(benchmark::State& state) {
  const Grid<std::int64_t> g = MakeBoard(state.range(0) != 0);
  const auto same = [](std::int64_t v) { return v == 8; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(WaveAlgorithm::GetPath(g, {kColumns - 1, kRows - 1}, {0, 0}, Adjacent, same));
  }
}
BENCHMARK(BM_GetPath)->Arg(1)->Arg(0)->ArgName("uniform");

}  // namespace
}  // namespace quarrow
