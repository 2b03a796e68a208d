#include "services/UIController.h"

#include "platform/Log.h"
#include "progress/SavedGameManager.h"

namespace quarrow {

void UIController::Start() {
  if (SavedGameManager* manager = SavedGameManager::Instance()) {
    manager->SaveLevelType();
  }
}

void UIController::PostToLeaderboard(std::int64_t scoreToPost, const std::string& leaderboardId) {
  Debug::Log("PostToLeaderboard " + leaderboardId + " " + std::to_string(scoreToPost) + " (offline)");
}

void UIController::UnlockAchievement(const std::string& achievementId) {
  Debug::Log("UnlockAchievement " + achievementId + " (offline)");
}

}  // namespace quarrow
