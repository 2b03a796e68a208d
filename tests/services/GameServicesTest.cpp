// The services front over scripted services: the leaderboard check after a sign-in, the
// signed-out buttons and unlocks, the achievements' triggers, and the review prompt.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board/BaseGameController.h"
#include "common/SignedInServices.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Review.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/DataLoadingFromCloud.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/ProgressFixture.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/GameServicesController.h"
#include "services/ReviewPromptSystem.h"
#include "services/UIController.h"
#include "shell/Counters.h"
#include "shell/ScreenUtilities.h"

namespace quarrow::test {
namespace {

constexpr const char* kGame = "Corvane";

// Wants the text and the level on the same line, where a plain Contains looks for the text alone.
// The text may be any part of the line.
bool Logged(const LogCapture& log, const std::string& text, LogLevel level) {
  for (const LogLine& line : log.Lines()) {
    if (line.level == level && line.text.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}
constexpr std::array<const char*, 4> kFlags = {kIsFirstTimeGS, kIsFirstTimeUP, kIsFirstTimeLT, kIsFirstTimeSFX};

class GameServicesTest : public ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    GameObject* front = GameObject::Create("SavedGameManager");
    controller = front->AddComponent<GameServicesController>();
    GameObject::Create("UIController")->AddComponent<UIController>();
    GameObject* holder = GameObject::Create("DataLoadingFromCloud");
    auto* loading = holder->AddComponent<DataLoadingFromCloud>();
    overlay = GameObject::Create("LoadingData", holder);
    // Hidden at first, so finding it active later shows that the check turned it on.
    overlay->SetActive(false);
    loading->loadingData = overlay;
    UserProgress::Current().SetCurrentGameId(kGame);
    EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, "SIMPLE"), SaveResult::Saved);
    // One frame lets the new components start before a test calls them.
    Frame();
  }
  // The current game's record, with these top scores.
  GameState& Record(std::int64_t simple, std::int64_t infinite) {
    // The scores go in through the saved JSON form, which sets both tops directly without playing
    // a game. Record(1200, 0) reads {"topScoreSimple":1200,"topScoreInfinite":0}.
    std::string error;
    auto state = std::make_unique<GameStateQuarrow>();
    EXPECT_TRUE(state->FromJson(R"({"topScoreSimple":)" + std::to_string(simple) + R"(,"topScoreInfinite":)" +
                                    std::to_string(infinite) + "}",
                                error));
    // UserProgress takes ownership here; the returned reference is to the record the controller
    // will read and change.
    return *UserProgress::Current().SetGameState(kGame, std::move(state));
  }

  GameServicesController* controller = nullptr;
  GameObject* overlay = nullptr;
};

// ---------------------------------------------------------------- the leaderboard check

TEST_F(GameServicesTest, TheLeaderboardCheckRepairsTheBehindSideOnly) {
  using Report = ScriptedGameServices::Report;
  struct Case {
    const char* name;
    std::optional<std::int64_t> entry;  // the player's entry on the Simple board
    std::int64_t top;                   // the device's Simple top score
    std::vector<Report> wantReports;
    bool wantOverlay;
    std::int64_t wantTop;
    bool wantWarning;
  };
  // Widened to 64 bits before adding one, since the sum 2147483648 would overflow a 32-bit int.
  const std::int64_t beyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  const Case cases[] = {
      {"the board is behind", 900, 1200, {{ServiceIds::LeaderboardTopScoreSimple, 1200}}, false, 1200, false},
      {"the device is behind", 1500, 1200, {}, true, 1500, false},
      {"both agree", 1200, 1200, {}, false, 1200, false},
      {"no entry of the player", std::nullopt, 1200, {}, false, 1200, false},
      {"an entry beyond 32 bits", beyond, 1200, {}, false, 1200, true},
  };
  // For each case the device holds 1200. An entry of 900 makes the device report 1200 to the
  // board, 1500 raises the device to 1500, and an equal, missing or out-of-range entry changes
  // neither side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so the request and report lists start empty and can be compared whole.
    SignedInServices services;
    if (c.entry) {
      services->playerScores[ServiceIds::LeaderboardTopScoreSimple] = *c.entry;
    }
    GameState& state = Record(c.top, 0);
    GameObject* best = GameObject::Create("TopScore");
    Text* bestText = best->AddComponent<Text>();
    best->AddComponent<TopScoreCounter>();
    Frame();
    // Cleared first, so a flag that reads 1 afterwards was set by this check.
    for (const char* flag : kFlags) {
      EXPECT_EQ(PlayerPrefs::SetInt(flag, 0), SaveResult::Saved);
    }
    // The overlay is shared by the cases, and the one where the device is behind leaves it
    // showing.
    overlay->SetActive(false);
    log.Clear();

    // Both boards are asked at once, but nothing is repaired until DispatchCallbacks delivers the
    // scores.
    controller->GetPlayerScoreFromLeaderboard();
    EXPECT_EQ(services->scoreRequests, (std::vector<std::string>{ServiceIds::LeaderboardTopScoreSimple,
                                                                 ServiceIds::LeaderboardTopScoreInfinite}));
    services->DispatchCallbacks();

    EXPECT_EQ(services->reports, c.wantReports);
    EXPECT_EQ(overlay->activeSelf(), c.wantOverlay);
    EXPECT_EQ(state.TopScoreSimple(), c.wantTop);
    EXPECT_EQ(state.TopScoreInfinite(), 0) << "the Infinite board has no entry";
    EXPECT_EQ(bestText->text, std::to_string(c.wantTop)) << "the best score shown";
    // The four first-time flags go up together with the overlay, only when the device took its
    // score from the board.
    for (const char* flag : kFlags) {
      EXPECT_EQ(PlayerPrefs::GetInt(flag), c.wantOverlay ? 1 : 0) << flag;
    }
    EXPECT_EQ(log.Contains("outside the range of a top score"), c.wantWarning);
    // Removed so that the next case has a single counter showing the best score.
    DestroyImmediate(best);
  }
}

