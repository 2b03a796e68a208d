#pragma once
// The scene-side front of the game services: leaderboard posts and achievement unlocks.
// Offline stand-in: every request is logged and goes nowhere.
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace quarrow {

// Configured identifiers of the leaderboards and achievements.
namespace ServiceIds {
inline constexpr const char* LeaderboardTopScoreSimple = "leaderboard_top_score_simple";
inline constexpr const char* LeaderboardTopScoreInfinite = "leaderboard_top_score_infinite";
inline constexpr const char* LeaderboardHighestBrickSimple = "leaderboard_highest_brick_simple";
inline constexpr const char* LeaderboardHighestBrickInfinite = "leaderboard_highest_brick_infinite";
// Bought with the theme of key 1 … 7.
inline constexpr const char* AchievementTheme1 = "achievement_theme_1";
inline constexpr const char* AchievementTheme2 = "achievement_theme_2";
inline constexpr const char* AchievementTheme3 = "achievement_theme_3";
inline constexpr const char* AchievementTheme4 = "achievement_theme_4";
inline constexpr const char* AchievementTheme5 = "achievement_theme_5";
inline constexpr const char* AchievementTheme6 = "achievement_theme_6";
inline constexpr const char* AchievementTheme7 = "achievement_theme_7";
inline constexpr const char* AchievementSimpleLevel = "achievement_simple_level";
inline constexpr const char* AchievementOpenLink = "achievement_open_link";
inline constexpr const char* AchievementUndoBooster = "achievement_undo_booster";
inline constexpr const char* AchievementClearBrickBooster = "achievement_clear_brick_booster";
inline constexpr const char* AchievementClearNumberBooster = "achievement_clear_number_booster";
inline constexpr const char* AchievementClearVerticalLineBooster = "achievement_clear_vertical_line_booster";
}  // namespace ServiceIds

class UIController : public Component {
 public:
  // Pushes the stored level type to the cloud at every creation of the scene.
  void Start() override;
  static void PostToLeaderboard(std::int64_t scoreToPost, const std::string& leaderboardId);
  static void UnlockAchievement(const std::string& achievementId);
};

}  // namespace quarrow
