// Whole quarrow processes, headless: start-up to the first drawn frame (process start to
// exit of `quarrow --headless --frames 1 --screenshot FILE`: the frame is drawn and saved),
// on a first start and on a resumed game, beside the process start alone; the peak
// resident memory of a scripted headless session that plays a few dozen bricks; and how
// many simulated seconds a headless session plays per second of wall-clock time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameBench.h"

extern char** environ;

namespace quarrow::bench {
namespace {

struct Exit {
  int status = -1;
  double seconds = 0;     // wall-clock, spawn to exit
  double cpuSeconds = 0;  // user + system
  long maxRssKb = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs the program all[0] with the rest as its arguments, output discarded, and waits for it.
Exit RunProcess(std::vector<std::string> all) {
  std::vector<char*> argv;
  for (std::string& a : all) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    GameRun::Fail("cannot start " + all[0]);
  }
  Exit exit;
  rusage usage{};
  int status = 0;
  if (wait4(pid, &status, 0, &usage) != pid) {
    GameRun::Fail("lost the quarrow process");
  }
  exit.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  exit.maxRssKb = usage.ru_maxrss;
  exit.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  if (exit.status != 0) {
    GameRun::Fail(all[0] + " exited with status " + std::to_string(exit.status));
  }
  return exit;
}

// Runs quarrow with args, output discarded, and waits for it.
Exit RunQuarrow(const std::vector<std::string>& args) {
  std::vector<std::string> all{QuarrowBinary()};
  all.insert(all.end(), args.begin(), args.end());
  return RunProcess(std::move(all));
}

// Times one process an iteration, started by run and waited for, and reports the median
// wall-clock and CPU time over the runs as counters (the machine is shared: the median is
// the figure to quote, the mean of the manual times follows the slowest runs).
template <typename Run>
void TimeProcesses(benchmark::State& state, Run run) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (auto _ : state) {
    const Exit exit = run();
    state.SetIterationTime(exit.seconds);
    wall.push_back(exit.seconds);
    cpu.push_back(exit.cpuSeconds);
  }
  state.counters["median_ms"] = Quantile(std::move(wall), 0.5) * 1e3;
  state.counters["median_cpu_ms"] = Quantile(std::move(cpu), 0.5) * 1e3;
}

void BM_StartupToFirstDrawnFrameFirstStart(benchmark::State& state) {
  TimeProcesses(state, [] {
    const TempDir dir;
    return RunQuarrow({"--data-dir", (dir.path() / "data").string(), "--headless", "--frames", "1", "--screenshot",
                       (dir.path() / "first.png").string()});
  });
}
BENCHMARK(BM_StartupToFirstDrawnFrameFirstStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstDrawnFrameResumed(benchmark::State& state) {
  TempDir dir;
  const std::vector<std::string> args{"--data-dir",   (dir.path() / "data").string(),     "--headless", "--frames", "1",
                                      "--screenshot", (dir.path() / "first.png").string()};
  (void)RunQuarrow(args);  // the game to resume
  TimeProcesses(state, [&] { return RunQuarrow(args); });
}
BENCHMARK(BM_StartupToFirstDrawnFrameResumed)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor under both: exec, the dynamic loader and the libraries' own start, and exit,
// with nothing of the game run (`quarrow --version`).
void BM_ProcessStart(benchmark::State& state) {
  TimeProcesses(state, [] { return RunQuarrow({"--version"}); });
}
BENCHMARK(BM_ProcessStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The machine's own floor, to read the figures above by: the start and exit of a program
// that does nothing (/bin/true). On a virtual machine it moves with the host's load, and the
// game's start-up figures move with it.
void BM_ReferenceProcessStart(benchmark::State& state) {
  TimeProcesses(state, [] { return RunProcess({"/bin/true"}); });
}
BENCHMARK(BM_ReferenceProcessStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Drops in every column in turn, with the screenshots a test session takes.
std::string SessionScript(const std::filesystem::path& dir) {
  std::string script = "frames 30\n";
  const char* moves[] = {"key left\nkey left\n", "key left\n", "", "key right\n", "key right\nkey right\n"};
  for (int i = 0; i < 40; ++i) {
    script += moves[i % 5];
    script += "key down\nwait 1.5\n";
    if (i % 10 == 9) {
      script += "screenshot " + (dir / ("shot" + std::to_string(i) + ".png")).string() + "\n";
    }
  }
  return script + "dump\n";
}

void BM_HeadlessSessionPeakRss(benchmark::State& state) {
  long peakKb = 0;
  for (auto _ : state) {
    TempDir dir;
    const std::filesystem::path script = dir.path() / "session.txt";
    std::ofstream(script) << SessionScript(dir.path());
    const Exit exit = RunQuarrow(
        {"--data-dir", (dir.path() / "data").string(), "--seed", "7", "--headless", "--script", script.string()});
    peakKb = std::max(peakKb, exit.maxRssKb);
    state.SetIterationTime(exit.seconds);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HeadlessSessionPeakRss)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A long headless session: 400 drops, each followed by a few seconds of play, start-up and
// all, signed in to the cloud folder and offline. Counters: simulated seconds (frames / 60)
// per wall-clock second and per second of CPU time, medians of the runs.
void BM_HeadlessSimulationSpeed(benchmark::State& state) {
  constexpr int kDrops = 400;
  constexpr int kFramesAfterDrop = 180;
  std::string script;
  struct Move {
    const char* text;
    int keys;
  };
  const Move moves[] = {
      {"key left\n", 1}, {"", 0}, {"key right\n", 1}, {"key right\nkey right\n", 2}, {"key left\nkey left\n", 2}};
  long frames = 0;
  for (int i = 0; i < kDrops; ++i) {
    const Move& move = moves[i % 5];
    script += move.text;
    script += "key down\nframes " + std::to_string(kFramesAfterDrop) + "\n";
    frames += kFramesAfterDrop + 2L * (move.keys + 1);  // a key is held for one frame, released in the next
  }
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  for (auto _ : state) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "long.txt";
    std::ofstream(path) << script;
    std::vector<std::string> args{"--data-dir", (dir.path() / "data").string(), "--seed", "3", "--headless", "--script",
                                  path.string()};
    if (state.range(0) != 0) {
      args.emplace_back("--offline");
    }
    const Exit exit = RunQuarrow(args);
    state.SetIterationTime(exit.seconds);
    ratios.push_back(static_cast<double>(frames) / 60.0 / exit.seconds);
    cpuRatios.push_back(static_cast<double>(frames) / 60.0 / exit.cpuSeconds);
  }
  state.counters["simulated_per_wall_second"] = Quantile(ratios, 0.5);
  state.counters["simulated_per_cpu_second"] = Quantile(cpuRatios, 0.5);
}
// Argument: 1 with --offline (no cloud folder to push the record to).
BENCHMARK(BM_HeadlessSimulationSpeed)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarrow::bench
