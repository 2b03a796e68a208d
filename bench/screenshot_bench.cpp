// Saving a drawn frame as a PNG, as `--screenshot` does: the game's first frame drawn by the
// painter, encoded and written over the same file each iteration. Counters: the median wall
// time and thread CPU time of a save, and the file's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "GameBench.h"
#include "platform/paint/Offscreen.h"

namespace quarrow::bench {
namespace {

// Arguments: screen width and height in pixels.
void BM_SaveScreenshot(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  GameRun run("", 1, width, height);
  run.world().Tick(1.0F / 60);
  std::string error;
  auto offscreen = Offscreen::Create(width, height, run.options().assetsDir, error);
  if (!offscreen) {
    GameRun::Fail(error);
  }
  offscreen->Draw(run.world());
  TempDir dir;
  const std::string path = (dir.path() / "shot.png").string();
  std::vector<double> wall;
  std::vector<double> cpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    if (!offscreen->SavePng(path, error)) {
      GameRun::Fail(error);
    }
    cpu.push_back(ThreadCpuSeconds() - cpuStart);
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(wall.back());
  }
  state.counters["median_ms"] = Quantile(wall, 0.5) * 1e3;
  state.counters["median_cpu_ms"] = Quantile(cpu, 0.5) * 1e3;
  state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_SaveScreenshot)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarrow::bench
