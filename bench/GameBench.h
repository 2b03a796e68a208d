#pragma once
// Shared by the game benchmarks: a private data directory, the real start-up on it, the
// "Corvane" board of the running scene, boards written as stored records, and the quarrow
// binary beside the benchmark programs.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "board/GameController_Quarrow.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::bench {

inline constexpr int kColumns = 5;
inline constexpr int kRows = 8;
inline constexpr const char* kGameId = "Corvane";

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::cerr << "cannot create a temporary directory\n";
      std::abort();
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Cells of a board as the record stores them: column x, row y is element x * rows + y.
using Board = std::vector<std::int64_t>;

inline std::string JoinNumbers(const Board& values) {
  std::ostringstream out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i > 0 ? "," : "") << values[i];
  }
  return out.str();
}

// The stored text of a game in progress on `board`, with the brick waiting at `current`.
inline std::string RecordText(const Board& board, Vector2Int current, std::int64_t currentBrick, std::int64_t nextBrick,
                              std::int64_t highestBrick, int startIndex, int endIndex, std::int64_t score) {
  std::ostringstream out;
  out << R"({"score":)" << score << R"(,"topScoreSimple":0,"topScoreInfinite":)" << score << R"(,"field":[)"
      << JoinNumbers(board) << R"(],"nextBricks":[],"fieldSaves":[],"isGameOver":false,"themeId":"","saves":[],)"
      << R"("currentBrickCoordsCoords":{"x":)" << current.x << R"(,"y":)" << current.y << R"(},"currentBrick":)"
      << currentBrick << R"(,"highestBrick":)" << highestBrick << R"(,"startIndex":)" << startIndex << R"(,"endIndex":)"
      << endIndex << R"(,"nextBrick":)" << nextBrick << "}";
  return out.str();
}

// Every cell taken but the spawn cell, no two neighbours equal: nothing merges on load.
inline Board FullBoard() {
  Board board(static_cast<std::size_t>(kColumns * kRows));
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      const int exponent = 1 + (x % 2) + 2 * ((y + x / 2) % 6);  // odd columns odd exponents
      board[static_cast<std::size_t>(x * kRows + y)] = std::int64_t{1} << exponent;
    }
  }
  board[static_cast<std::size_t>((kColumns / 2) * kRows + kRows - 1)] = 0;
  return board;
}

// The game as quarrow starts it (file-backed store, assets, the game scene), on a data
// directory of its own. Information lines stay out of the benchmark's output.
class GameRun {
 public:
  // The screen is width × height pixels.
  explicit GameRun(const std::string& storedRecord = "", std::uint64_t seed = 1, int width = 540, int height = 960) {
    Debug::SetEchoLevel(LogLevel::Warning);
    options_.width = width;
    options_.height = height;
    options_.dataDir = (dir_.path() / "data").string();
    options_.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
    options_.headless = true;
    options_.seed = seed;
    if (!storedRecord.empty()) {
      Store(kGameId, storedRecord);
    }
    Start();
  }
  ~GameRun() { Stop(); }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // Writes an entry straight into the data directory's store (the game must not be running).
  void Store(const std::string& key, const std::string& value) {
    std::string error;
    if (!PrepareDataDir(options_.dataDir, error)) {
      Fail(error);
    }
    auto store = KeyValueStore::Open(StoreFilePath(options_.dataDir), error);
    if (!store || !store->SetString(key, value)) {
      Fail("cannot write " + key + ": " + error);
    }
  }

  // Ends the game and starts it again on what it stored, as a new process would.
  void Restart() {
    Stop();
    Start();
  }
  // The same after replacing the stored record of the game. The cloud folder goes too: its
  // copy of the game is newer than the replaced record and would win when the game loads.
  void RestartWith(const std::string& storedRecord) {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(DefaultCloudDir(options_.dataDir), ignored);
    Store(kGameId, storedRecord);
    Start();
  }
  // The same with the cloud's leaderboards emptied while the game is down: a best that
  // the run before posted would otherwise rank above the replaced record's top score, and
  // the sign-in would then take the cloud's copies in place of the stored record.
  void ReplayWith(const std::string& storedRecord) {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(DefaultCloudDir(options_.dataDir)) / "leaderboards", ec);
    Store(kGameId, storedRecord);
    Start();
  }

  [[nodiscard]] World& world() { return *session_->world; }
  [[nodiscard]] KeyValueStore& store() { return *session_->store; }
  [[nodiscard]] const Options& options() const { return options_; }
  [[nodiscard]] static GameController_Quarrow& Board() {
    auto* board = FindObjectOfType<GameController_Quarrow>();
    if (board == nullptr) {
      Fail("the game scene has no board");
    }
    return *board;
  }
  [[nodiscard]] static GameStateQuarrow& Record() {
    auto* record = UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
    if (record == nullptr) {
      Fail("the board has no record");
    }
    return *record;
  }

  [[noreturn]] static void Fail(const std::string& what) {
    std::cerr << "benchmark set-up failed: " << what << '\n';
    std::abort();
  }

 private:
  void Start() {
    std::ostringstream err;
    session_ = StartGame(options_, options_.width, options_.height, err);
    if (!session_) {
      Fail(err.str());
    }
    session_->world->Tick(1.0F / 60);  // Start: the board restores or begins its game
  }
  void Stop() {
    session_.reset();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
  }

  TempDir dir_;
  Options options_;
  std::unique_ptr<GameSession> session_;
};

// CPU time of the calling thread, in seconds: what a frame costs, without the time the
// machine gave to other work.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The value at fraction q (0..1) of the sorted values, nearest rank; 0 when there are none.
inline double Quantile(std::vector<double> values, double q) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// The quarrow binary: $QUARROW_BINARY, else the one beside this program.
inline std::string QuarrowBinary() {
  if (const char* env = std::getenv("QUARROW_BINARY"); env != nullptr && *env != '\0') {
    return env;
  }
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "quarrow").string();
}

}  // namespace quarrow::bench
