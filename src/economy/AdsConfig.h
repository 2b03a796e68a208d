#pragma once
// The publisher's ad identifiers, authored in assets/Ads/AdsConfig.json: the main
// network's three ad unit ids, the video-ads game id and the two video-ads placements.
#include <string>

namespace quarrow {

inline constexpr const char* kAdsConfigAsset = "Ads/AdsConfig.json";

struct AdsConfig {
  std::string bannerAdUnitId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string videoAdsGameId;
  std::string rewardedPlacement = "Rewarded_Android";
  std::string interstitialPlacement = "Interstitial_Android";

  // The placements every ad component uses; the defaults until Set is called.
  [[nodiscard]] static const AdsConfig& Current();
  static void Set(AdsConfig config);
};

// Reads kAdsConfigAsset. Throws AssetError naming the file and the field when a field is
// missing, not a non-empty string, or longer than 200 characters.
[[nodiscard]] AdsConfig LoadAdsConfig();
// The same for a text already read; file names it in errors.
[[nodiscard]] AdsConfig ParseAdsConfig(const std::string& text, const std::string& file);

}  // namespace quarrow
