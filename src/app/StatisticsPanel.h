#pragma once
// The statistics panel of the menu: the figures of one game in one level type, with a plot
// of its last scores; it opens on the running game and level.
namespace quarrow {

class Button;
class GameObject;
class Toggle;

// Names of the panel's parts, stable so that scripts and tests can find and click them.
namespace StatisticsNames {
inline constexpr const char* Button = "StatisticsButton";  // in the menu
inline constexpr const char* Panel = "StatisticsPanel";
inline constexpr const char* Close = "StatisticsPanelClose";
inline constexpr const char* PreviousGame = "StatisticsPreviousGame";
inline constexpr const char* NextGame = "StatisticsNextGame";
inline constexpr const char* GameName = "StatisticsGameName";
inline constexpr const char* Simple = "StatisticsSimpleButton";
inline constexpr const char* Infinite = "StatisticsInfiniteButton";
inline constexpr const char* GamesPlayed = "StatisticsGamesPlayed";
inline constexpr const char* BestScore = "StatisticsBestScore";
inline constexpr const char* AverageScore = "StatisticsAverageScore";
inline constexpr const char* HighestBrick = "StatisticsHighestBrick";
inline constexpr const char* LongestCascade = "StatisticsLongestCascade";
inline constexpr const char* TotalMerges = "StatisticsTotalMerges";
inline constexpr const char* CoinsEarned = "StatisticsCoinsEarned";
inline constexpr const char* Plot = "StatisticsPlot";    // one PlotBar child per game shown
inline constexpr const char* Empty = "StatisticsEmpty";  // "No games yet", over the plot
}  // namespace StatisticsNames

// Builds the panel over the menu card inside menuContent, hidden; opener shows it. Opening
// or closing the menu (menuToggle) hides it.
void BuildStatisticsPanel(GameObject* menuContent, Button* opener, Toggle* menuToggle);

}  // namespace quarrow
