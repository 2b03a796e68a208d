// One push of a mid-game record to the cloud folder as the game makes it: open, commit of
// the bytes (temporary file, fsync, rename, fsync of the folder) and the two answers. It
// runs on the main thread, at most once per record every 10 s.
#include <benchmark/benchmark.h>

#include <string>

#include "GameBench.h"
#include "platform/CloudFolderServices.h"
#include "platform/KeyValueStore.h"

namespace quarrow::bench {
namespace {

void BM_CloudPushOfAGameRecord(benchmark::State& state) {
  TempDir dir;
  std::string error;
  auto store = KeyValueStore::Open(":memory:", error);
  PlayerPrefs::Use(store.get());
  CloudFolderServices services((dir.path() / "cloud").string());
  services.Initialize({.enableSavedGames = true});
  services.Authenticate(SignInInteractivity::CanPromptOnce, [](SignInStatus) {});
  services.DispatchCallbacks();
  if (!services.IsAuthenticated()) {
    GameRun::Fail("the cloud folder cannot be used");
  }
  const std::string text = RecordText(FullBoard(), {1, 6}, 8, 2, 4096, 5, 9, 1234);
  const SavedGameBytes bytes(text.begin(), text.end());
  bool written = false;
  for (auto _ : state) {
    services.OpenWithAutomaticConflictResolution(
        kGameId, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseUnmerged,
        [&](SavedGameRequestStatus status, const SavedGameHandle& file) {
          if (status == SavedGameRequestStatus::Success) {
            services.CommitUpdate(file, {}, bytes, [&](SavedGameRequestStatus s, const SavedGameHandle&) {
              written = s == SavedGameRequestStatus::Success;
            });
          }
        });
    services.DispatchCallbacks();
    services.DispatchCallbacks();
    if (!written) {
      GameRun::Fail("the push did not land");
    }
  }
  state.counters["record_bytes"] = static_cast<double>(text.size());
  PlayerPrefs::Use(nullptr);
}
BENCHMARK(BM_CloudPushOfAGameRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarrow::bench
