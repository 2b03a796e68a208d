/*
 * Keeps a theme tile in step with the theme controller and the player's progress. Awake connects
 * the button and three subscriptions; each subscription ends in UpdateTheme, which redraws the
 * whole tile from the stored theme and the progress of that moment. SetTheme and Start take the
 * same path, so no partial update has to be kept consistent. The subscription callbacks capture
 * this, so OnDestroy disconnects them.
 */
#include "themes/ThemePreview.h"

#include <string>
#include <utility>

#include "platform/UI.h"
#include "progress/UserProgress.h"

namespace quarrow {

void ThemePreview::Awake() {
  if (Button* b = button.Get()) {
    b->onClick.Add(Bind(this, &ThemePreview::OnClick));
  }
  ThemeController& controller = ThemeController::Instance();
  changedConnection_ = controller.SubscribeThemeChanged([this](const ThemePreset& t) { OnThemeUpdate(t); });
  purchasedConnection_ = controller.SubscribeThemePurchased([this](const ThemePreset& t) { OnThemeUpdate(t); });
  progressConnection_ = UserProgress::Current().ProgressUpdate.Connect([this] { UpdateTheme(); });
}

void ThemePreview::Start() { UpdateTheme(); }

void ThemePreview::OnDestroy() {
  changedConnection_.Disconnect();
  purchasedConnection_.Disconnect();
  progressConnection_.Disconnect();
}

void ThemePreview::SetTheme(ThemePtr value) {
  theme = std::move(value);
  UpdateTheme();
}

void ThemePreview::OnClick() { Click.Invoke(this); }

// The changed theme is ignored on purpose of the redraw: a switch to another theme can take the
// check marks away from this one.
void ThemePreview::OnThemeUpdate(const ThemePreset& /*changed*/) { UpdateTheme(); }

std::string ThemePreview::KindCaption(const ThemePreset& preset) {
  const bool picture = preset.label.labelType == LabelType::Sprite;
  if (preset.colorBlindSafe && picture) {
    return "Colour-blind safe · picture";
  }
  if (preset.colorBlindSafe) {
    return "Colour-blind safe";
  }
  return picture ? "Picture bricks" : "";
}

void ThemePreview::UpdateTheme() {
  // Start or an event may come before SetTheme has stored a theme; the tile is then left as it is.
  if (!theme) {
    return;
  }
  const ThemePreset& t = *theme;
  for (std::size_t i = 0; i < bricks.size(); ++i) {
    if (Image* image = bricks[i].Get()) {
      image->color = PaletteAt(t.buttonColors, static_cast<int>(i));
    }
  }
  for (const Ref<Image>& b : background) {
    if (Image* image = b.Get()) {
      image->color = t.fieldColor;
    }
  }
  const UserProgress& progress = UserProgress::Current();
  // A price of zero or less counts as free and hides price and icons, whether or not a purchase is
  // recorded.
  const bool free = t.price.value <= 0;
  const bool purchased = progress.IsItemPurchased(t.name);
  if (Text* text = price.Get()) {
    // A price of 5 with a recorded progress of 2 shows "3".
    text->text = free || purchased
                     ? std::string()
                     : std::to_string(static_cast<long long>(t.price.value) - progress.GetItemPurchaseProgress(t.name));
  }
  const bool due = !free && !purchased;
  if (Image* icon = ads.Get()) {
    icon->gameObject()->SetActive(due && t.price.type == PriceType::Ads);
  }
  if (GameObject* icon = coinIcon.Get()) {
    icon->SetActive(due && t.price.type == PriceType::Coins);
  }
  const bool current = ThemeController::Instance().CurrentThemePtr() == theme;
  for (const Ref<GameObject>& mark : checkMarks) {
    if (GameObject* m = mark.Get()) {
      m->SetActive(current);
    }
  }
  if (Text* text = title.Get()) {
    text->text = t.name;
  }
  if (Text* text = kind.Get()) {
    text->text = KindCaption(t);
  }
}

}  // namespace quarrow
