#pragma once
// One tile of the theme picker: sample bricks on the theme's board colour, the price still
// to pay, a video icon for video prices, and check marks on the current theme. Follows
// the theme controller's changes and purchases, and the player's progress, so that the
// videos still due count down as they are watched.
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "themes/ThemeController.h"
#include "themes/ThemePreset.h"

namespace quarrow {

class Button;
class Image;
class Text;

class ThemePreview : public Component {
 public:
  Ref<Button> button;
  std::vector<Ref<Image>> bricks;      // brick i takes buttonColors[i], clamped
  std::vector<Ref<Image>> background;  // each takes fieldColor
  Ref<Text> price;                     // the price still to pay; empty when nothing is due
  Ref<Image> ads;                      // shown for a video price still due
  Ref<GameObject> coinIcon;            // shown for a coin price still due
  std::vector<Ref<GameObject>> checkMarks;
  Ref<Text> title;  // the theme's name
  Ref<Text> kind;   // what sets the theme apart: colour-blind safe, picture bricks

  Event<ThemePreview*> Click;

  [[nodiscard]] const ThemePtr& Theme() const { return theme; }
  // Stores the theme and redraws the tile.
  void SetTheme(ThemePtr value);
  void UpdateTheme();
  void OnClick();
  void OnThemeUpdate(const ThemePreset& changed);

  // The caption of `kind` for a theme: empty for a theme with nothing to point out.
  [[nodiscard]] static std::string KindCaption(const ThemePreset& preset);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  ThemePtr theme;
  ScopedConnection<const ThemePreset&> changedConnection_;
  ScopedConnection<const ThemePreset&> purchasedConnection_;
  ScopedConnection<> progressConnection_;
};

}  // namespace quarrow
