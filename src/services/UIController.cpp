/*
 * Passes the scene's requests on to GameServicesController. Posting a score and opening either
 * list need a signed-in player and otherwise do nothing but, for the lists, log a line; unlocking
 * and incrementing are handed over without that check. The first instance to wake is the shared
 * one.
 */
#include "services/UIController.h"

#include "platform/Log.h"
#include "progress/SavedGameManager.h"
#include "services/GameServicesController.h"

namespace quarrow {

namespace {
UIController* gInstance = nullptr;
// Steps added to an achievement by one call of IncrementAchievement.
constexpr std::int32_t kIncrementSteps = 5;
}  // namespace

UIController* UIController::Instance() { return gInstance; }

void UIController::Awake() {
  if (gInstance == nullptr) {
    gInstance = this;
  }
}

void UIController::OnDestroy() {
  // A second instance that is destroyed must not clear the slot of the first.
  if (gInstance == this) {
    gInstance = nullptr;
  }
}

void UIController::Start() {
  // Without a saved-game manager the level type is simply not pushed.
  if (SavedGameManager* manager = SavedGameManager::Instance()) {
    manager->SaveLevelType();
  }
}

void UIController::PostToLeaderboard(std::int64_t scoreToPost, const std::string& leaderboardId) {
  if (!GameServicesController::SignedIn()) {
    return;
  }
  GameServicesController::PostToLeaderboard(scoreToPost, leaderboardId);
  Debug::Log("Posting score to leaderboard");
}

void UIController::UnlockAchievement(const std::string& achievementId) {
  GameServicesController::UnlockAchievement(achievementId);
}

void UIController::IncrementAchievement(const std::string& achievementId) {
  GameServicesController::IncrementAchievement(achievementId, kIncrementSteps);
}

void UIController::ButtonShowLeaderboards() {
  if (!GameServicesController::SignedIn()) {
    Debug::Log("Not Signed in leaderboard");
    return;
  }
  GameServicesController::ShowLeaderboardUI();
  Debug::Log("Showing leaderboard");
}

void UIController::ButtonShowAchievements() {
  if (!GameServicesController::SignedIn()) {
    Debug::Log("Not Signed in Achievements");
    return;
  }
  GameServicesController::ShowAchievementsUI();
  Debug::Log("Showing Achievements");
}

}  // namespace quarrow
