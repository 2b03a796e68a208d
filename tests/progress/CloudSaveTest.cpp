// The save manager, the services front and the loading overlay over scripted services:
// the throttle, which copy wins, the overlay's reload, answers in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/ScriptedGameServices.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "progress/CloudVariables.h"
#include "progress/DataLoadingFromCloud.h"
#include "progress/LevelType.h"
#include "progress/ProgressFixture.h"
#include "progress/SavedGameManager.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/GameServicesController.h"
#include "services/UIController.h"

namespace quarrow {
namespace {

// Runs the cloud objects of the game in a small registered scene, with ScriptedGameServices in
// place of a real service. A test writes local texts and first-time flags with Local, puts cloud
// texts into svc().saved, loads the scene, and steps frames while the scripted answers arrive. It
// then compares PlayerPrefs, the cloud texts and the list of committed writes. The manager
// outlives scenes, and the preferences and CloudVariables are shared as well, so a test that
// repeats a start has to remove the manager, call Forget, and sign out or install new services
// first. Times are readings of the unscaled clock, mostly counted from the start of the run.
constexpr const char* kGame = "Corvane";
constexpr const char* kScene = "CloudScene";

// Tests compare this with texts that the game itself wrote, character by character, so field order
// and spacing have to match the progress writer exactly. Both purchase lists are empty.
std::string Progress(int coins) {
  return R"({"currentGameId":"Corvane","coins":)" + std::to_string(coins) + R"(,"purchasedItems":[],)" +
         R"("purchaseInProgress":[]})";
}

// A game record's text with this score (top scores 0).
std::string Game(int score) {
  // The text passes through the record's own reader and writer, so it has the full form that the
  // game stores and can be compared as a string. Writing the JSON by hand would tie the tests to
  // the record's other fields.
  GameStateQuarrow record;
  std::string error;
  EXPECT_TRUE(record.FromJson(R"({"score":)" + std::to_string(score) + "}", error)) << error;
  return record.ToJson();
}

int Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

class CloudSaveTest : public test::ProgressFixture {
 protected:
  using Record = GameServicesController::Record;

  // The holders in CloudVariables are static and would carry values from an earlier test, so they
  // are reset before a scene can read them. The scene is only registered here; Build runs at each
  // load, which lets a test prepare local and cloud data first.
  void SetUp() override {
    ProgressFixture::SetUp();
    CloudVariables::Reset();
    NewServices();
    SceneManager::Register(kScene, [this](Scene&) { Build(); });
  }
  void TearDown() override {
    // The manager outlives scenes and listens to the progress that the fixture forgets.
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      DestroyImmediate(manager->gameObject());
    }
    // The installed pointer is the raw one held by services_. It is withdrawn here, while the
    // object still exists, because the member is destroyed only after TearDown.
    GameServices::Use(nullptr);
    ProgressFixture::TearDown();
  }

  // The scene's cloud objects as the game builds them, and the current game's record.
  void Build() {
    // Counting builds is how the overlay test notices a reload, and the time of the last build is
    // how it measures the delay before it.
    ++builds;
    lastBuildAt = Time::realtimeSinceStartup();
    GameObject* manager = GameObject::Create("SavedGameManager");
    manager->AddComponent<SavedGameManager>();
    // The services front sits on the manager's object, so destroying that object ends both; tests
    // that start over rely on this.
    manager->AddComponent<GameServicesController>();
    GameObject::Create("UIController")->AddComponent<UIController>();
    GameObject* holder = GameObject::Create("DataLoadingFromCloud");
    auto* loading = holder->AddComponent<DataLoadingFromCloud>();
    GameObject* overlay = GameObject::Create("LoadingData", holder);
    // Hidden at creation, so seeing it active means that the loading component has shown it.
    overlay->SetActive(false);
    loading->loadingData = overlay;
    UserProgress::Current().SetCurrentGameId(kGame);
  }

