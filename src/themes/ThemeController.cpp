#include "themes/ThemeController.h"

#include <cassert>
#include <memory>
#include <utility>

#include "platform/Log.h"
#include "progress/GameIds.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {

std::unique_ptr<ThemeController>& Slot() {
  static std::unique_ptr<ThemeController> instance;
  return instance;
}

// The game id whose collection belongs to the player's progress: an id never stored means
// the default game, so that an empty id and the default compare equal. An id of no known
// game (a damaged or foreign store) means the default game too: no path is built from it.
std::string EffectiveGameId(bool report = false) {
  const std::string& id = UserProgress::Current().CurrentGameId();
  if (id.empty()) {
    return kDefaultGameId;
  }
  if (!GameIds::IsKnown(id)) {
    if (report) {
      Debug::LogWarning("game id \"" + id + "\" names no known game; showing the themes of \"" +
                        std::string(kDefaultGameId) + "\"");
    }
    return kDefaultGameId;
  }
  return id;
}

}  // namespace

ThemeController& ThemeController::Instance() {
  auto& slot = Slot();
  if (!slot) {
    // Built aside first: a collection that fails to load leaves no half-made instance.
    std::unique_ptr<ThemeController> made(new ThemeController());
    made->LoadThemeCollection();
    ThemeController* self = made.get();
    made->progressConnection = UserProgress::Current().ProgressUpdate.Connect([self] { self->OnProgressUpdate(); });
    slot = std::move(made);
  }
  return *slot;
}

void ThemeController::ResetInstance() { Slot().reset(); }

ScopedConnection<const ThemePreset&>
ThemeController::SubscribeThemeChanged(Event<const ThemePreset&>::Handler handler) {
  return ThemeChanged.Connect(std::move(handler));
}

ScopedConnection<const ThemePreset&>
ThemeController::SubscribeThemePurchased(Event<const ThemePreset&>::Handler handler) {
  return ThemePurchased.Connect(std::move(handler));
}

void ThemeController::SetCurrentTheme(ThemePtr theme) {
  assert(theme != nullptr && "SetCurrentTheme: a theme is required");
  currentTheme = std::move(theme);
  // Held here: a handler may replace the current theme while this one is being announced.
  const ThemePtr announced = currentTheme;
  ThemeChanged.Invoke(*announced);
}

bool ThemeController::IsThemePurchased(const ThemePreset& theme) const {
  return UserProgress::Current().IsItemPurchased(theme.name);
}

void ThemeController::OnThemePurchased(const ThemePtr& theme) {
  assert(theme != nullptr && "OnThemePurchased: a theme is required");
  const ThemePtr bought = theme;
  UserProgress::Current().OnItemPurchased(bought->name);
  ThemePurchased.Invoke(*bought);
}

void ThemeController::SaveCurrentTheme() { UserProgress::Current().SetCurrentThemeId(currentTheme->name); }

void ThemeController::LoadThemeCollection() {
  const std::string gameId = EffectiveGameId(true);
  ThemesCollection collection = ThemesCollection::Load("Themes/ThemesCollection" + gameId);
  currentGameId = gameId;
  themes = std::move(collection.themes);

  const std::string stored = UserProgress::Current().CurrentThemeId();
  ThemePtr pick = themes.front();
  for (const ThemePtr& t : themes) {
    if (t->name == stored) {
      pick = t;
      break;
    }
  }
  SetCurrentTheme(std::move(pick));
}

void ThemeController::OnProgressUpdate() {
  if (currentGameId != EffectiveGameId()) {
    LoadThemeCollection();
  }
}

}  // namespace quarrow
