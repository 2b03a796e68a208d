#pragma once
// The boosters of the game screen as authored: the game selector that builds the board,
// the boosters bar under the board, the full-screen booster blocker and the buy panel.
#include <vector>

#include "app/CorvaneBoard.h"
#include "app/GamesScreen.h"

namespace quarrow {

class GameObject;
class GameSelector;

// Names of the controls, stable so that scripts and tests can find and click them. A bar
// button is "Booster" followed by its preset's name (BoosterUndo, BoosterExplosion, ...).
namespace BoosterNames {
inline constexpr const char* ButtonPrefix = "Booster";
inline constexpr const char* Count = "BoosterCount";  // units held, on each bar button
inline constexpr const char* Bar = "BoostersBar";
inline constexpr const char* Blocker = "BoostersBlocker";
inline constexpr const char* Panel = "BoostersPanel";  // the panel's content; active while shown
inline constexpr const char* PanelClose = "BoostersPanelClose";

}  // namespace BoosterNames

// Drawing orders: the blocker covers the screen, armed targets and the armed button lie
// above it, the panel above both; all below the game-over notice and the top bar.
inline constexpr int kBoostersBlockerSortingOrder = 30;
inline constexpr int kBoosterHighlightSortingOrder = 40;
inline constexpr int kBoostersPanelSortingOrder = 55;

// Builds the selector and everything it works with; the selector builds the board of
// gameId (from boardTemplate) into playFrame and the bar of the game's boosters under it.
// Throws AssetError for a malformed booster preset.
GameSelector* BuildGameSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                                const std::string& gameId, Template boardTemplate);
// The same for every game of games, in their order; board places the shared parts (the bar,
// the navigation, the cover) and should be the first game's values.
GameSelector* BuildGameSelector(GameObject* canvas, GameObject* playFrame, const GamePresetValues& board,
                                const std::vector<GameEntry>& games);

}  // namespace quarrow
