#pragma once
// The theme picker of the game screen: a sheet along the bottom with one tile per theme of
// the current game, opened by the top bar's themes button or the menu's Themes entry.
namespace quarrow {

class GameObject;

// Names of the picker's controls, stable so that scripts and tests can find and click them.
namespace ThemePickerNames {
inline constexpr const char* ThemesButton = "ThemesButton";          // on the top bar
inline constexpr const char* ThemesMenuButton = "ThemesMenuButton";  // in the menu
inline constexpr const char* ThemesPanel = "ThemesPanel";            // the content; active while shown
inline constexpr const char* TilePrefix = "ThemeTile";               // + the theme's asset name
inline constexpr const char* KeepThemeButton = "KeepThemeButton";
inline constexpr const char* ThemesPanelClose = "ThemesPanelClose";
inline constexpr const char* ThemeMonetize = "ThemeMonetize";  // the monetize controls' holder
}  // namespace ThemePickerNames

// Builds the picker into the root canvas, puts its button on the top bar and connects the
// menu's Themes entry (found in menu by name), which closes the menu and opens the picker.
void BuildThemePicker(GameObject* canvas, GameObject* topBar, GameObject* menu);

}  // namespace quarrow