TEST_F(GameServicesTest, SignedOutTheCheckAsksNothing) {
  ScriptedGameServices services;
  GameServices::Use(&services);
  Record(5, 5);
  controller->GetPlayerScoreFromLeaderboard();
  EXPECT_TRUE(services.scoreRequests.empty());
  // The scripted services live on this function's stack, so they are uninstalled before it
  // returns.
  GameServices::Use(nullptr);
}

// ---------------------------------------------------------------- posts, unlocks, buttons

TEST_F(GameServicesTest, SignedOutThePressesAndUnlocksOnlyLog) {
  // Being installed without a sign-in sets this apart from having no services: any call that
  // slipped through would be recorded and counted.
  ScriptedGameServices services;  // installed, not signed in
  GameServices::Use(&services);
  int screens = 0;
  auto a = services.LeaderboardUIRequested.Connect([&] { ++screens; });
  auto b = services.AchievementsUIRequested.Connect([&] { ++screens; });

  UIController::Instance()->ButtonShowLeaderboards();
  UIController::Instance()->ButtonShowAchievements();
  UIController::UnlockAchievement(ServiceIds::AchievementOpenLink);
  UIController::PostToLeaderboard(50, ServiceIds::LeaderboardTopScoreSimple);

  EXPECT_TRUE(log.Contains("Not Signed in leaderboard"));
  EXPECT_TRUE(log.Contains("Not Signed in Achievements"));
  EXPECT_TRUE(log.Contains(std::string("Achievement Not Authenticated EDITOR ") + ServiceIds::AchievementOpenLink));
  EXPECT_FALSE(log.Contains("Posting score to leaderboard"));
  EXPECT_EQ(screens, 0);
  EXPECT_TRUE(services.reports.empty());
  EXPECT_TRUE(services.progressReports.empty());
  GameServices::Use(nullptr);
}

TEST_F(GameServicesTest, SignedInTheButtonsOpenTheScreensAndPostsAreLoggedByTheirAnswer) {
  SignedInServices services;
  int leaderboards = 0;
  int achievements = 0;
  auto a = services->LeaderboardUIRequested.Connect([&] { ++leaderboards; });
  auto b = services->AchievementsUIRequested.Connect([&] { ++achievements; });
  UIController::Instance()->ButtonShowLeaderboards();
  UIController::Instance()->ButtonShowAchievements();
  EXPECT_EQ(leaderboards, 1);
  EXPECT_EQ(achievements, 1);
  EXPECT_TRUE(log.Contains("Showing leaderboard"));
  EXPECT_TRUE(log.Contains("Showing Achievements"));

  // Only the Infinite board refuses, so the two posts of the same score get different answers from
  // one dispatch.
  services->failReport = {ServiceIds::LeaderboardTopScoreInfinite};
  UIController::PostToLeaderboard(70, ServiceIds::LeaderboardTopScoreSimple);
  UIController::PostToLeaderboard(70, ServiceIds::LeaderboardTopScoreInfinite);
  services->DispatchCallbacks();
  EXPECT_TRUE(log.Contains("Posted new score to leaderboard easy"));
  // The level is checked too, because a refused post must be logged as an error and not as plain
  // information.
  EXPECT_TRUE(Logged(log, "Unable to post new score to leaderboard easy", LogLevel::Error));

  // The recorded entry is the identifier followed by the step, so one call adds 5.
  UIController::IncrementAchievement(ServiceIds::AchievementOpenLink);
  EXPECT_EQ(services->increments, std::vector<std::string>{std::string(ServiceIds::AchievementOpenLink) + " 5"});
}