  // Local texts of the four records and the first-time flags (GS, UP, LT, SFX).
  static void Local(int score, int coins, const char* level, const char* sfx, std::array<int, 4> flags) {
    EXPECT_EQ(PlayerPrefs::SetString(kGame, Game(score)), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, Progress(coins)), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, level), SaveResult::Saved);
    EXPECT_EQ(PlayerPrefs::SetString("PPK_SFX_SAVE_KEY", sfx), SaveResult::Saved);
    // The same order as the `flags` argument: game state, user progress, level type, sound. A flag
    // of 1 means that a cloud copy may still replace the local one.
    const char* keys[] = {kIsFirstTimeGS, kIsFirstTimeUP, kIsFirstTimeLT, kIsFirstTimeSFX};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(PlayerPrefs::SetInt(keys[i], flags[static_cast<std::size_t>(i)]), SaveResult::Saved);
    }
  }

  // Loads the scene and runs the frames of the sign-in and the four loads.
  void StartAndSettle() {
    SceneManager::LoadScene(kScene);
    Step(0.2F);
  }
  [[nodiscard]] static GameServicesController& Front() { return *GameServicesController::Instance(); }
  // The instance and its overlay can both be missing while scenes change, and that counts as not
  // shown.
  [[nodiscard]] static bool OverlayShown() {
    const DataLoadingFromCloud* loading = DataLoadingFromCloud::Instance();
    return loading != nullptr && loading->loadingData.Get() != nullptr && loading->loadingData->activeSelf();
  }
  // Frames until the unscaled clock reads at least t.
  void StepUntil(double t) {
    while (Time::realtimeSinceStartup() < t) {
      Frame();
    }
  }
  // Counts the writes since the test last cleared the list, not since the start of the run.
  [[nodiscard]] int Commits(const std::string& name) const { return Count(svc().committed, name); }
  // The text is stored before the save is asked for, so that a push which reads the stored copy
  // finds the new score.
  void SaveGame(int score) {
    EXPECT_EQ(PlayerPrefs::SetString(kGame, Game(score)), SaveResult::Saved);
    UserProgress::Current().SaveGameState(kGame);
  }

  // Fresh scripted services, installed; the old ones' answers are dropped.
  void NewServices() {
    services_ = std::make_unique<ScriptedGameServices>();
    GameServices::Use(services_.get());
  }
  [[nodiscard]] ScriptedGameServices& svc() const { return *services_; }

  std::unique_ptr<ScriptedGameServices> services_;
  int builds = 0;
  double lastBuildAt = 0;
};

// ---------------------------------------------------------------- the throttle

