// The busiest frame of a landing cascade, update and render together: the real game
// scene at 540 × 960, drawn offscreen by the SDL software renderer, on a crowded board
// where one dropped 2 sets off a chain of merges from the floor up to 2^18. Each
// iteration plays the whole cascade; its time is the CPU time of its busiest frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "GameBench.h"
#include "platform/sdl/SdlOffscreen.h"

namespace quarrow::bench {
namespace {

constexpr float kFrame = 1.0F / 60;
constexpr int kMaxFrames = 60 * 60;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Columns 1 and 3 hold rising numbers of opposite exponent parity, so the brick in the
// middle merges with each side in turn; columns 0 and 4 fill the board with numbers that
// never match their neighbours.
std::string CascadeRecord() {
  Board board(static_cast<std::size_t>(kColumns * kRows), 0);
  auto cell = [&](int x, int y) -> std::int64_t& { return board[static_cast<std::size_t>(x * kRows + y)]; };
  for (int y = 0; y < kRows; ++y) {
    cell(0, y) = std::int64_t{1} << (2 * y + 2);
    cell(1, y) = std::int64_t{1} << (2 * y + 3);
    cell(3, y) = std::int64_t{1} << (2 * y + 2);
    cell(4, y) = std::int64_t{1} << (2 * y + 3);
  }
  cell(2, 0) = 2;
  return RecordText(board, {kColumns / 2, kRows - 1}, 2, 2, 0, 1, 3, 0);
}

void BM_BusiestCascadeFrame(benchmark::State& state) {
  const std::string record = CascadeRecord();
  GameRun run(record);
  std::string error;
  auto offscreen = SdlOffscreen::Create(540, 960, run.options().assetsDir, error);
  if (!offscreen) {
    GameRun::Fail(error);
  }
  const Vector2Int spawn{kColumns / 2, kRows - 1};
  double frames = 0;
  double cpuTotal = 0;
  double busiestUpdate = 0;
  double busiestRender = 0;
  std::int64_t highest = 0;
  for (auto _ : state) {
    run.RestartWith(record);
    World& world = run.world();
    world.Render(offscreen->backend());  // the picture caches, as the frames before the drop
    benchmark::DoNotOptimize(offscreen->Pixels());
    world.PostKey(KeyCode::DownArrow, true);
    double busiest = 0;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
      if (frame == 1) {
        world.PostKey(KeyCode::DownArrow, false);
      }
      const double start = CpuSeconds();
      world.Tick(kFrame);
      const double updated = CpuSeconds();
      world.Render(offscreen->backend());
      benchmark::DoNotOptimize(offscreen->Pixels());
      const double end = CpuSeconds();
      busiest = std::max(busiest, end - start);
      busiestUpdate = std::max(busiestUpdate, updated - start);
      busiestRender = std::max(busiestRender, end - updated);
      cpuTotal += end - start;
      ++frames;
      if (frame > 1 && !GameRun::Board().IsAnimating() && GameRun::Record().CurrentBrickCoords() == spawn) {
        break;
      }
    }
    highest = GameRun::Record().HighestBrick();
    state.SetIterationTime(busiest);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["frames_per_cascade"] = frames / iterations;
  state.counters["mean_frame_us"] = cpuTotal / frames * 1e6;
  state.counters["busiest_update_us"] = busiestUpdate * 1e6;
  state.counters["busiest_render_us"] = busiestRender * 1e6;
  state.counters["highest_brick"] = static_cast<double>(highest);
}
BENCHMARK(BM_BusiestCascadeFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarrow::bench
