// The game on a store that cannot write: play goes on, a notice tells the player, what was
// played is written once the store takes writes again, and a run that ends with values
// still unwritten says which and exits with status 1.
#include <sqlite3.h>

#include <sstream>

#include "QaSupport.h"
#include "app/Frontends.h"
#include "app/GameScreen.h"
#include "common/FaultyDisk.h"
#include "common/HeldLock.h"
#include "shell/SaveFailedNotice.h"

namespace quarrow::qa {
namespace {

// The store of a data directory, locked by another program.
class StoreLock : public test::HeldLock {
 public:
  explicit StoreLock(const fs::path& dataDir) : HeldLock(StorePath(dataDir)) {}
};

class SaveFailureGameTest : public ::testing::Test {
 protected:
  // The data directory sits one level below the temporary one, so a test can delete it to start
  // over while the script file stays. dir_ is declared before dataDir_ and is therefore ready when
  // this initializer reads it.
  SaveFailureGameTest() : dataDir_(dir_.path() / "data") {}

  // Plays a script through the headless front end in this process and returns the exit status it
  // would end with. Calls share one data directory, so a later run meets the store an earlier one
  // left behind; err_ holds the error text of the latest run only.
  int RunHeadless(const std::string& script) {
    const fs::path path = dir_.path() / "play.txt";
    WriteFile(path, script);
    Options options;
    options.dataDir = dataDir_.string();
    options.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
    options.headless = true;
    options.seed = 5;
    options.scriptPath = path.string();
    std::ostringstream out;
    err_.str("");
    // A capture has to be ended before another can begin, so it closes right after the run. Its
    // text is dropped because the tests read the messages from err_.
    testing::internal::CaptureStderr();
    const int status = RunHeadlessWith(options, out, err_);
    (void)testing::internal::GetCapturedStderr();
    return status;
  }

  // Opens the store a second time instead of asking the running game, so values still waiting to
  // be written do not show up here.
  std::string StoredGame() {
    std::string error;
    auto store = KeyValueStore::Open(StorePath(dataDir_), error);
    return store ? store->GetString(kGameId) : "";
  }

  testing_support::FaultyDisk disk_;
  TempDir dir_;
  fs::path dataDir_;
  std::ostringstream err_;
};

constexpr const char* kDrops = "frames 5\nkey down\nframes 90\nkey left\nkey down\nframes 90\n";

TEST_F(SaveFailureGameTest, AHeadlessRunEndingWithUnsavedValuesNamesThemAndExitsOne) {
  struct Case {
    const char* name;
    const char* reason;
    bool lock;
  };
  for (const Case& c :
       {Case{"full disk", "disk full", false}, Case{"held lock", "the store is locked by another program", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunHeadless("frames 2\n"), 0) << err_.str();  // the store exists, the game has begun
    std::optional<StoreLock> lock;
    if (c.lock) {
      lock.emplace(dataDir_);
    } else {
      // The disk gives out only after start-up, which separates this case from the one where the
      // store is refused before play.
      disk_.FillAfter(40);  // room for the start-up, not for the play
    }
    EXPECT_EQ(RunHeadless(kDrops), 1);
    EXPECT_NE(err_.str().find(std::string("progress not saved (") + c.reason + ")"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find(kGameId), std::string::npos) << err_.str();
    // The fault is lifted and the directory removed because the next case opens with a run that
    // must exit with 0 on a new store.
    disk_.SetFull(false);
    lock.reset();
    fs::remove_all(dataDir_);
  }
}

TEST_F(SaveFailureGameTest, AFullDiskAtStartUpIsReportedBeforePlay) {
  ASSERT_EQ(RunHeadless("frames 2\n"), 0) << err_.str();
  disk_.SetFull(true);
  EXPECT_EQ(RunHeadless("frames 2\n"), 1);
  EXPECT_NE(err_.str().find("cannot write to the store"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("disk full"), std::string::npos) << err_.str();
}

TEST_F(SaveFailureGameTest, PlayGoesOnUnderANoticeAndIsWrittenWhenTheLockGoes) {
  {
    InProcessGame game(dataDir_, 3);
    ASSERT_TRUE(game.Started()) << game.StartError();
  }
  InProcessGame game(dataDir_, 3);
  ASSERT_TRUE(game.Started()) << game.StartError();
  GameObject* layer = GameObject::Find("SaveNoticeLayer");
  ASSERT_NE(layer, nullptr);
  GameObject* notice = layer->FindChild(GameScreenNames::SaveFailedNotice);
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->activeSelf());

  // Taken after start-up, so the game opens its store normally and only the later writes fail.
  StoreLock lock(dataDir_);
  const std::string before = StoredGame();
  testing::internal::CaptureStderr();
  game.Key(KeyCode::DownArrow);
  // At 1/60 second a frame this is two seconds, enough for the drop to land and its save to fail.
  for (int i = 0; i < 120; ++i) {
    game.Frame();
  }
  EXPECT_TRUE(notice->activeSelf());
  const auto* label = notice->GetComponentInChildren<Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, SaveFailedNotice::MessageFor("the store is locked by another program"));
  EXPECT_EQ(StoredGame(), before);
  // The record in memory must have moved on; otherwise an unchanged store would prove nothing.
  const std::string played = InProcessGame::Record()->ToJson();
  EXPECT_NE(played, before);

  lock.Release();
  // No key is pressed in these 40 frames, about two thirds of a second, so the write has to come
  // from the game trying again by itself.
  for (int i = 0; i < 40; ++i) {
    game.Frame();
  }
  (void)testing::internal::GetCapturedStderr();
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_EQ(StoredGame(), InProcessGame::Record()->ToJson());
  EXPECT_TRUE(PlayerPrefs::UnsavedKeys().empty());
}

}  // namespace
}  // namespace quarrow::qa
