// The cloud folder's file work away from the frame: requests queue work in order, the
// answers come on the main thread, and nothing queued is lost when the services end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "platform/CloudFolderServices.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;
using Executor = FolderWorker::Executor;

// The saved game's name is also its file name in the saves folder; Saved() relies on that.
constexpr const char* kName = "PPK_USER_PROGRESS_SAVE_KEY";

// Gives an empty text for a missing file, so comparing with a non-empty text also proves that the
// file exists.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SavedGameBytes Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One store stays installed for the whole test, as a single device acts here. Tests choose the
// executor: Manual runs queued work when RunQueuedWork is called, Thread runs it on a worker.
class CloudFolderWorkTest : public ::testing::Test {
 protected:
  CloudFolderWorkTest() {
    std::string error;
    store_ = KeyValueStore::Open(":memory:", error);
    PlayerPrefs::Use(store_.get());
  }
  // Runs before the members are destroyed, so the store is taken out of PlayerPrefs while it still
  // exists.
  ~CloudFolderWorkTest() override { PlayerPrefs::Use(nullptr); }

  // One dispatch is enough to sign in even with the Manual executor, where nothing has called
  // RunQueuedWork yet. Tests therefore start with a usable folder and can count their own jobs
  // from zero.
  std::unique_ptr<CloudFolderServices> SignedIn(Executor executor) {
    auto services = std::make_unique<CloudFolderServices>(folder_.string(), executor);
    services->Initialize({.enableSavedGames = true});
    services->Authenticate(SignInInteractivity::CanPromptAlways, nullptr);
    services->DispatchCallbacks();
    EXPECT_TRUE(services->IsAuthenticated());
    return services;
  }
  // Queues an open; the handle is filled in when its answer comes.
  static void Open(CloudFolderServices& services, ConflictResolutionStrategy strategy,
                   std::optional<SavedGameHandle>& handle) {
    // The callback keeps a reference to the caller's optional, which must live until the answer is
    // dispatched or the services are gone. A failed open leaves it empty.
    services.OpenWithAutomaticConflictResolution(kName, DataSource::ReadCacheOrNetwork, strategy,
                                                 [&handle](SavedGameRequestStatus status, const SavedGameHandle& file) {
                                                   if (status == SavedGameRequestStatus::Success) {
                                                     handle = file;
                                                   }
                                                 });
  }
  static void Commit(CloudFolderServices& services, const SavedGameHandle& file, const std::string& text,
                     std::optional<SavedGameRequestStatus>& status) {
    // Holds a reference to status in the same way; it stays empty until the answer is dispatched,
    // which lets tests tell queued from answered.
    services.CommitUpdate(file, {}, Bytes(text),
                          [&status](SavedGameRequestStatus s, const SavedGameHandle&) { status = s; });
  }
  [[nodiscard]] fs::path Saved() const { return folder_ / "saves" / kName; }

  // Must be declared before folder_, whose initializer uses its path.
  test::TempDir dir_{"quarrow-cloud-work"};
  fs::path folder_ = dir_.path() / "cloud";
  LogCapture log_;

 private:
  std::unique_ptr<KeyValueStore> store_;
};

