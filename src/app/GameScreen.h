#pragma once
// The game screen around the board: the themed background, the safe area, the score, top
// score and coin counters, the sound button, and the menu (pause, level type, restart,
// about, quit) opened by its toggle or the back key.
#include <string>

#include "app/CorvaneBoard.h"

namespace quarrow {

class GameObject;

// Names of the controls, stable so that scripts and tests can find and click them.
namespace GameScreenNames {
inline constexpr const char* MenuToggle = "MenuToggle";
inline constexpr const char* SoundButton = "SoundButton";
inline constexpr const char* SoundUnavailable = "SoundUnavailable";  // the badge: no sound device
inline constexpr const char* Menu = "Menu";                          // the menu's content; active while it is shown
inline constexpr const char* MenuTitle = "MenuTitle";                // "Paused", or "Game over" over a finished game
inline constexpr const char* ResumeButton = "ResumeButton";          // "Back to the result" over a finished game
inline constexpr const char* DifficultyToggle = "DifficultyToggle";
inline constexpr const char* SimpleButton = "SimpleButton";
inline constexpr const char* InfiniteButton = "InfiniteButton";
inline constexpr const char* LevelHint = "LevelHint";
inline constexpr const char* LevelCaption = "LevelCaption";        // names the running level type
inline constexpr const char* SimpleNextTag = "SimpleNextTag";      // "from the next game" on a chosen,
inline constexpr const char* InfiniteNextTag = "InfiniteNextTag";  // not running, level
inline constexpr const char* RestartButton = "RestartButton";      // asks first over a game in progress
inline constexpr const char* RestartConfirm = "RestartConfirmPanel";
inline constexpr const char* ConfirmRestartButton = "ConfirmRestartButton";
inline constexpr const char* CancelRestartButton = "CancelRestartButton";
inline constexpr const char* SettingsButton = "SettingsButton";  // in the menu
inline constexpr const char* SettingsPanel = "SettingsPanel";
inline constexpr const char* SettingsSoundToggle = "SettingsSoundToggle";
inline constexpr const char* ReduceMotionToggle = "ReduceMotionToggle";
inline constexpr const char* ProfileNameRow = "ProfileNameRow";
inline constexpr const char* SettingsPanelClose = "SettingsPanelClose";
inline constexpr const char* AboutButton = "AboutButton";
inline constexpr const char* QuitButton = "QuitButton";
inline constexpr const char* Score = "Score";
inline constexpr const char* TopScore = "TopScore";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* PlayFrame = "PlayFrame";
inline constexpr const char* BoardFrame = "BoardFrame";
inline constexpr const char* SaveFailedNotice = "SaveFailedNotice";  // active while saving fails
}  // namespace GameScreenNames

// The about link's authored asset: {"url": "…"}.
inline constexpr const char* kAboutAsset = "Games/About.json";

// The link of kAboutAsset. Throws AssetError naming the file and field when it is missing
// or malformed.
[[nodiscard]] std::string LoadAboutUrl();

struct GameScreen {
  GameObject* safeArea = nullptr;
  // A frame centred in the safe area (scaled down only when the safe area is smaller)
  // holding the whole composition: 540 × 960 in portrait, wider in landscape
  // (GameScreenLayout).
  GameObject* playFrame = nullptr;
  // A 540 × 960 frame in the play frame, laid out in the same logical units as the preset:
  // the board, its boosters bar, its cover and the steps between games go in here. It
  // covers the play frame in portrait; in landscape it is scaled and moved to the left.
  GameObject* boardFrame = nullptr;
  GameObject* menu = nullptr;  // the menu's content; Pause sits on it
};

// Builds the screen into the scene's root canvas: the background as its first child, the
// rest after what the canvas already holds. The score cards flank the board's next-brick
// preview, so they are placed from the board's preset. The camera gets the theme's clear
// colour. Needs the level-type holder of the scene (creates one when there is none).
GameScreen BuildGameScreen(GameObject* camera, GameObject* canvas, const GamePresetValues& board,
                           const std::string& aboutUrl);

}  // namespace quarrow
