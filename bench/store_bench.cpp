// The store write of every fall step: one SetString of a mid-game record on the
// file-backed store (WAL) that the game uses, committed before the call returns.
#include <benchmark/benchmark.h>

#include <string>

#include "GameBench.h"
#include "app/CommandLine.h"
#include "platform/KeyValueStore.h"

namespace quarrow::bench {
namespace {

void BM_StoreWritePerFallStep(benchmark::State& state) {
  TempDir dir;
  std::string error;
  auto store = KeyValueStore::Open(StoreFilePath(dir.path().string()), error);
  if (!store) {
    GameRun::Fail(error);
  }
  // Two texts that differ as consecutive fall steps do: the falling brick one row lower.
  const std::string texts[2] = {RecordText(FullBoard(), {1, 6}, 8, 2, 4096, 5, 9, 1234),
                                RecordText(FullBoard(), {1, 5}, 8, 2, 4096, 5, 9, 1234)};
  long step = 0;
  for (auto _ : state) {
    if (!store->SetString(kGameId, texts[step++ & 1])) {
      GameRun::Fail("the store refused a write");
    }
  }
  state.counters["record_bytes"] = static_cast<double>(texts[0].size());
}
BENCHMARK(BM_StoreWritePerFallStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarrow::bench
