/*
 * Tests the SQLite-backed KeyValueStore and the static PlayerPrefs calls that sit on top of it.
 * The fixture opens stores on a file in a temporary directory, so a test can close and reopen the
 * same data, open it twice or let another process write it. Failures are expected as return values
 * with a reason, not as exceptions. The PlayerPrefs tests share one static store pointer, so each
 * sets it first and leaves it null.
 */
#include "platform/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "common/TempDir.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

// Builds the path but opens nothing, which leaves a test free to put something else at that path
// before the first Open.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = (dir_.path() / "prefs.sqlite3").string(); }

  // Also requires an empty error string on success. The EXPECT does not stop the test, so callers
  // assert on the pointer before using it.
  std::unique_ptr<KeyValueStore> OpenStore() {
    std::string error;
    auto store = KeyValueStore::Open(path_, error);
    EXPECT_NE(store, nullptr) << error;
    EXPECT_EQ(error, "");
    return store;
  }

  // Owns the directory that holds the database; stores opened by a test are locals and are closed
  // before it goes away.
  test::TempDir dir_{"quarrow-kv"};
  std::string path_;
};

TEST_F(KeyValueStoreTest, ValuesKeepTheirKindAcrossCloseAndReopen) {
  // Includes an empty string, a key and a value with a NUL inside, and both ends of the int64
  // range. The explicit lengths 8 and 3 are needed because building the strings from the literals
  // alone would stop at the NUL.
  const std::vector<StoreEntry> entries = {
      {"PPK_USER_PROGRESS_SAVE_KEY", std::string(R"({"coins":10,"items":["Corvane"]})")},
      {"LEVEL_TYPE_SAVE_KEY", std::string("SIMPLE")},
      {"empty", std::string()},
      {"utf8 \xE2\x9C\x93", std::string("caf\xC3\xA9")},
      {std::string("with\0nul", 8), std::string("a\0b", 3)},
      {"IsFirstTimeGS", std::int64_t{1}},
      {"negative", std::int64_t{-7}},
      {"largest", std::numeric_limits<std::int64_t>::max()},
      {"smallest", std::numeric_limits<std::int64_t>::min()},
  };
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const StoreEntry& e : entries) {
      if (const auto* n = std::get_if<std::int64_t>(&e.value)) {
        ASSERT_TRUE(store->SetInt(e.key, *n));
      } else {
        ASSERT_TRUE(store->SetString(e.key, std::get<std::string>(e.value)));
      }
    }
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const StoreEntry& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_TRUE(store->HasKey(e.key));
    // Compares the variant as a whole, so an integer that came back as text would fail even if it
    // read the same.
    EXPECT_EQ(store->Get(e.key), std::optional<StoreValue>(e.value));
  }
  // Equal counts show that no two keys were merged, for example by cutting one at its NUL.
  EXPECT_EQ(store->All().size(), entries.size());
}

TEST_F(KeyValueStoreTest, ReadsAcrossKindsAndFallbacks) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetString("text", "12"));
  ASSERT_TRUE(store->SetInt("number", -42));

  // Reading goes one way across kinds: an integer can be had as text, but text is not turned into
  // a number, even when it looks like "12".
  EXPECT_EQ(store->GetString("number"), "-42");
  EXPECT_EQ(store->GetInt("text", 5), 5);  // a string is never read as a number
  EXPECT_EQ(store->GetString("missing", "{}"), "{}");
  EXPECT_EQ(store->GetInt("missing", 9), 9);
  EXPECT_FALSE(store->HasKey("missing"));
  EXPECT_EQ(store->Get("missing"), std::nullopt);

  // Writing the other kind replaces the entry, kind and all.
  ASSERT_TRUE(store->SetInt("text", 3));
  EXPECT_EQ(store->GetInt("text"), 3);
  ASSERT_TRUE(store->SetString("number", "x"));
  // "number" now holds text, so the integer read gives the fallback instead of the old -42.
  EXPECT_EQ(store->GetInt("number", 0), 0);
  EXPECT_EQ(store->GetString("number"), "x");
}

TEST_F(KeyValueStoreTest, DeleteRemovesOnlyThatKey) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetString("a", "1"));
  ASSERT_TRUE(store->SetInt("b", 2));
  EXPECT_TRUE(store->DeleteKey("a"));
  // Deleting a key that is not there counts as success; false is left for a delete that failed.
  EXPECT_TRUE(store->DeleteKey("never there"));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("b"), 2);
  // The first store is closed before the file is opened again, so the checks below read what
  // reached the file.
  store.reset();
  store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->All().size(), 1U);
}