// Each trigger of the game unlocks its achievement, once per trigger.
TEST_F(GameServicesTest, EachTriggerUnlocksItsAchievement) {
  struct Trigger {
    const char* name;
    std::function<void()> fire;
    const char* id;
  };
  GameObject* levels = GameObject::Create("DifficultyToggle");
  auto* difficulty = levels->AddComponent<DifficultyController>();
  GameObject* link = GameObject::Create("AboutButton");
  auto* url = link->AddComponent<OpenUrlButton>();
  url->url = "file:///no-handler-is-started";  // refused, and the press still counts
  const Trigger triggers[] = {
      {"the Simple level is chosen", [&] { difficulty->SetLevelSimple(); }, ServiceIds::AchievementSimpleLevel},
      {"the link button is pressed", [&] { url->OnClick(); }, ServiceIds::AchievementOpenLink},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    // A new service for each trigger keeps earlier unlocks out of the list, which must hold
    // exactly one entry; a trigger that unlocked twice would fail.
    SignedInServices services;
    t.fire();
    EXPECT_EQ(services->progressReports, std::vector<std::string>{std::string(t.id) + " 100"});
  }
  SignedInServices services;
  difficulty->SetLevelInfinite();
  EXPECT_TRUE(services->progressReports.empty()) << "the Infinite level unlocks nothing";
}

// ---------------------------------------------------------------- the review prompt

class ReviewPromptTest : public ProgressFixture {
 protected:
  // The scripted manager is installed before the prompt is created and has its first frame.
  void SetUp() override {
    ProgressFixture::SetUp();
    ReviewManager::Use(&sdk);
    prompt = GameObject::Create("ReviewPromptSystem")->AddComponent<ReviewPromptSystem>();
    // The clock reads the fixture's field at each call, so a test moves time forward just by
    // changing now.
    prompt->clock = [this] { return now; };
    Frame();
  }
  void TearDown() override {
    // Uninstalled while sdk still exists, since it is a member of this fixture and is destroyed
    // after TearDown.
    ReviewManager::Use(nullptr);
    ProgressFixture::TearDown();
  }

  ScriptedReviewManager sdk;
  ReviewPromptSystem* prompt = nullptr;
  // In seconds, the unit in which the 30-day limit is counted below.
  std::int64_t now = 1'766'570'000;
};

TEST_F(ReviewPromptTest, ARequestErrorEndsTheFlowAndKeepsTheInformation) {
  // Set beforehand so the test can tell that a failed request neither replaces nor clears
  // information already held.
  prompt->_playReviewInfo = PlayReviewInfo{77};
  sdk.requestError = ReviewErrorCode::NetworkError;
  prompt->RequestReviewInfo();
  Frame();
  EXPECT_EQ(sdk.requests, 1);
  // The request stays open until this call, and the step after it lets the prompt see the error
  // and stop before launching.
  sdk.Complete();
  Step(0.1F);
  EXPECT_TRUE(log.Contains("CRRequestReviewInfo NetworkError"));
  EXPECT_EQ(sdk.launches, 0);
  ASSERT_TRUE(prompt->_playReviewInfo.has_value());
  EXPECT_EQ(prompt->_playReviewInfo->id, 77U);
}

TEST_F(ReviewPromptTest, ALaunchClearsTheInformationAndLogsItsError) {
  // The flow has two waits, one for the request and one for the launch, and each needs a Complete
  // followed by a frame. Both rounds must end with the information cleared, whether or not the
  // launch failed.
  for (const ReviewErrorCode launchError : {ReviewErrorCode::NoError, ReviewErrorCode::InternalError}) {
    SCOPED_TRACE(ReviewErrorCodeName(launchError));
    log.Clear();
    sdk.launchError = launchError;
    prompt->RequestReviewInfo();
    sdk.Complete();  // the request
    Frame();
    ASSERT_TRUE(sdk.lastLaunched.has_value()) << "launched with the request's information";
    // The information is still held while the launch is open; it goes only when the launch has
    // completed.
    EXPECT_EQ(prompt->_playReviewInfo->id, sdk.lastLaunched->id);
    sdk.Complete();  // the launch
    Step(0.1F);
    EXPECT_FALSE(prompt->_playReviewInfo.has_value());
    EXPECT_EQ(log.Contains("LaunchReviewFlow InternalError"), launchError != ReviewErrorCode::NoError);
  }
  EXPECT_EQ(sdk.requests, 2) << "each prompt starts with a new request";
}