TEST_F(CloudFolderWorkTest, QueuedCommitsOfASavedGameWriteOnlyTheNewestUnlessARequestOfItCameBetween) {
  struct Case {
    const char* name;
    bool openBetween;  // an open of the same saved game between the two commits
    std::size_t jobs;  // queued after the second commit
  };
  // Back to back, B takes A's place in the queue and 1 job is left. With an open between, that
  // open has to find A, so A, the open and B stay as 3 jobs in that order.
  for (const Case c : {Case{"back to back", false, 1}, Case{"an open between", true, 3}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    auto services = SignedIn(Executor::Manual);
    std::optional<SavedGameHandle> first;
    std::optional<SavedGameHandle> second;
    Open(*services, ConflictResolutionStrategy::UseUnmerged, first);
    Open(*services, ConflictResolutionStrategy::UseUnmerged, second);
    // Nothing has run the queue yet, so this dispatch has no answer to deliver.
    services->DispatchCallbacks();
    EXPECT_FALSE(first.has_value()) << "answered before the folder was read";
    services->RunQueuedWork();
    services->DispatchCallbacks();
    ASSERT_TRUE(first && second);

    std::optional<SavedGameRequestStatus> a;
    std::optional<SavedGameRequestStatus> b;
    std::optional<SavedGameHandle> between;
    Commit(*services, *first, "A", a);
    if (c.openBetween) {
      Open(*services, ConflictResolutionStrategy::UseBase, between);
    }
    Commit(*services, *second, "B", b);
    EXPECT_EQ(services->PendingWork(), c.jobs);
    EXPECT_FALSE(fs::exists(Saved())) << "a request does no file work of its own";

    services->RunQueuedWork();
    services->DispatchCallbacks();
    // Commit A is answered with Success even when B replaced it in the queue and its bytes were
    // never written: its caller still gets an answer.
    EXPECT_EQ(a, SavedGameRequestStatus::Success);
    EXPECT_EQ(b, SavedGameRequestStatus::Success);
    EXPECT_EQ(FileText(Saved()), "B");
    if (c.openBetween) {
      ASSERT_TRUE(between.has_value());
      std::string seen;
      services->ReadBinaryData(*between, [&seen](SavedGameRequestStatus, const SavedGameBytes& bytes) {
        seen.assign(bytes.begin(), bytes.end());
      });
      // Reading through a handle is queued work as well, so the queue has to run once more before
      // the dispatch.
      services->RunQueuedWork();
      services->DispatchCallbacks();
      // The file already holds "B" at this point. The handle still gives "A" because it was opened
      // with UseBase and keeps the version found then.
      EXPECT_EQ(seen, "A") << "the open between saw the commit before it, and not the one after";
    }
  }
}

TEST_F(CloudFolderWorkTest, WithTheThreadAReadIsAnsweredInTheNextDispatchAndSeesTheWriteBeforeIt) {
  auto services = SignedIn(Executor::Thread);
  std::optional<SavedGameHandle> forSave;
  Open(*services, ConflictResolutionStrategy::UseUnmerged, forSave);
  // No flush and no sleep: the dispatch itself has to see to it that a queued open is finished,
  // however slow the worker is.
  services->DispatchCallbacks();
  ASSERT_TRUE(forSave.has_value()) << "an open is answered in the dispatch after it, on any machine";

  std::optional<SavedGameRequestStatus> written;
  Commit(*services, *forSave, "{\"coins\":500}", written);
  std::optional<SavedGameHandle> forLoad;
  // Queued behind the commit, and work runs in order, so once this open is answered the commit has
  // been carried out too.
  Open(*services, ConflictResolutionStrategy::UseBase, forLoad);
  services->DispatchCallbacks();
  ASSERT_TRUE(forLoad.has_value());
  EXPECT_EQ(written, SavedGameRequestStatus::Success) << "the commit queued before the open has run";

  std::string seen;
  services->ReadBinaryData(*forLoad, [&seen](SavedGameRequestStatus, const SavedGameBytes& bytes) {
    seen.assign(bytes.begin(), bytes.end());
  });
  services->DispatchCallbacks();
  EXPECT_EQ(seen, "{\"coins\":500}");
}

TEST_F(CloudFolderWorkTest, AFailedWriteIsAnsweredOnTheMainThread) {
  auto services = SignedIn(Executor::Thread);
  std::optional<SavedGameHandle> file;
  Open(*services, ConflictResolutionStrategy::UseUnmerged, file);
  services->DispatchCallbacks();
  ASSERT_TRUE(file.has_value());
  // A folder where the saved game should be: the rename over it fails.
  fs::create_directories(Saved() / "in the way");

  std::optional<SavedGameRequestStatus> status;
  // A default id belongs to no thread, so the comparison at the end fails if the callback never
  // ran.
  std::thread::id answeredOn;
  services->CommitUpdate(*file, {}, Bytes("1"), [&](SavedGameRequestStatus s, const SavedGameHandle&) {
    status = s;
    answeredOn = std::this_thread::get_id();
  });
  EXPECT_TRUE(services->HasPendingCallbacks());
  // Waits until the worker is through with the queue but delivers nothing, which separates the
  // work being done from its being answered.
  services->FlushPendingWork();
  EXPECT_FALSE(status.has_value()) << "answers wait for the main thread's dispatch";
  services->DispatchCallbacks();
  // The failure happened on the worker; it reaches the caller as a status, with a log line that
  // names the saved game.
  EXPECT_EQ(status, SavedGameRequestStatus::InternalError);
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  EXPECT_TRUE(log_.Contains("Cloud saved game \"PPK_USER_PROGRESS_SAVE_KEY\""));
  EXPECT_FALSE(services->HasPendingCallbacks());
}

TEST_F(CloudFolderWorkTest, EndingTheServicesWritesWhatIsStillQueued) {
  for (const Executor executor : {Executor::Manual, Executor::Thread}) {
    SCOPED_TRACE(executor == Executor::Manual ? "manual" : "thread");
    fs::remove_all(folder_);
    // Lives outside the block because it is checked after the services have ended.
    bool answered = false;
    {
      auto services = SignedIn(executor);
      std::optional<SavedGameHandle> file;
      Open(*services, ConflictResolutionStrategy::UseUnmerged, file);
      // Used in place of RunQueuedWork because it completes the queue under either executor.
      services->FlushPendingWork();
      services->DispatchCallbacks();
      ASSERT_TRUE(file.has_value());
      services->CommitUpdate(*file, {}, Bytes("first"),
                             [&](SavedGameRequestStatus, const SavedGameHandle&) { answered = true; });
      // Passes no callback, which a commit allows. The newer bytes must win whether or not "first"
      // is ever written.
      services->CommitUpdate(*file, {}, Bytes("last"), nullptr);
      // A second kind of work behind the commits, to show that the end carries out the whole queue
      // and not just the saved game. The services are destroyed right after it, with nothing
      // flushed or dispatched.
      services->ReportScore(1200, "leaderboard_top_score_simple", nullptr);
    }
    // The destructor has returned, so the files must be complete here without any waiting.
    EXPECT_EQ(FileText(Saved()), "last");
    EXPECT_FALSE(fs::is_empty(folder_ / "leaderboards" / "leaderboard_top_score_simple"));
    EXPECT_FALSE(answered) << "answers due after the end are dropped";
  }
}

TEST_F(CloudFolderWorkTest, ScoreAndAchievementWritesWaitForTheWorkerToo) {
  struct Case {
    const char* name;
    // Takes the callback as a parameter so that one loop body can check all three requests alike.
    std::function<void(CloudFolderServices&, GameServices::ReportCallback)> request;
    // Relative to the cloud folder, and a directory in all three cases; it must not exist until
    // the worker has run.
    fs::path written;
  };
  const Case cases[] = {
      {"score",
       [](CloudFolderServices& s, GameServices::ReportCallback done) {
         s.ReportScore(900, "leaderboard_top_score_simple", std::move(done));
       },
       "leaderboards/leaderboard_top_score_simple"},
      {"unlock",
       [](CloudFolderServices& s, GameServices::ReportCallback done) {
         s.ReportProgress("achievement_theme1", 100.0, std::move(done));
       },
       "achievements"},
      {"increment",
       [](CloudFolderServices& s, GameServices::ReportCallback done) {
         s.IncrementAchievement("achievement_steps", 5, std::move(done));
       },
       "achievements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    // Manual lets the test look at the folder between the request and its work, which a thread
    // might already have done.
    auto services = SignedIn(Executor::Manual);
    std::optional<bool> ok;
    c.request(*services, [&ok](bool success) { ok = success; });
    services->DispatchCallbacks();
    EXPECT_FALSE(ok.has_value());
    EXPECT_FALSE(fs::exists(folder_ / c.written)) << "a request does no file work of its own";
    // The return value is the number of jobs run: each request queues exactly one.
    EXPECT_EQ(services->RunQueuedWork(), 1);
    services->DispatchCallbacks();
    // An empty optional does not equal true, so this also fails if no answer came.
    EXPECT_EQ(ok, true);
    EXPECT_FALSE(fs::is_empty(folder_ / c.written));
  }
}

}  // namespace
}  // namespace quarrow