TEST_F(KeyValueStoreTest, DumpJsonIsOneCompactObjectOrderedByKey) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->DumpJson(), "{}");
  ASSERT_TRUE(store->SetString("b", "say \"hi\"\n"));
  ASSERT_TRUE(store->SetInt("a", 1));
  ASSERT_TRUE(store->SetString("C", "{}"));
  ASSERT_TRUE(store->SetInt("aa", -3));
  // Keys are ordered by byte value: "C" comes before "a" because capitals have lower codes, and
  // "a" before the longer "aa". The value "{}" stays a quoted string and is not merged in as an
  // object.
  EXPECT_EQ(store->DumpJson(), R"({"C":"{}","a":1,"aa":-3,"b":"say \"hi\"\n"})");

  // Bytes that are not UTF-8 become U+FFFD instead of an exception.
  ASSERT_TRUE(store->SetString("bad", "\xFF"));
  std::string dump;
  EXPECT_NO_THROW(dump = store->DumpJson());
  EXPECT_NE(dump.find("\"bad\":\"\xEF\xBF\xBD\""), std::string::npos) << dump;
}

TEST_F(KeyValueStoreTest, WritesAreSeenByAnotherConnectionAtOnce) {
  auto game = OpenStore();
  auto tool = OpenStore();  // e.g. `quarrow store set` while the game runs
  ASSERT_NE(game, nullptr);
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(game->SetString("k", "from game"));
  EXPECT_EQ(tool->GetString("k"), "from game");
  EXPECT_EQ(game->All().size(), 1U);
  ASSERT_TRUE(tool->SetString("k", "from tool"));
  // The game's connection has already read its own value, so an answer kept in memory would show
  // up here as "from game".
  EXPECT_EQ(game->GetString("k"), "from tool");
  EXPECT_EQ(game->DumpJson(), R"({"k":"from tool"})");
}

// A write that returned true has to be in the file without any help from a later close. The child
// writes and is killed at once, and the parent then reads the same path.
TEST_F(KeyValueStoreTest, WriteSurvivesAKilledProcess) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The child leaves by signal or by _exit, since a normal return would carry on running the tests
  // in a second process.
  if (child == 0) {
    std::string error;
    auto store = KeyValueStore::Open(path_, error);
    const bool written =
        store != nullptr && store->SetString("PPK_SFX_SAVE_KEY", "1") && store->SetInt("IsFirstTimeUP", 0);
    if (!written) {
      _exit(1);
    }
    raise(SIGKILL);  // no destructor, no checkpoint, no close
    // Reached only if the signal did not end the process; a code other than 1 tells this apart
    // from a failed write.
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves that the child got as far as the kill: had a write failed, it would have exited with 1
  // instead.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << WEXITSTATUS(status);

  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetString("PPK_SFX_SAVE_KEY"), "1");
  // The fallback 1 differs from the stored 0, so a lost entry cannot pass for a saved one.
  EXPECT_EQ(store->GetInt("IsFirstTimeUP", 1), 0);
}

