// Saving and restoring a full 5 × 8 board through the real board controller: SaveGame (the
// record written from the live board and stored), LoadGame (the live board rebuilt from the
// record), and reading the stored record as a start-up does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "GameBench.h"
#include "board/NumberedBrick.h"

namespace quarrow::bench {
namespace {

std::string FullRecord() { return RecordText(FullBoard(), {kColumns / 2, kRows - 1}, 8, 2, 4096, 5, 9, 1234); }

void ExpectFullBoard() {
  const std::vector<std::int64_t> field = GameRun::Record().GetField();
  int taken = 0;
  for (const std::int64_t v : field) {
    taken += v != 0 ? 1 : 0;
  }
  if (taken != kColumns * kRows - 1) {
    GameRun::Fail("the board did not restore the full record");
  }
}

void BM_SaveGameFullBoard(benchmark::State& state) {
  GameRun run(FullRecord());
  ExpectFullBoard();
  GameController_Quarrow& board = GameRun::Board();
  for (auto _ : state) {
    board.SaveGame();
  }
}
BENCHMARK(BM_SaveGameFullBoard)->Unit(benchmark::kMicrosecond);

// The live bricks of the board rectangle; the preview lives elsewhere.
std::vector<GameObject*> BoardBricks(GameController_Quarrow& board) {
  std::vector<GameObject*> bricks;
  for (const auto& child : board.fieldTransform->children()) {
    if (child->GetComponent<NumberedBrick>() != nullptr) {
      bricks.push_back(child.get());
    }
  }
  return bricks;
}

void BM_LoadGameFullBoard(benchmark::State& state) {
  GameRun run(FullRecord());
  ExpectFullBoard();
  GameController_Quarrow& board = GameRun::Board();
  for (auto _ : state) {
    // The restore builds every brick anew: clear the previous ones first, untimed.
    for (GameObject* brick : BoardBricks(board)) {
      DestroyImmediate(brick);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = board.LoadGame();
    const auto end = std::chrono::steady_clock::now();
    if (!loaded) {
      GameRun::Fail("LoadGame refused the full record");
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["bricks"] = static_cast<double>(BoardBricks(board).size());
}
BENCHMARK(BM_LoadGameFullBoard)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a start-up does before LoadGame: the stored text read and parsed into a record.
void BM_ReadStoredRecordFullBoard(benchmark::State& state) {
  GameRun run(FullRecord());
  for (auto _ : state) {
    GameStateQuarrow record;
    std::string error;
    if (!record.FromJson(run.store().GetString(kGameId), error)) {
      GameRun::Fail(error);
    }
    benchmark::DoNotOptimize(record.CurrentBrick());
  }
}
BENCHMARK(BM_ReadStoredRecordFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarrow::bench
