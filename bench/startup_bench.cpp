// Whole quarrow processes, headless: start-up to the end of the first frame (process start
// to exit of `quarrow --headless --frames 1`), on a first start and on a resumed game, and
// the peak resident memory of a scripted headless session that plays a few dozen bricks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "GameBench.h"

extern char** environ;

namespace quarrow::bench {
namespace {

struct Exit {
  int status = -1;
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs quarrow with args, output discarded, and waits for it.
Exit RunQuarrow(const std::vector<std::string>& args) {
  std::vector<std::string> all{QuarrowBinary()};
  all.insert(all.end(), args.begin(), args.end());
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
  if (exit.status != 0) {
    GameRun::Fail(all[0] + " exited with status " + std::to_string(exit.status));
  }
  return exit;
}

void BM_StartupToFirstFrameFirstStart(benchmark::State& state) {
  for (auto _ : state) {
    TempDir dir;
    const Exit exit = RunQuarrow({"--data-dir", (dir.path() / "data").string(), "--headless", "--frames", "1"});
    state.SetIterationTime(exit.seconds);
  }
}
BENCHMARK(BM_StartupToFirstFrameFirstStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrameResumed(benchmark::State& state) {
  TempDir dir;
  const std::vector<std::string> args{"--data-dir", (dir.path() / "data").string(), "--headless", "--frames", "1"};
  (void)RunQuarrow(args);  // the game to resume
  for (auto _ : state) {
    state.SetIterationTime(RunQuarrow(args).seconds);
  }
}
BENCHMARK(BM_StartupToFirstFrameResumed)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace quarrow::bench
