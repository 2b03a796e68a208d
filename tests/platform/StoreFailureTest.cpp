// A store that cannot write (a full disk, a lock another program holds) loses nothing: the
// newest value of each key waits in memory, reads see it, retries write it all once the
// store takes writes again, and each kind of failure is told once, with its recovery.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "common/FaultyDisk.h"
#include "common/HeldLock.h"
#include "common/TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

using test::HeldLock;

// PlayerPrefs is used through static calls, so each test points it at a store of its own in a
// temporary folder. Disk faults and held locks are then switched on beneath that store.
class StoreFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_.path() / "prefs.sqlite3").string();
    std::string error;
    store_ = KeyValueStore::Open(path_, error);
    ASSERT_NE(store_, nullptr) << error;
    PlayerPrefs::Use(store_.get());
  }
  void TearDown() override {
    // PlayerPrefs was given a plain pointer, so it is detached before the store is destroyed.
    PlayerPrefs::Use(nullptr);
    store_.reset();
  }

  // What another program reads from the file.
  [[nodiscard]] std::optional<StoreValue> OnDisk(const std::string& key) const {
    std::string error;
    // A second store opened on the same path sees what has reached the file, not the values still
    // waiting in memory. A failed open gives nullopt as well, just like an absent key.
    const auto reader = KeyValueStore::Open(path_, error);
    return reader ? reader->Get(key) : std::nullopt;
  }

  testing_support::FaultyDisk disk_;
  test::TempDir dir_{"quarrow-fail"};
  std::string path_;
  std::unique_ptr<KeyValueStore> store_;
};

