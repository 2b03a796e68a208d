/*
 * Runs the theme picker: fills tiles from the loaded collection, makes a clicked theme current and
 * offers either play or purchase for it. The controller's current theme is the state everything
 * follows; UpdateButtons derives both buttons from it. lastAvailableTheme trails behind, moving
 * only to a theme that is free or bought, so Hide can undo the preview of a locked one. Tiles are
 * made once, refilled by Show and switched off by Hide.
 */
#include "themes/ThemePanel.h"

#include <algorithm>

#include "economy/AdsController.h"
#include "economy/MonetizeButton.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "themes/ThemeController.h"
#include "themes/ThemePreview.h"

namespace quarrow {

const char* ThemeAchievement(int key) {
  static constexpr const char* kByKey[] = {ServiceIds::AchievementTheme1, ServiceIds::AchievementTheme2,
                                           ServiceIds::AchievementTheme3, ServiceIds::AchievementTheme4,
                                           ServiceIds::AchievementTheme5, ServiceIds::AchievementTheme6,
                                           ServiceIds::AchievementTheme7};
  // Keys count from 1 and the array from 0, so key 7 reads index 6; the range test keeps 0 and 8
  // out of the array.
  return key >= 1 && key <= 7 ? kByKey[key - 1] : nullptr;
}

bool ThemePanel::IsAvailable(const ThemePreset& theme) {
  return theme.price.value == 0 || ThemeController::Instance().IsThemePurchased(theme);
}

void ThemePanel::Start() { CreateTiles(); }

void ThemePanel::CreateTiles() {
  if (tilesCreated_) {
    return;
  }
  // Set before the work, so a missing template or a failed tile is not retried and the purchase
  // handler is never added twice.
  tilesCreated_ = true;
  for (int i = 0; i < maxPresetsCount && themePreviewTemplate; ++i) {
    GameObject* obj = Instantiate(themePreviewTemplate, themePreviewParent.Get());
    ThemePreview* tile = obj != nullptr ? obj->GetComponent<ThemePreview>() : nullptr;
    if (tile == nullptr) {
      // No entry is added here, so previews may hold fewer than maxPresetsCount; UpdatePresets
      // therefore goes by its real size.
      continue;
    }
    tile->Click.Add(Bind(this, &ThemePanel::OnThemeClick));
    obj->SetActive(false);
    previews.emplace_back(tile);
  }
  // Once for the panel's life: however often it opens, a payment is granted once.
  if (MonetizeButton* pay = monetizeButton.Get()) {
    pay->PurchaseComplete.Add(Bind(this, &ThemePanel::OnPurchaseComplete));
  }
}

void ThemePanel::Show() {
  // Show may come before Start, and without tiles UpdatePresets would have nothing to fill.
  CreateTiles();
  if (AdsController* ads = AdsController::Instance()) {
    ads->SetThemePanel(content.Get(), monetizeButton.Get());
  }
  UpdatePresets();
  Panel::Show();
}

void ThemePanel::UpdatePresets() {
  const std::vector<ThemePtr> themes = ThemeController::Instance().GetThemes();
  if (themes.size() > previews.size() && !reportedOverflow_) {
    reportedOverflow_ = true;
    Debug::LogError("ThemePanel: " + std::to_string(themes.size()) + " themes for " + std::to_string(previews.size()) +
                    " tiles; the rest are not shown");
  }
  // With 5 themes and 8 tiles the last 3 are left as they are, which is inactive after creation or
  // a Hide.
  for (std::size_t i = 0; i < themes.size() && i < previews.size(); ++i) {
    ThemePreview* tile = previews[i].Get();
    if (tile == nullptr) {
      continue;
    }
    tile->gameObject()->name = "ThemeTile" + themes[i]->name;
    tile->SetTheme(themes[i]);
    tile->gameObject()->SetActive(true);
  }
  UpdateButtons();
}

void ThemePanel::UpdateButtons() {
  // Both buttons go off first, so each early return below leaves at most one showing.
  if (GameObject* play = playButton.Get()) {
    play->SetActive(false);
  }
  MonetizeButton* pay = monetizeButton.Get();
  if (pay != nullptr) {
    pay->gameObject()->SetActive(false);
  }
  // A shared pointer of its own keeps this theme alive while SetPrice runs, even if the controller
  // moves on to another.
  const ThemePtr current = ThemeController::Instance().CurrentThemePtr();
  if (IsAvailable(*current)) {
    lastAvailableTheme = current;
    if (GameObject* play = playButton.Get()) {
      play->SetActive(true);
    }
    return;
  }
  if (pay == nullptr) {
    return;
  }
  // Videos credited earlier may cover the price already: the purchase then completes
  // during the call, which has shown the play button instead.
  pay->SetPrice(current->name, current->price);
  // Asked afresh, as SetPrice may have run OnPurchaseComplete and a nested UpdateButtons.
  if (!IsAvailable(*ThemeController::Instance().CurrentThemePtr())) {
    pay->gameObject()->SetActive(true);
  }
}

void ThemePanel::OnThemeClick(ThemePreview* tile) {
  if (tile == nullptr || !tile->Theme()) {
    return;
  }
  // Current but not yet stored: only a purchase or Hide saves the choice.
  ThemeController::Instance().SetCurrentTheme(tile->Theme());
  UpdateButtons();
}

void ThemePanel::OnPurchaseComplete() {
  ThemeController& controller = ThemeController::Instance();
  const ThemePtr bought = controller.CurrentThemePtr();
  // The button was priced for the current theme, so that is the one bought. Recording it comes
  // first, because UpdateButtons below shows play only once IsAvailable finds the purchase.
  controller.OnThemePurchased(bought);
  lastAvailableTheme = bought;
  controller.SaveCurrentTheme();
  if (const char* achievement = ThemeAchievement(bought->key)) {
    UIController::UnlockAchievement(achievement);
  }
  UpdateButtons();
}

ThemePtr ThemePanel::ThemeToKeep() const {
  const std::vector<ThemePtr> themes = ThemeController::Instance().GetThemes();
  // Compares pointers, not names: after a reload the presets are new objects, so a theme
  // remembered from the earlier load is not found and the search falls through.
  if (lastAvailableTheme && std::find(themes.begin(), themes.end(), lastAvailableTheme) != themes.end()) {
    return lastAvailableTheme;
  }
  for (const ThemePtr& t : themes) {
    if (t->price.value == 0) {
      return t;
    }
  }
  for (const ThemePtr& t : themes) {
    if (IsAvailable(*t)) {
      return t;
    }
  }
  return themes.front();
}

void ThemePanel::Hide() {
  Panel::Hide();
  // Unregisters only if the ads controller still holds this panel's content, leaving another
  // panel's registration alone.
  if (AdsController* ads = AdsController::Instance(); ads != nullptr && ads->themeContent == content) {
    ads->SetThemePanel(nullptr, nullptr);
  }
  for (const Ref<ThemePreview>& p : previews) {
    if (ThemePreview* tile = p.Get()) {
      tile->gameObject()->SetActive(false);
    }
  }
  ThemeController& controller = ThemeController::Instance();
  // Must precede the save, which stores the name of whichever theme is current.
  controller.SetCurrentTheme(ThemeToKeep());
  controller.SaveCurrentTheme();
}

}  // namespace quarrow