// SQLite looks at a file's header only when it first reads it, so opening alone does not reveal
// foreign content. The store has to find out within Open, and its error must name the path on a
// single line.
TEST_F(KeyValueStoreTest, FileThatIsNotADatabaseIsRefusedAtOpen) {
  std::ofstream(path_) << "{\"coins\":5} is a JSON text, not a database; padding padding\n";
  std::string error;
  EXPECT_EQ(KeyValueStore::Open(path_, error), nullptr);
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;
  EXPECT_NE(error.find(path_), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(KeyValueStoreTest, UnopenableLocationsAreRefusedAtOpen) {
  std::ofstream(dir_.path() / "plain-file") << "x";
  fs::create_directory(dir_.path() / "a-directory");
  const std::string paths[] = {
      (dir_.path() / "plain-file" / "prefs.sqlite3").string(),  // parent is not a directory
      (dir_.path() / "missing" / "prefs.sqlite3").string(),     // parent does not exist
      (dir_.path() / "a-directory").string(),                   // the path is a directory
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(KeyValueStore::Open(path, error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // A refused open must not leave a newly made parent directory behind.
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

// The store hands the reason back and writes no log line itself, which leaves reporting to the
// caller.
TEST_F(KeyValueStoreTest, RefusedWriteReturnsFalseWithItsReasonAndLogsNothing) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetString("k", "before"));

  // Another connection holds the write lock, and the store does not wait for it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock right away, whereas a plain BEGIN would wait for the
  // first write and block nothing yet.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With no waiting time the refusal comes at once instead of after the store's usual wait.
  store->SetBusyTimeout(0);
  {
    const LogCapture capture;
    // Keeps any stderr output of the refused write out of the test log; what counts is the
    // LogCapture, which must stay empty.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->SetString("k", "during"));
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(store->LastFailure(), StoreFailure::Locked);
    EXPECT_NE(store->LastError().find("locked"), std::string::npos) << store->LastError();
  }
  EXPECT_EQ(store->GetString("k"), "before");  // reads are not blocked by a writer
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The same store object works again once the lock is gone, so a refused write leaves it usable.
  EXPECT_TRUE(store->SetString("k", "after"));
  EXPECT_EQ(store->GetString("k"), "after");
}

// ":memory:" is SQLite's special name for a private database that lives as long as its connection,
// so it must reach SQLite unchanged and not become a file of that name.
TEST_F(KeyValueStoreTest, InMemoryStoreWorksWithoutAFile) {
  std::string error;
  auto store = KeyValueStore::Open(":memory:", error);
  ASSERT_NE(store, nullptr) << error;
  ASSERT_TRUE(store->SetInt("n", 4));
  EXPECT_EQ(store->GetInt("n"), 4);
  EXPECT_FALSE(fs::exists(":memory:"));
}

TEST(PlayerPrefsTest, DelegatesToTheInstalledStore) {
  std::string error;
  auto store = KeyValueStore::Open(":memory:", error);
  ASSERT_NE(store, nullptr) << error;
  // Passes a plain pointer while the test keeps ownership, so the store has to stay alive until
  // another one is set.
  PlayerPrefs::Use(store.get());
  EXPECT_EQ(PlayerPrefs::Store(), store.get());

  EXPECT_EQ(PlayerPrefs::SetString("LEVEL_TYPE_SAVE_KEY", "SIMPLE"), SaveResult::Saved);
  EXPECT_EQ(PlayerPrefs::SetInt("IsFirstTimeLT", 1), SaveResult::Saved);
  EXPECT_EQ(store->GetString("LEVEL_TYPE_SAVE_KEY"), "SIMPLE");
  EXPECT_EQ(PlayerPrefs::GetString("LEVEL_TYPE_SAVE_KEY", "INFINITE"), "SIMPLE");
  EXPECT_EQ(PlayerPrefs::GetInt("IsFirstTimeLT"), 1);
  EXPECT_TRUE(PlayerPrefs::HasKey("IsFirstTimeLT"));
  EXPECT_EQ(PlayerPrefs::DeleteKey("IsFirstTimeLT"), SaveResult::Saved);
  EXPECT_FALSE(store->HasKey("IsFirstTimeLT"));

  // An integer too large for int is not truncated into a wrong value.
  ASSERT_TRUE(store->SetInt("huge", std::int64_t{1} << 40));
  // 2 to the power of 40 is beyond a 32-bit int, and its low 32 bits are all zero, so plain
  // truncation would give 0. The fallback -1 makes that visible.
  EXPECT_EQ(PlayerPrefs::GetInt("huge", -1), -1);
  // Clears the static pointer before the local store is destroyed, as it would otherwise point at
  // a dead object in later tests.
  PlayerPrefs::Use(nullptr);
}

// Having no store is a supported state: reads give their fallback, and a write answers Dropped and
// logs an error, so the loss is not silent.
TEST(PlayerPrefsTest, WithoutAStoreReadsFallBackAndWritesAreReported) {
  PlayerPrefs::Use(nullptr);
  const LogCapture capture;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PlayerPrefs::GetString("PPK_SFX_SAVE_KEY", "0"), "0");
  EXPECT_EQ(PlayerPrefs::GetInt("IsFirstTimeSFX", 1), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("PPK_SFX_SAVE_KEY"));
  EXPECT_EQ(PlayerPrefs::SetString("PPK_SFX_SAVE_KEY", "1"), SaveResult::Dropped);
  EXPECT_EQ(PlayerPrefs::SetInt("IsFirstTimeSFX", 0), SaveResult::Dropped);
  (void)testing::internal::GetCapturedStderr();
  // Two errors for two writes; the three reads before them add none.
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_TRUE(capture.Contains("PPK_SFX_SAVE_KEY"));
}

}  // namespace
}  // namespace quarrow
