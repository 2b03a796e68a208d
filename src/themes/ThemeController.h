#pragma once
// The process-wide theme controller: loads the current game's collection, knows the
// current theme, records purchases, stores the choice and announces changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "themes/ThemePreset.h"

namespace quarrow {

// A subscription to one event of one controller instance. Dropping it is harmless also
// after that instance was forgotten (ResetInstance), and never touches a later instance.
struct ThemeSubscription {
  std::uint64_t instance = 0;  // serial of the controller it was made on; 0 = none
  ConnectionId id = 0;
  bool purchased = false;  // ThemePurchased rather than ThemeChanged
};

class ThemeController {
 public:
  static ThemeController& Instance();
  // Tests: removes the progress subscription and forgets the instance. Call it before
  // UserProgress::ResetCurrent, since it unsubscribes from the current progress.
  static void ResetInstance();

  // Subscribe on Instance(); Unsubscribe never creates an instance.
  ThemeSubscription SubscribeThemeChanged(Event<const ThemePreset&>::Handler handler);
  ThemeSubscription SubscribeThemePurchased(Event<const ThemePreset&>::Handler handler);
  static void Unsubscribe(ThemeSubscription& subscription);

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
  ThemeController();
  std::uint64_t serial_;
  std::vector<ThemePtr> themes;
  ThemePtr currentTheme;
  std::string currentGameId;
  ConnectionId progressConnection = 0;
};

}  // namespace quarrow