TEST_F(CloudSaveTest, GameStatePushesAreThrottledAndTheNewestTextOfAWindowLandsWhenItEnds) {
  // All flags are 0, so local copies stand and no cloud text interferes. Waiting until 20 seconds
  // leaves the quiet period at the start of the run behind, and clearing the list drops the writes
  // made while loading.
  Local(0, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  ASSERT_TRUE(Front().AllLoaded());
  StepUntil(20);
  svc().committed.clear();

  SaveGame(1);
  const double first = Time::realtimeSinceStartup();
  Step(0.1F);
  EXPECT_EQ(Commits(kGame), 1) << "outside the window: pushed at once";
  EXPECT_EQ(svc().saved[kGame], Game(1));

  // Two requests fall inside the window, at 4 and 7 seconds after the push. Neither restarts it:
  // the next write comes at 10 seconds after the first push, not at 17, and it carries score 3
  // while score 2 is never sent.
  StepUntil(first + 4);
  SaveGame(2);
  Step(0.1F);
  StepUntil(first + 7);
  SaveGame(3);
  StepUntil(first + 9.9);
  EXPECT_EQ(Commits(kGame), 1) << "inside the window: nothing sent yet";

  StepUntil(first + 10.3);
  EXPECT_EQ(Commits(kGame), 2) << "the window's end carries the requests it dropped";
  EXPECT_EQ(svc().saved[kGame], Game(3)) << "with the newest text";
  StepUntil(first + 30);
  EXPECT_EQ(Commits(kGame), 2) << "nothing more was asked for";
}

TEST_F(CloudSaveTest, NothingIsPushedInTheFirstTenSecondsOfARun) {
  Local(0, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  svc().committed.clear();
  // The window is measured from the start of the run, not from this request: what is asked for at
  // 5 seconds goes out at about 10, not 15. Game state and progress are both held back, and each
  // is then written once.
  StepUntil(5);
  SaveGame(5);
  UserProgress::Current().SetCoins(9);
  StepUntil(9.9);
  EXPECT_EQ(Commits(kGame), 0);
  EXPECT_EQ(Commits(kUserProgressKey), 0);
  StepUntil(10.3);
  EXPECT_EQ(Commits(kGame), 1);
  EXPECT_EQ(Commits(kUserProgressKey), 1);
  EXPECT_EQ(svc().saved[kUserProgressKey], Progress(9));
}

TEST_F(CloudSaveTest, SoundAndLevelTypeArePushedEveryTime) {
  Local(0, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  svc().committed.clear();
  // These pushes all fall well inside the first ten seconds, where the game state and the progress
  // would be held back, so each one arriving within two frames shows that sound has no throttle.
  for (const char* sfx : {"1", "0", "1"}) {
    EXPECT_EQ(PlayerPrefs::SetString("PPK_SFX_SAVE_KEY", sfx), SaveResult::Saved);
    SavedGameManager::Instance()->SaveSFX();
    Frame();
    Frame();
    EXPECT_EQ(svc().saved["PPK_SFX_SAVE_KEY"], sfx);
  }
  EXPECT_EQ(Commits("PPK_SFX_SAVE_KEY"), 3);
  EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, "SIMPLE"), SaveResult::Saved);
  for (int i = 0; i < 2; ++i) {
    SceneManager::LoadScene(kScene);
    Step(0.1F);
  }
  EXPECT_EQ(Commits(kLevelTypeKey), 2) << "one push at each creation of the scene";
  EXPECT_EQ(svc().saved[kLevelTypeKey], "SIMPLE");
}

TEST_F(CloudSaveTest, TheGameStateKeepsTheNameOfTheRunsFirstGame) {
  Local(4, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  // The current game changes and the save is asked for under the new name, yet the push must go to
  // the first game's entry with that game's text, score 4. Otherwise one game's record could
  // overwrite another's in the cloud.
  UserProgress::Current().SetCurrentGameId("Tarn");
  StepUntil(20);
  svc().committed.clear();
  UserProgress::Current().SaveGameState("Tarn");
  Step(0.1F);
  EXPECT_EQ(Commits(kGame), 1);
  EXPECT_EQ(Commits("Tarn"), 0);
  EXPECT_EQ(svc().saved[kGame], Game(4));
}

TEST_F(CloudSaveTest, ReloadingTheSceneKeepsOneManagerAndOnePushPerChange) {
  Local(0, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  // Each load runs Build again and creates another manager and front; the duplicates must go away
  // and leave the first pair in charge.
  for (int i = 0; i < 3; ++i) {
    SceneManager::LoadScene(kScene);
    Step(0.1F);
  }
  EXPECT_EQ(FindObjectsOfType<SavedGameManager>().size(), 1U);
  EXPECT_EQ(FindObjectsOfType<GameServicesController>().size(), 1U);
  EXPECT_EQ(svc().signIns.size(), 1U) << "a signed-in player is not signed in again";
  StepUntil(20);
  svc().committed.clear();
  UserProgress::Current().SetCoins(33);
  // Twenty seconds cover two throttle windows. A second listener left behind by a reload would
  // have had time to cause a second write.
  StepUntil(40);
  EXPECT_EQ(Commits(kUserProgressKey), 1);
}

TEST_F(CloudSaveTest, AQuitPushesBothRecordsInsideTheWindow) {
  Local(0, 0, "INFINITE", "0", {0, 0, 0, 0});
  StartAndSettle();
  StepUntil(3);
  svc().committed.clear();
  EXPECT_EQ(PlayerPrefs::SetString(kGame, Game(12)), SaveResult::Saved);
  UserProgress::Current().SetCoins(77);
  // At 3 seconds both records would normally wait until 10. The writes are checked straight after
  // the call, with no frame between, because a program that is quitting may not get another.
  SavedGameManager::Instance()->PushOnQuit();
  EXPECT_EQ(Commits(kGame), 1);
  EXPECT_EQ(Commits(kUserProgressKey), 1);
  EXPECT_EQ(svc().saved[kGame], Game(12));
  EXPECT_EQ(svc().saved[kUserProgressKey], Progress(77));
}

// ---------------------------------------------------------------- the overlay

struct OverlayCase {
  const char* name;
  // In the order of Local: game state, user progress, level type, sound.
  std::array<int, 4> flags;
  bool gameStateReadFails;
  bool overlay;
  double reloadAfter;  // seconds after the overlay was shown; 0: no reload
};

class OverlayTest : public CloudSaveTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayTest, EndsWithAReloadAfterThreeOrTwelveSeconds) {
  const OverlayCase& c = GetParam();
  Local(0, 0, "INFINITE", "0", c.flags);
  // The cloud holds a game state in each case; whether it is applied depends on that record's flag
  // and on whether the read succeeds.
  svc().saved[kGame] = Game(40);
  if (c.gameStateReadFails) {
    svc().failRead.insert(kGame);
  }
  SceneManager::LoadScene(kScene);
  double shownAt = -1;
  // LoadScene has already built the scene once here, so the loop ends when a reload makes it two.
  // The limit of 20 seconds leaves room for the longest delay, 15, and still ends the case that
  // must not reload.
  while (Time::realtimeSinceStartup() < 20 && builds == 1) {
    Frame();
    if (shownAt < 0 && OverlayShown()) {
      shownAt = Time::realtimeSinceStartup();
    }
  }
  EXPECT_EQ(shownAt >= 0, c.overlay);
  if (c.reloadAfter == 0) {
    EXPECT_EQ(builds, 1) << "no reload";
    return;
  }
  ASSERT_EQ(builds, 2);
  // The delay runs from the first frame on which the overlay was seen, so the allowance has to
  // cover about a frame at either end.
  EXPECT_NEAR(lastBuildAt - shownAt, c.reloadAfter, 0.1);
  EXPECT_FALSE(OverlayShown()) << "the scene was created afresh";
}

// The overlay appears in the rows where the user progress flag is 1. The reload then comes after 3
// seconds if a cloud game state was applied, after 12 if all four records loaded but the game
// state's flag was 0, and after 15 if its read failed. Names become part of the test names, so
// they may hold only letters, digits and underscores.
const OverlayCase kOverlayCases[] = {
    {"CloudGameStateApplied", {1, 1, 1, 1}, false, true, 3},
    {"AllFourLoadedByTheTwelfthSecond", {0, 1, 0, 0}, false, true, 12},
    {"TheGameStateNeverLoads", {1, 1, 1, 1}, true, true, 15},
    {"ProgressNotFirstTime", {0, 0, 0, 0}, false, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, OverlayTest, ::testing::ValuesIn(kOverlayCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- which copy wins

struct WinCase {
  const char* name;
  GameServicesController::Record record;
  const char* key;
  std::string local;
  std::string cloud;
};

std::vector<WinCase> WinCases() {
  using R = GameServicesController::Record;
  return {
      {"game state", R::GameState, kGame, Game(7), Game(40)},
      {"progress", R::UserProgress, kUserProgressKey, Progress(20), Progress(500)},
      {"level type", R::LevelType, kLevelTypeKey, "SIMPLE", "INFINITE"},
      {"sound", R::SFX, "PPK_SFX_SAVE_KEY", "1", "0"},
  };
}

// Indexed by the enum's value, so this list has to keep the order in which Record declares its
// members. The same holds for the list in Loaded.
const char* FlagOf(GameServicesController::Record record) {
  const char* flags[] = {kIsFirstTimeGS, kIsFirstTimeUP, kIsFirstTimeLT, kIsFirstTimeSFX};
  return flags[static_cast<int>(record)];
}

bool Loaded(const GameServicesController& c, GameServicesController::Record record) {
  const bool loaded[] = {c.isGameStateLoaded, c.isUserProgressLoaded, c.isLevelTypeLoaded, c.isSFXLoaded};
  return loaded[static_cast<int>(record)];
}

class FirstTimeFlagTest : public CloudSaveTest {
 protected:
  // Local copies, a cloud copy of each record, and only `first` with its flag at 1.
  void Prepare(const WinCase& c, bool first) {
    // Sets all four flags to 0 first, so the one raised below is the only record whose cloud copy
    // may win. The other three still have cloud copies, which shows that a flag affects its own
    // record alone.
    Local(7, 20, "SIMPLE", "1", {0, 0, 0, 0});
    for (const WinCase& each : WinCases()) {
      EXPECT_EQ(PlayerPrefs::SetString(each.key, each.local), SaveResult::Saved);
      svc().saved[each.key] = each.cloud;
    }
    EXPECT_EQ(PlayerPrefs::SetInt(FlagOf(c.record), first ? 1 : 0), SaveResult::Saved);
  }
};

// Eight starts in one test, four records with the flag at 1 and at 0. In both cases the record
// must count as loaded and its flag must end at 0, so a later start can't take the cloud copy
// again.
TEST_F(FirstTimeFlagTest, ACloudCopyWinsOnlyWhileItsFlagIsOne) {
  for (const WinCase& c : WinCases()) {
    for (const bool first : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (first ? ", flag 1" : ", flag 0"));
      Prepare(c, first);
      svc().committed.clear();
      StartAndSettle();
      EXPECT_TRUE(Loaded(Front(), c.record));
      EXPECT_EQ(PlayerPrefs::GetInt(FlagOf(c.record)), 0);
      if (first) {
        EXPECT_EQ(PlayerPrefs::GetString(c.key), c.cloud) << "the cloud copy replaced the local one";
        EXPECT_EQ(Commits(c.key), 0) << "the copy just taken is not written back";
        // Only these two records hold progress that can't simply be set again, and for them the
        // replaced local text is expected under a key with this suffix.
        if (c.record == Record::GameState || c.record == Record::UserProgress) {
          EXPECT_EQ(PlayerPrefs::GetString(std::string(c.key) + ".before-cloud"), c.local) << "the replaced copy";
        }
      } else {
        EXPECT_EQ(PlayerPrefs::GetString(c.key), c.local);
        // This happens within the first ten seconds of the run, so the write that settles a load
        // does not wait for the throttle.
        EXPECT_EQ(Commits(c.key), 1);
        EXPECT_EQ(svc().saved[c.key], c.local) << "the local copy was written over the cloud one";
      }
      if (c.record == Record::UserProgress) {
        // The stored text is not enough: the progress object already in memory must show the
        // winning copy too, or its next save would write the old values back.
        EXPECT_EQ(UserProgress::Current().Coins(), first ? 500 : 20);
      }
      if (c.record == Record::GameState) {
        EXPECT_EQ(UserProgress::Current().GetGameState<GameStateQuarrow>(kGame)->Score(), first ? 40 : 7);
      }
      DestroyImmediate(SavedGameManager::Instance()->gameObject());
      Forget();
      // A player who is still signed in gets no new sign-in and no cloud load, so the next round
      // would test nothing without this.
      svc().SetSignedIn(false);
      svc().signIns.clear();
    }
  }
}

// The records are treated differently when the cloud has nothing: score and coins stay as they
// were, while the settings change from SIMPLE and 1 to INFINITE and 0. All four flags are still
// used up.
TEST_F(CloudSaveTest, AFirstSignInAgainstAnEmptyCloudKeepsTheRecordsAndTakesTheDefaultSettings) {
  Local(7, 20, "SIMPLE", "1", {1, 1, 1, 1});
  StartAndSettle();
  EXPECT_TRUE(Front().AllLoaded());
  EXPECT_EQ(PlayerPrefs::GetString(kGame), Game(7));
  EXPECT_EQ(PlayerPrefs::GetString(kUserProgressKey), Progress(20));
  EXPECT_EQ(PlayerPrefs::GetString(kLevelTypeKey), "INFINITE");
  EXPECT_EQ(PlayerPrefs::GetString("PPK_SFX_SAVE_KEY"), "0");
  for (const char* flag : {kIsFirstTimeGS, kIsFirstTimeUP, kIsFirstTimeLT, kIsFirstTimeSFX}) {
    EXPECT_EQ(PlayerPrefs::GetInt(flag), 0) << flag;
  }
}

// The progress may arrive first and switch the current game: the cloud game state still
// belongs to the game it is named after.
TEST_F(CloudSaveTest, TheCloudGameStateGoesToTheGameItIsNamedAfter) {
  Local(7, 20, "SIMPLE", "1", {1, 1, 1, 1});
  const std::string tarn = R"({"currentGameId":"Tarn","coins":5,"purchasedItems":[],"purchaseInProgress":[]})";
  svc().saved[kUserProgressKey] = tarn;
  svc().saved[kGame] = Game(40);
  // With answers held, the test decides which request completes next. Deliver takes a position in
  // the pending list, and the positions shift as entries leave and new ones join at the end.
  svc().holdAnswers = true;
  SceneManager::LoadScene(kScene);
  Frame();
  ASSERT_TRUE(svc().Deliver(0));  // the sign-in; then the opens of sound, progress, level type, game
  ASSERT_TRUE(svc().Deliver(1));  // the progress opens first ...
  // Taking the open at position 1 leaves three opens, and its read joins behind them at position
  // 3. The progress is therefore applied, and the game switched, before the game state has even
  // been opened.
  ASSERT_TRUE(svc().Deliver(3));  // ... and reads first
  ASSERT_EQ(UserProgress::Current().CurrentGameId(), "Tarn");
  while (!svc().Pending().empty()) {
    svc().Deliver(0);
  }
  EXPECT_EQ(PlayerPrefs::GetString(kGame), Game(40));
  EXPECT_EQ(UserProgress::Current().GetGameState<GameStateQuarrow>(kGame)->Score(), 40);
  EXPECT_EQ(UserProgress::Current().GetGameState<GameState>("Tarn"), nullptr) << "no record was made for Tarn";
}

// A cloud text that the record's reader refuses, or that is not ASCII, is kept aside and
// not applied: the local copy stays and goes to the cloud.
TEST_F(CloudSaveTest, ADamagedOrForeignCloudCopyIsKeptAsideAndTheLocalOneWins) {
  struct Case {
    const char* key;
    std::string cloud;
    std::string keptAs;
  };
  // Cutting the text short leaves JSON that can't be parsed, as a broken transfer might.
  const std::string truncated = Game(40).substr(0, 30);
  // The third row holds two bytes outside ASCII. They are kept as the written-out escapes
  // \xC3\xA9, so the stored copy is plain ASCII and still shows which bytes arrived. The settings
  // rows are readable text, but not values those records accept.
  const Case cases[] = {
      {kGame, truncated, truncated},
      {kUserProgressKey, "coins=500", "coins=500"},
      {kUserProgressKey, "{\"coins\":\xC3\xA9}", "{\"coins\":\\xC3\\xA9}"},
      {kLevelTypeKey, "simple", "simple"},
      {"PPK_SFX_SAVE_KEY", "off", "off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keptAs);
    Local(7, 20, "SIMPLE", "1", {1, 1, 1, 1});
    const std::string local = PlayerPrefs::GetString(c.key);
    // Leaves one cloud entry, the damaged one, so any effect on this record comes from it.
    svc().saved.clear();
    svc().saved[c.key] = c.cloud;
    svc().committed.clear();
    StartAndSettle();
    // For the level type this differs from an empty cloud: an unreadable copy leaves SIMPLE in
    // place, while a missing one brings in INFINITE.
    EXPECT_EQ(PlayerPrefs::GetString(c.key), local);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(c.key) + ".damaged"), c.keptAs);
    EXPECT_TRUE(WarnedAbout(c.key));
    EXPECT_EQ(svc().saved[c.key], local) << "the local copy replaced the damaged one";
    for (const char* flag : {kIsFirstTimeGS, kIsFirstTimeUP, kIsFirstTimeLT, kIsFirstTimeSFX}) {
      EXPECT_EQ(PlayerPrefs::GetInt(flag), 0) << flag;
    }
    DestroyImmediate(SavedGameManager::Instance()->gameObject());
    Forget();
    // The progress key appears in two rows, so a copy left over from the first could hide a
    // failure to store the second.
    EXPECT_EQ(PlayerPrefs::DeleteKey(std::string(c.key) + ".damaged"), SaveResult::Saved);
    svc().SetSignedIn(false);
  }
}

// ---------------------------------------------------------------- answers and sign-in

TEST_F(CloudSaveTest, AnswersInAnyOrderSettleEveryRecord) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "newest first" : "by hand");
    Local(7, 20, "SIMPLE", "1", {1, 1, 1, 1});
    for (const WinCase& c : WinCases()) {
      svc().saved[c.key] = c.cloud;
    }
    if (reverse) {
      svc().order = ScriptedGameServices::Order::NewestFirst;
      StartAndSettle();
    } else {
      svc().holdAnswers = true;
      SceneManager::LoadScene(kScene);
      Frame();
      ASSERT_TRUE(svc().Deliver(0)) << "the sign-in";
      ASSERT_EQ(svc().Pending(), (std::vector<std::string>{"open PPK_SFX_SAVE_KEY", "open PPK_USER_PROGRESS_SAVE_KEY",
                                                           "open LEVEL_TYPE_SAVE_KEY", "open Corvane"}));
      // From [sound, progress, level, Corvane], position 3 opens Corvane, 1 opens the progress and
      // 0 the sound. Each open leaves the list and adds its read at the end, which gives the mixed
      // list checked next.
      svc().Deliver(3);  // the opens of Corvane, the progress and the sound queue their reads
      svc().Deliver(1);
      svc().Deliver(0);
      ASSERT_EQ(svc().Pending(),
                (std::vector<std::string>{"open LEVEL_TYPE_SAVE_KEY", "read Corvane", "read PPK_USER_PROGRESS_SAVE_KEY",
                                          "read PPK_SFX_SAVE_KEY"}));
      // A save asked for before the record's read completed writes nothing.
      StepUntil(11);
      SaveGame(8);
      Frame();
      svc().Deliver(1);  // the read of Corvane
      svc().Deliver(0);  // the open of the level type
      while (!svc().Pending().empty()) {
        // Takes the newest answer each time, so the remaining reads finish in the reverse of the
        // order in which they were queued.
        svc().Deliver(svc().Pending().size() - 1);
      }
      EXPECT_EQ(Count(svc().committed, kGame), 0);
    }
    EXPECT_TRUE(Front().AllLoaded());
    for (const WinCase& c : WinCases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(PlayerPrefs::GetString(c.key), c.cloud);
    }
    EXPECT_EQ(UserProgress::Current().Coins(), 500);
    DestroyImmediate(SavedGameManager::Instance()->gameObject());
    Forget();
    // New services are signed out and have neither held answers nor a changed order, so the second
    // round starts clean.
    NewServices();
  }
}