TEST_F(ReviewPromptTest, WithoutAReviewServiceNothingIsAsked) {
  ReviewManager::Use(nullptr);
  // No frame runs between creating this prompt and calling it, so the call has to cope with a
  // component that has not started.
  ReviewPromptSystem* early = GameObject::Create("Early")->AddComponent<ReviewPromptSystem>();
  early->RequestReviewInfo();  // before its first frame, and with no SDK at all
  Step(0.1F);
  EXPECT_TRUE(Logged(log, "No review service", LogLevel::Warning));
}

TEST_F(ReviewPromptTest, AfterANewBestTheGameAsksAtMostOnceIn30Days) {
  constexpr std::int64_t kDay = 24 * 60 * 60;
  EXPECT_TRUE(prompt->OfferAfterNewBest());
  EXPECT_EQ(PlayerPrefs::GetString(ReviewPromptSystem::kLastAskedKey), std::to_string(now));
  // After 29 days the offer is refused, and one more day, exactly 30 since the first, is enough.
  // The refusal must leave the stored time alone, or only one day would have passed at the second
  // offer.
  now += 29 * kDay;
  EXPECT_FALSE(prompt->OfferAfterNewBest());
  now += kDay;
  EXPECT_TRUE(prompt->OfferAfterNewBest());
  // A stored time that is not a time, or lies ahead, does not silence it for good.
  for (const char* stored : {"soon", "99999999999"}) {
    SCOPED_TRACE(stored);
    // The first value is not a number and the second is far later than now, which stands at
    // 1769162000 by this point. Both must count as no earlier ask.
    EXPECT_EQ(PlayerPrefs::SetString(ReviewPromptSystem::kLastAskedKey, stored), SaveResult::Saved);
    EXPECT_TRUE(prompt->OfferAfterNewBest());
  }
  // One at the start, one after 30 days and one for each bad stored value; the refused offer on
  // day 29 adds none.
  EXPECT_EQ(sdk.requests, 4);
}

// A board that only raises GameOver.
class QuietBoard : public BaseGameController {
 public:
  // With these left empty the board changes nothing itself, so the score and the game-over mark
  // stay as the test sets them.
  void Start() override {}
  void StartGame() override {}
  void SaveGame() override {}
};

TEST_F(ReviewPromptTest, AGameThatEndsWithANewBestAsksOnceTheLastChanceHasRunOut) {
  // The fixture's prompt had its first frame when there was no board. Its replacement is created
  // after the board, so it starts with the board in place, and it needs the test clock set again.
  DestroyImmediate(prompt->gameObject());
  UserProgress::Current().SetCurrentGameId(kGame);
  EXPECT_EQ(PlayerPrefs::SetString(kLevelTypeKey, "SIMPLE"), SaveResult::Saved);
  GameState* state = UserProgress::Current().SetGameState(kGame, std::make_unique<GameStateQuarrow>());
  auto* board = GameObject::Create(kGame)->AddComponent<QuietBoard>();
  prompt = GameObject::Create("ReviewPromptSystem")->AddComponent<ReviewPromptSystem>();
  prompt->clock = [this] { return now; };
  Frame();

  struct Round {
    const char* name;
    std::int64_t score;
    bool revived;  // play goes on within the offer
    int wantRequests;
  };
  // The wanted counts are running totals. 50 is a best but play resumes, so 0; 80 beats it and
  // stays over, so 1; 10 is no best; 90 is one, but now has not moved since the last ask, so the
  // total stays at 1.
  const Round rounds[] = {
      {"a new best, then revived", 50, true, 0},
      {"a new best, still over", 80, false, 1},
      {"no new best", 10, false, 1},
      {"a new best within 30 days", 90, false, 1},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.name);
    const int before = sdk.requests;
    state->SetScore(r.score);
    // The record is brought up to date before the event is raised, so listeners find the final
    // score and a finished game.
    state->SetIsGameOver(true);
    board->GameOver.Invoke();
    // Half the delay passes first and must bring no request. The full delay stepped afterwards
    // makes one and a half in total, well past the moment when the prompt decides.
    Step(ReviewPromptSystem::kAskAfterGameOverSeconds / 2);
    EXPECT_EQ(sdk.requests, before) << "not while the offer runs";
    // A revival is played by clearing the game-over mark before the delay has run out, which must
    // call the request off.
    state->SetIsGameOver(!r.revived);
    Step(ReviewPromptSystem::kAskAfterGameOverSeconds);
    EXPECT_EQ(sdk.requests, r.wantRequests);
    state->SetIsGameOver(false);
  }
}

}  // namespace
}  // namespace quarrow::test
