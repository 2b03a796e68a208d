// The slowest frames of a landing cascade, update and render together, as the window's
// painter draws them: the real game scene drawn by the game's painter into a memory
// surface, repainting only what changed, on a crowded board where one dropped 2 sets off
// a chain of merges from the floor up to 2^18. Each iteration replays the same seeded
// cascade with a new painter, as a player's first cascade after a start meets it; its time
// is the CPU time of its slowest frame. A frame's cost is the least CPU time it took over
// the replays (the work is the same each time; what the machine's other load adds is not),
// and the counters give the largest such cost (busiest_frame_ms), the 99th percentile of
// them, and the slowest frame as measured in any one replay, with the busiest frame's
// number (0: the frame of the drop) and its update and render parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameBench.h"
#include "platform/paint/Offscreen.h"

namespace quarrow::bench {
namespace {

constexpr float kFrame = 1.0F / 60;
constexpr int kMaxFrames = 60 * 60;

// Columns 1 and 3 hold rising numbers of opposite exponent parity, so the brick in the
// middle merges with each side in turn; columns 0 and 4 fill the board with numbers that
// never match their neighbours: from 2^2 and 2^3 up, or from sideExponent up, far above
// the cascade.
std::string CascadeRecord(int sideExponent = 0) {
  Board board(static_cast<std::size_t>(kColumns * kRows), 0);
  auto cell = [&](int x, int y) -> std::int64_t& { return board[static_cast<std::size_t>(x * kRows + y)]; };
  for (int y = 0; y < kRows; ++y) {
    cell(0, y) = std::int64_t{1} << (2 * y + (sideExponent > 0 ? sideExponent : 2));
    cell(1, y) = std::int64_t{1} << (2 * y + 3);
    cell(3, y) = std::int64_t{1} << (2 * y + 2);
    cell(4, y) = std::int64_t{1} << (2 * y + (sideExponent > 0 ? sideExponent + 1 : 3));
  }
  cell(2, 0) = 2;
  return RecordText(board, {kColumns / 2, kRows - 1}, 2, 2, 0, 1, 3, 0);
}

// Arguments: screen width and height in pixels.
void CascadeFrames(benchmark::State& state, const std::string& record) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  GameRun run(record, 1, width, height);
  // The first sign-in's loading overlay, and the scene reload that ends it, come once in a
  // player's life and in no cascade: they are behind before the replays begin. Each replay
  // still signs in afresh, as each start of the game does.
  for (int frame = 0; frame < 60 * 10; ++frame) {
    run.world().Tick(kFrame);
  }
  const Vector2Int spawn{kColumns / 2, kRows - 1};
  std::vector<double> frameSeconds;  // every frame of every replay
  std::vector<double> leastSeconds;  // per frame of the cascade, over the replays
  std::vector<double> leastUpdate;   // the same for the update and the render alone
  std::vector<double> leastRender;
  double busiestUpdate = 0;
  double busiestRender = 0;
  std::int64_t highest = 0;
  for (auto _ : state) {
    run.ReplayWith(record);
    World& world = run.world();
    // Each replay is a player's first cascade after a start: a painter of its own, which
    // has drawn the game's first frame and nothing else (no text of the cascade, no lower
    // layer yet).
    std::string error;
    auto offscreen = Offscreen::Create(width, height, run.options().assetsDir, error);
    if (!offscreen) {
      GameRun::Fail(error);
    }
    offscreen->Draw(world);
    world.PostKey(KeyCode::DownArrow, true);
    double busiest = 0;
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(kMaxFrames); ++frame) {
      if (frame == 1) {
        world.PostKey(KeyCode::DownArrow, false);
      }
      const double start = ThreadCpuSeconds();
      world.Tick(kFrame);
      const double updated = ThreadCpuSeconds();
      offscreen->Draw(world);
      const double end = ThreadCpuSeconds();
      busiest = std::max(busiest, end - start);
      busiestUpdate = std::max(busiestUpdate, updated - start);
      busiestRender = std::max(busiestRender, end - updated);
      frameSeconds.push_back(end - start);
      if (leastSeconds.size() <= frame) {
        leastSeconds.push_back(end - start);
        leastUpdate.push_back(updated - start);
        leastRender.push_back(end - updated);
      } else {
        leastSeconds[frame] = std::min(leastSeconds[frame], end - start);
        leastUpdate[frame] = std::min(leastUpdate[frame], updated - start);
        leastRender[frame] = std::min(leastRender[frame], end - updated);
      }
      if (frame > 1 && !GameRun::Board().IsAnimating() && GameRun::Record().CurrentBrickCoords() == spawn) {
        break;
      }
    }
    highest = GameRun::Record().HighestBrick();
    state.SetIterationTime(busiest);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["frames_per_cascade"] = static_cast<double>(frameSeconds.size()) / iterations;
  state.counters["p99_frame_ms"] = Quantile(leastSeconds, 0.99) * 1e3;
  state.counters["busiest_frame_ms"] = Quantile(leastSeconds, 1.0) * 1e3;
  state.counters["busiest_frame_any_run_ms"] = Quantile(frameSeconds, 1.0) * 1e3;
  state.counters["busiest_update_ms"] = busiestUpdate * 1e3;
  state.counters["busiest_render_ms"] = busiestRender * 1e3;
  state.counters["highest_brick"] = static_cast<double>(highest);
  // Which frame the busiest is (0: the frame of the drop), and its least update and render.
  const auto busiestFrame =
      static_cast<std::size_t>(std::max_element(leastSeconds.begin(), leastSeconds.end()) - leastSeconds.begin());
  if (busiestFrame < leastSeconds.size()) {
    state.counters["busiest_frame_index"] = static_cast<double>(busiestFrame);
    state.counters["busiest_frame_update_ms"] = leastUpdate[busiestFrame] * 1e3;
    state.counters["busiest_frame_render_ms"] = leastRender[busiestFrame] * 1e3;
  }
}
void BM_CascadeFrames(benchmark::State& state) { CascadeFrames(state, CascadeRecord()); }
BENCHMARK(BM_CascadeFrames)
    ->Args({540, 960})
    ->Args({2160, 3840})
    ->Args({1920, 1080})  // landscape: the board beside the column
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The same cascade beside 16 bricks of 2^30 … 2^45, each with its series bars.
void BM_CascadeFramesBesideHighValues(benchmark::State& state) { CascadeFrames(state, CascadeRecord(30)); }
BENCHMARK(BM_CascadeFramesBesideHighValues)
    ->Args({540, 960})
    ->Args({2160, 3840})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarrow::bench