TEST_F(CloudSaveTest, SignInResultsAreLoggedAndAFailureLeavesEveryRecordLocal) {
  struct Case {
    SignInStatus status;
    LogLevel level;
    const char* line;
  };
  // A plain failure is logged as information with its own sentence; the other two failures are
  // errors logged under the name of their status.
  const Case cases[] = {
      {SignInStatus::Success, LogLevel::Info, "Success"},
      {SignInStatus::Failed, LogLevel::Info, "Failed Signing to Scripted services"},
      {SignInStatus::NetworkError, LogLevel::Error, "NetworkError"},
      {SignInStatus::UiSignInRequired, LogLevel::Error, "UiSignInRequired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Local(7, 20, "SIMPLE", "1", {0, 0, 0, 0});
    NewServices();
    svc().signInStatus = c.status;
    // Without this, a line left from an earlier row could satisfy the search below.
    log.Clear();
    StartAndSettle();
    const bool logged = std::any_of(log.Lines().begin(), log.Lines().end(),
                                    [&](const LogLine& l) { return l.level == c.level && l.text == c.line; });
    EXPECT_TRUE(logged);
    ASSERT_EQ(svc().signIns, std::vector<SignInInteractivity>{SignInInteractivity::CanPromptOnce});
    if (c.status != SignInStatus::Success) {
      EXPECT_EQ(CloudVariables::game_state, Game(7)) << "the holders keep the local texts";
      EXPECT_EQ(CloudVariables::user_progress, Progress(20));
      // Counted from now, because earlier rows have already moved the clock. Waiting out a whole
      // window rules out the throttle as the reason for the missing writes.
      StepUntil(Time::realtimeSinceStartup() + 11);
      SaveGame(9);
      // The stored sound is 1 from Local, so finding 0 afterwards shows that SaveSFX took the
      // holder's value and stored it without the cloud.
      CloudVariables::sfx = 0;
      Front().SaveSFX();
      Step(0.1F);
      EXPECT_TRUE(svc().committed.empty());
      EXPECT_EQ(PlayerPrefs::GetString("PPK_SFX_SAVE_KEY"), "0") << "signed out, the sound is stored locally";
    }
    DestroyImmediate(SavedGameManager::Instance()->gameObject());
    Forget();
  }
}

TEST_F(CloudSaveTest, WithoutServicesOrAlreadySignedInNoSignInStarts) {
  Local(7, 20, "SIMPLE", "1", {1, 1, 1, 1});
  // Signed in before the scene exists. Although all flags are 1, no record is opened and the local
  // level type stays, rather than the default that an empty cloud would bring.
  svc().SetSignedIn(true);
  StartAndSettle();
  EXPECT_TRUE(svc().signIns.empty());
  EXPECT_EQ(svc().opens, 0) << "no new cloud load";
  EXPECT_EQ(CloudVariables::level_type, "SIMPLE");
  DestroyImmediate(SavedGameManager::Instance()->gameObject());
  Forget();

  // With no services installed the scene must still start from local data. The overlay stays
  // hidden even though the progress flag is 1, which would show it if a sign-in could begin.
  GameServices::Use(nullptr);
  StartAndSettle();
  EXPECT_EQ(CloudVariables::sfx, 1);
  EXPECT_FALSE(OverlayShown());
}

}  // namespace
}  // namespace quarrow
