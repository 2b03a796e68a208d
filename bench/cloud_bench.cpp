// One push of a mid-game record to the cloud folder as the game makes it: open, commit of
// the bytes (temporary file, fsync, rename, fsync of the folder) and the two answers, at
// most once per record every 10 s. The file work runs on the folder's worker thread; the
// first benchmark times that work whole (run inline), the second what the game's thread
// spends on a push (requests and answers, CPU time) while the worker writes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "GameBench.h"
#include "platform/CloudFolderServices.h"
#include "platform/KeyValueStore.h"

namespace quarrow::bench {
namespace {

// Signed-in services on a fresh folder, with a store for the SDK's own entries.
class SignedInFolder {
 public:
  explicit SignedInFolder(FolderWorker::Executor executor) {
    std::string error;
    store_ = KeyValueStore::Open(":memory:", error);
    PlayerPrefs::Use(store_.get());
    services = std::make_unique<CloudFolderServices>((dir_.path() / "cloud").string(), executor);
    services->Initialize({.enableSavedGames = true});
    services->Authenticate(SignInInteractivity::CanPromptOnce, [](SignInStatus) {});
    services->DispatchCallbacks();
    if (!services->IsAuthenticated()) {
      GameRun::Fail("the cloud folder cannot be used");
    }
  }
  ~SignedInFolder() {
    services.reset();
    PlayerPrefs::Use(nullptr);
  }
  SignedInFolder(const SignedInFolder&) = delete;
  SignedInFolder& operator=(const SignedInFolder&) = delete;

  // Opens for saving; the commit is asked for in the open's answer.
  void RequestPush(const SavedGameBytes& bytes, bool& written) {
    services->OpenWithAutomaticConflictResolution(
        kGameId, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseUnmerged,
        [this, &bytes, &written](SavedGameRequestStatus status, const SavedGameHandle& file) {
          if (status == SavedGameRequestStatus::Success) {
            services->CommitUpdate(file, {}, bytes, [&written](SavedGameRequestStatus s, const SavedGameHandle&) {
              written = s == SavedGameRequestStatus::Success;
            });
          }
        });
  }

  std::unique_ptr<CloudFolderServices> services;

 private:
  TempDir dir_;
  std::unique_ptr<KeyValueStore> store_;
};

// Two records of the same size that differ in their score: pushed in turn, every push
// writes (a commit of the bytes the file already holds writes nothing).
std::array<SavedGameBytes, 2> PushedRecords() {
  std::array<SavedGameBytes, 2> records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string text = RecordText(FullBoard(), {1, 6}, 8, 2, 4096, 5, 9, 1234 + static_cast<std::int64_t>(i));
    records[i].assign(text.begin(), text.end());
  }
  return records;
}

void BM_CloudPushOfAGameRecord(benchmark::State& state) {
  SignedInFolder folder(FolderWorker::Executor::Inline);
  const std::array<SavedGameBytes, 2> records = PushedRecords();
  bool written = false;
  std::size_t pushes = 0;
  for (auto _ : state) {
    written = false;
    folder.RequestPush(records[pushes++ % records.size()], written);
    folder.services->DispatchCallbacks();
    folder.services->DispatchCallbacks();
    if (!written) {
      GameRun::Fail("the push did not land");
    }
  }
  state.counters["record_bytes"] = static_cast<double>(records[0].size());
}
BENCHMARK(BM_CloudPushOfAGameRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's thread: the open's request, the frame that takes its answer and asks for the
// commit, and the frame that takes the commit's answer once the worker has written it.
void BM_CloudPushGameThreadShare(benchmark::State& state) {
  SignedInFolder folder(FolderWorker::Executor::Thread);
  const std::array<SavedGameBytes, 2> records = PushedRecords();
  bool written = false;
  std::size_t pushes = 0;
  for (auto _ : state) {
    written = false;
    double spent = 0;
    double start = ThreadCpuSeconds();
    folder.RequestPush(records[pushes++ % records.size()], written);
    folder.services->DispatchCallbacks();
    spent += ThreadCpuSeconds() - start;
    folder.services->FlushPendingWork();  // the write, on the worker: not the game's time
    start = ThreadCpuSeconds();
    folder.services->DispatchCallbacks();
    spent += ThreadCpuSeconds() - start;
    if (!written) {
      GameRun::Fail("the push did not land");
    }
    state.SetIterationTime(spent);
  }
}
BENCHMARK(BM_CloudPushGameThreadShare)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace quarrow::bench
