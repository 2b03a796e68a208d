/*
 * Picks what a house ad shows and builds the provider that shows it. The provider is given the
 * picking function itself, not a finished creative, so the choice can follow the themes owned at
 * the time it is called. A process-wide turn counter moves the choice along from call to call.
 */
#include "app/AdCreatives.h"

#include <vector>

#include "themes/ThemeController.h"

namespace quarrow {

namespace {
std::size_t gTurn = 0;

std::string PriceText(const Price& price) {
  if (price.type == PriceType::Ads) {
    return price.value == 1 ? "1 video" : std::to_string(price.value) + " videos";
  }
  return std::to_string(price.value) + " coins";
}
}  // namespace

HouseCreative NextHouseCreative() {
  ThemeController& themes = ThemeController::Instance();
  std::vector<ThemePtr> missing;
  for (const ThemePtr& t : themes.GetThemes()) {
    // A free theme, or the one in use, is nothing to advertise.
    const bool free = t && t->price.value <= 0;
    // Null entries are skipped here, which makes the dereference of the chosen theme below valid.
    if (t && !free && !themes.IsThemePurchased(*t) && t != themes.CurrentThemePtr()) {
      missing.push_back(t);
    }
  }
  if (missing.empty()) {
    return {"Quarrow", "Every theme is yours: thanks for playing!", Color::Hex(0x4E7CF6)};
  }
  // With three themes missing, turns 0 to 3 pick 0, 1, 2, 0; the modulo also keeps the index in
  // range once a purchase shortens the list.
  const ThemePreset& theme = *missing[gTurn++ % missing.size()];
  const Color accent = theme.buttonColors.empty() ? theme.fieldColor : PaletteAt(theme.buttonColors, 1);
  return {"New theme: " + theme.name, "Yours for " + PriceText(theme.price) + " in the theme picker", accent};
}

std::unique_ptr<HouseAds> MakeHouseAds(AdsMode mode, const AdsConfig& config) {
  // A mode other than None and Fail is served as House.
  const HouseAds::Mode m = mode == AdsMode::None
                               ? HouseAds::Mode::None
                               : (mode == AdsMode::Fail ? HouseAds::Mode::Fail : HouseAds::Mode::House);
  auto ads =
      std::make_unique<HouseAds>(m, HouseAds::Placements{{config.rewardedPlacement}, {config.interstitialPlacement}});
  ads->SetCreativeSource(NextHouseCreative);
  return ads;
}

}  // namespace quarrow
