/*
 * Runs the store command on a key-value store and checks its exit status, its two output streams
 * and what the store holds afterwards. Status 0 means done, 1 a missing key or a refused write,
 * and 2 arguments that were not accepted. The fixture's tests use a fresh in-memory store each,
 * while the refused write needs a file that a second connection can lock.
 */
#include "app/StoreCommand.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

class StoreCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = KeyValueStore::Open(":memory:", error);
    ASSERT_NE(store_, nullptr) << error;
  }

  // Empties both streams first, so the checks see only the output of the latest run.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunStoreCommand(args, *store_, out_, err_);
  }

  std::unique_ptr<KeyValueStore> store_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(StoreCommandTest, GetPrintsTextOrTheDecimalOfAnInteger) {
  ASSERT_TRUE(store_->SetString("PPK_SFX_SAVE_KEY", "1"));
  ASSERT_TRUE(store_->SetInt("IsFirstTimeUP", -12));
  ASSERT_TRUE(store_->SetString("empty", ""));
  struct Case {
    const char* key;
    const char* out;
  };
  // An empty text still prints its line end, which tells it apart from a missing key.
  const Case cases[] = {{"PPK_SFX_SAVE_KEY", "1\n"}, {"IsFirstTimeUP", "-12\n"}, {"empty", "\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Run({"get", c.key}), 0);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), "");
  }
}

TEST_F(StoreCommandTest, MissingKeyIsStatusOneForGetAndDelete) {
  for (const char* verb : {"get", "delete"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(Run({verb, "Corvane"}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "quarrow: no such key: Corvane\n");
  }
}

TEST_F(StoreCommandTest, SetSetIntAndDeleteWriteThrough) {
  EXPECT_EQ(Run({"set", "LEVEL_TYPE_SAVE_KEY", "SIMPLE"}), 0);
  EXPECT_EQ(store_->Get("LEVEL_TYPE_SAVE_KEY"), std::optional<StoreValue>(std::string("SIMPLE")));
  EXPECT_EQ(Run({"set", "n", "12"}), 0);  // set always stores text
  EXPECT_EQ(store_->Get("n"), std::optional<StoreValue>(std::string("12")));
  // This number does not fit in 32 bits, so it shows that the full 64-bit value is kept.
  EXPECT_EQ(Run({"set-int", "n", "-9000000000"}), 0);
  EXPECT_EQ(store_->Get("n"), std::optional<StoreValue>(std::int64_t{-9000000000}));
  EXPECT_EQ(Run({"delete", "n"}), 0);
  EXPECT_FALSE(store_->HasKey("n"));
  EXPECT_EQ(Run({"dump"}), 0);
  EXPECT_EQ(out_.str(), "{\"LEVEL_TYPE_SAVE_KEY\":\"SIMPLE\"}\n");
}

TEST_F(StoreCommandTest, ArgumentsAreCheckedBeforeAnythingIsWritten) {
  // One more than the largest signed 64-bit number, so it must be refused and not wrapped around.
  EXPECT_EQ(Run({"set-int", "n", "9223372036854775808"}), 2);
  EXPECT_EQ(Run({"set", "n"}), 2);
  EXPECT_EQ(Run({}), 2);
  EXPECT_TRUE(store_->All().empty());
  EXPECT_TRUE(err_.str().starts_with("quarrow: ")) << err_.str();
}

// A write the store refuses is not reported as done: status 1, naming the key and why.
TEST(StoreCommandWriteTest, ARefusedWriteExitsOneNamingTheKeyAndTheReason) {
  namespace fs = std::filesystem;
  // mkdtemp writes the real folder name over the X's, so pattern has to be a writable string and
  // names the folder from then on.
  std::string pattern = (fs::temp_directory_path() / "quarrow-storecmd-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path path = fs::path(pattern) / "prefs.sqlite3";
  std::string error;
  auto store = KeyValueStore::Open(path.string(), error);
  ASSERT_NE(store, nullptr) << error;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Holds the lock until the ROLLBACK below, so both writes meet a locked file.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With no waiting time the write fails at once instead of waiting for a lock that this test
  // itself holds.
  store->SetBusyTimeout(0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "LEVEL_TYPE_SAVE_KEY", "SIMPLE"}, {"set-int", "LEVEL_TYPE_SAVE_KEY", "1"}}) {
    SCOPED_TRACE(args[0]);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunStoreCommand(args, *store, out, err), 1);
    EXPECT_TRUE(
        err.str().starts_with("quarrow: not saved: LEVEL_TYPE_SAVE_KEY (the store is locked by another program"))
        << err.str();
  }
  // The lock is released before the store is read again, and both connections are closed before
  // the folder is removed.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(store->HasKey("LEVEL_TYPE_SAVE_KEY"));
  store.reset();
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace quarrow
