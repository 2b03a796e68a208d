#pragma once
// The process-wide theme controller: loads the current game's collection, knows the
// current theme, records purchases, stores the choice and announces changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "themes/ThemePreset.h"

namespace quarrow {

class ThemeController {
 public:
  static ThemeController& Instance();
  // Tests: forgets the instance (and its progress subscription). Connections to its
  // events turn disconnected and never reach a later instance.
  static void ResetInstance();

  // Connections to ThemeChanged and ThemePurchased of this instance.
  [[nodiscard]] ScopedConnection<const ThemePreset&> SubscribeThemeChanged(Event<const ThemePreset&>::Handler handler);
  [[nodiscard]] ScopedConnection<const ThemePreset&>
  SubscribeThemePurchased(Event<const ThemePreset&>::Handler handler);

  Event<const ThemePreset&> ThemeChanged;
  Event<const ThemePreset&> ThemePurchased;

  [[nodiscard]] const ThemePreset& CurrentTheme() const { return *currentTheme; }
  [[nodiscard]] const ThemePtr& CurrentThemePtr() const { return currentTheme; }
  // Stores the theme and raises ThemeChanged (also when it is already current).
  void SetCurrentTheme(ThemePtr theme);
  [[nodiscard]] std::vector<ThemePtr> GetThemes() const { return themes; }
  [[nodiscard]] bool IsThemePurchased(const ThemePreset& theme) const;
  void OnThemePurchased(const ThemePtr& theme);
  void SaveCurrentTheme();
  void LoadThemeCollection();
  void OnProgressUpdate();
  [[nodiscard]] const std::string& LoadedGameId() const { return currentGameId; }

 private:
  ThemeController() = default;
  std::vector<ThemePtr> themes;
  ThemePtr currentTheme;
  std::string currentGameId;
  ScopedConnection<> progressConnection;
};

}  // namespace quarrow
