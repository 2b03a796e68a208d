#pragma once
// The theme picker: one tile per theme of the current game. A click on a tile makes that
// theme current at once; an available theme (free or bought) can be kept, a locked one
// bought through the monetize button. Closing falls back to the last available theme and
// stores it as the game's choice. While shown, the panel is the ads controller's theme
// panel, so that main-network rewards reach its monetize button.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Resources.h"
#include "shell/ScreenUtilities.h"
#include "themes/ThemePreset.h"

namespace quarrow {

class MonetizeButton;
class ThemePreview;

// The game-services achievement bought with a theme of this key: keys 1 to 7 have one,
// any other key none (nullptr).
[[nodiscard]] const char* ThemeAchievement(int key);

class ThemePanel : public Panel {
 public:
  Template themePreviewTemplate;
  Ref<GameObject> themePreviewParent;
  Ref<GameObject> playButton;          // shown while the current theme is available
  Ref<MonetizeButton> monetizeButton;  // shown while it is locked, priced for it
  std::vector<Ref<ThemePreview>> previews;
  ThemePtr lastAvailableTheme;
  int maxPresetsCount = 8;  // tiles, and so the most themes a collection may hold

  // A theme is available when its price is exactly 0 or it has been bought.
  [[nodiscard]] static bool IsAvailable(const ThemePreset& theme);

  void Show() override;
  void Hide() override;
  void UpdatePresets();
  void UpdateButtons();
  void OnThemeClick(ThemePreview* tile);
  void OnPurchaseComplete();

  void Start() override;

 private:
  // Makes the tiles and subscribes to the monetize button, once (on starting, or on a
  // Show that comes first).
  void CreateTiles();
  // lastAvailableTheme when it belongs to the loaded collection; else the collection's
  // first free theme, else its first bought one, else its first.
  [[nodiscard]] ThemePtr ThemeToKeep() const;

  bool tilesCreated_ = false;
  bool reportedOverflow_ = false;
};

}  // namespace quarrow