TEST_F(StoreFailureTest, RefusedWritesWaitInMemoryAndAreWrittenWhenTheStoreRecovers) {
  struct Case {
    const char* name;
    const char* reason;
    std::function<std::function<void()>()> fail;  // starts the failure, returns its end
  };
  const Case cases[] = {
      {"full disk", "disk full",
       [this] {
         disk_.SetFull(true);
         return std::function<void()>([this] { disk_.SetFull(false); });
       }},
      {"held lock", "the store is locked by another program",
       [this] {
         // The lock is held through a shared_ptr because std::function needs a copyable callable.
         // The returned function owns it, which keeps the lock held after this lambda returns.
         auto lock = std::make_shared<HeldLock>(path_);
         return std::function<void()>([lock] { lock->Release(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys are written afresh in each round: the round before left the first as \"after\" and
    // deleted the other.
    ASSERT_EQ(PlayerPrefs::SetString("Corvane", "before"), SaveResult::Saved);
    ASSERT_EQ(PlayerPrefs::SetString("Gone", "x"), SaveResult::Saved);
    // Created inside the loop, so each kind of failure starts with its own count of messages.
    const LogCapture capture;
    testing::internal::CaptureStderr();
    const std::function<void()> recover = c.fail();

    EXPECT_EQ(PlayerPrefs::SetString("Corvane", "step 1"), SaveResult::Kept);
    EXPECT_EQ(PlayerPrefs::SetInt("IsFirstTimeGS", 0), SaveResult::Kept);
    EXPECT_EQ(PlayerPrefs::SetString("Corvane", "step 2"), SaveResult::Kept);
    EXPECT_EQ(PlayerPrefs::DeleteKey("Gone"), SaveResult::Kept);
    // Several retries while the store still refuses: nothing is written, nothing more is said.
    for (int i = 0; i < 4; ++i) {
      // Update is passed the elapsed time, so a full kRetrySeconds makes a retry due on each call.
      PlayerPrefs::Update(PlayerPrefs::kRetrySeconds);
    }
    EXPECT_EQ(PlayerPrefs::GetString("Corvane"), "step 2");
    EXPECT_EQ(PlayerPrefs::GetInt("IsFirstTimeGS", 1), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("Gone"));
    // Keys stand in the order they were first refused. The one set twice appears once, and a
    // deletion waits like any other write.
    EXPECT_EQ(PlayerPrefs::UnsavedKeys(), (std::vector<std::string>{"Corvane", "IsFirstTimeGS", "Gone"}));
    EXPECT_EQ(PlayerPrefs::FailureReason(), c.reason);
    EXPECT_EQ(OnDisk("Corvane"), std::optional<StoreValue>(std::string("before")));
    // One message has to cover four refused changes and four failed retries.
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(c.reason));
    EXPECT_TRUE(capture.Contains("\"Corvane\""));

    recover();
    // Half the interval must not retry yet; the second half completes it. Recovery of the disk or
    // lock alone writes nothing until then.
    PlayerPrefs::Update(PlayerPrefs::kRetrySeconds / 2);
    EXPECT_FALSE(PlayerPrefs::UnsavedKeys().empty()) << "retried before its time";
    PlayerPrefs::Update(PlayerPrefs::kRetrySeconds / 2);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(PlayerPrefs::UnsavedKeys().empty());
    EXPECT_EQ(PlayerPrefs::FailureReason(), "");
    EXPECT_EQ(OnDisk("Corvane"), std::optional<StoreValue>(std::string("step 2")));
    // The stored zero must come back as an integer value, distinct from the nullopt of an absent
    // key.
    EXPECT_EQ(OnDisk("IsFirstTimeGS"), std::optional<StoreValue>(std::int64_t{0}));
    EXPECT_EQ(OnDisk("Gone"), std::nullopt);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    // The recovery is logged as a warning, so the error count above stays at one.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("works again"));
    // Writes go straight to the store again.
    EXPECT_EQ(PlayerPrefs::SetString("Corvane", "after"), SaveResult::Saved);
  }
}

// Four attempts are refused: one for a full disk, two for the lock, then one for a full disk
// again. Two errors result, because the change of reason is told but the return to an earlier
// reason is not.
TEST_F(StoreFailureTest, EachKindIsToldOnceUntilSavingWorksAgain) {
  const LogCapture capture;
  testing::internal::CaptureStderr();
  disk_.SetFull(true);
  EXPECT_EQ(PlayerPrefs::SetString("Corvane", "a"), SaveResult::Kept);
  disk_.SetFull(false);
  {
    // The inner block releases the lock before the disk fills again, so the next refusal has a
    // single cause.
    const HeldLock lock(path_);
    PlayerPrefs::Update(PlayerPrefs::kRetrySeconds);  // now refused for another reason
    PlayerPrefs::Update(PlayerPrefs::kRetrySeconds);
    EXPECT_EQ(PlayerPrefs::FailureReason(), "the store is locked by another program");
  }
  disk_.SetFull(true);
  PlayerPrefs::Update(PlayerPrefs::kRetrySeconds);  // full again: told already
  disk_.SetFull(false);
  PlayerPrefs::Update(PlayerPrefs::kRetrySeconds);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_TRUE(capture.Contains("disk full"));
  EXPECT_TRUE(capture.Contains("locked by another program"));
  EXPECT_EQ(OnDisk("Corvane"), std::optional<StoreValue>(std::string("a")));
}

TEST_F(StoreFailureTest, TheWriteCheckCommitsAndLeavesNoEntry) {
  EXPECT_TRUE(store_->CheckWritable());
  // The check has to write in order to notice a full disk, yet nothing of it may show up among the
  // entries.
  EXPECT_TRUE(store_->All().empty());
  disk_.SetFull(true);
  EXPECT_FALSE(store_->CheckWritable());
  EXPECT_EQ(store_->LastFailure(), StoreFailure::Full);
  disk_.SetFull(false);
  const HeldLock lock(path_);
  // The lock lasts to the end of the test, so waiting for it could only delay the failure.
  store_->SetBusyTimeout(0);
  EXPECT_FALSE(store_->CheckWritable());
  EXPECT_EQ(store_->LastFailure(), StoreFailure::Locked);
}

}  // namespace
}  // namespace quarrow
