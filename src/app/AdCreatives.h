#pragma once
// The game's house ads: what they advertise and the provider for each --ads mode.
#include <memory>

#include "app/Options.h"
#include "economy/AdsConfig.h"
#include "platform/HouseAds.h"

namespace quarrow {

// Something the player has not got: the current game's themes not yet bought, in turn;
// the game itself once every theme is owned.
[[nodiscard]] HouseCreative NextHouseCreative();

// The house provider of mode, serving the configured video-ads placements.
[[nodiscard]] std::unique_ptr<HouseAds> MakeHouseAds(AdsMode mode, const AdsConfig& config);

}  // namespace quarrow
