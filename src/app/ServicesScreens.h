#pragma once
// The game services' own screens, drawn by the game: the leaderboards (four boards as
// tabs, the players' best entries in rank order, the player's own row marked), the
// achievements (each with a badge, title, description and its unlock date), the short
// toast of an unlock, and the review dialog of the desktop's review flow. The services
// open the two screens (ShowLeaderboardUI, ShowAchievementsUI); the menu's buttons ask
// through UIController.
#include <string>

namespace quarrow {

class Button;
class GameObject;

namespace ServicesScreenNames {
inline constexpr const char* LeaderboardsButton = "LeaderboardsButton";
inline constexpr const char* AchievementsButton = "AchievementsButton";
inline constexpr const char* RateButton = "RateButton";
inline constexpr const char* LeaderboardsScreen = "LeaderboardsScreen";
inline constexpr const char* AchievementsScreen = "AchievementsScreen";
inline constexpr const char* CloseButton = "CloseButton";
inline constexpr const char* PlayerName = "PlayerName";  // "You play as …"
// Starts typing a new name; pressed again (or Return) it takes the name typed.
inline constexpr const char* ChangeNameButton = "ChangeNameButton";
inline constexpr const char* EmptyBoard = "EmptyBoard";  // shown while a board has no entry
inline constexpr const char* AchievementToast = "AchievementToast";
inline constexpr const char* ReviewDialog = "ReviewDialog";
inline constexpr const char* ReviewPageButton = "ReviewPageButton";
inline constexpr const char* ReviewDismissButton = "ReviewDismissButton";
inline constexpr const char* ReviewPromptSystem = "ReviewPromptSystem";
}  // namespace ServicesScreenNames

// The names of a board's tab and of row i (from 1) of the leaderboards and achievements.
[[nodiscard]] std::string LeaderboardTabName(int tab);  // "LeaderboardTab1" … "LeaderboardTab4"
[[nodiscard]] std::string LeaderboardRowName(int row);  // "LeaderboardRow1" …
[[nodiscard]] std::string AchievementRowName(int row);  // "AchievementRow1" … "AchievementRow13"

// Builds the two screens, the toast, the review dialog and the review prompt into the
// scene's root canvas, from ServicesCatalog::Current(). The screens close when menu (the
// menu's content, if given) closes.
void BuildServicesScreens(GameObject* canvas, GameObject* menu = nullptr);

// The menu's buttons: wires an authored button to its action.
void WireLeaderboardsButton(Button* button);
void WireAchievementsButton(Button* button);
void WireRateButton(Button* button);
// Shows the player's name on the boards in row (a text) whenever its parent is enabled while
// signed in; hides the row otherwise.
void WireProfileNameRow(GameObject* row);

}  // namespace quarrow
