/*
 * Keeps one process-wide set of ad identifiers and reads such a set from JSON. LoadAdsConfig
 * fetches the text and ParseAdsConfig checks it, but neither installs the result: it has to go
 * through AdsConfig::Set before Current returns it. A bad field throws and leaves the stored set
 * as it was.
 */
#include "economy/AdsConfig.h"

#include <optional>
#include <utility>

#include "platform/JsonRecord.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {
constexpr std::size_t kMaxIdLength = 200;

AdsConfig& Stored() {
  // Built on first use, so Current works before Set.
  static AdsConfig config;
  return config;
}
}  // namespace

const AdsConfig& AdsConfig::Current() { return Stored(); }
void AdsConfig::Set(AdsConfig config) { Stored() = std::move(config); }

AdsConfig ParseAdsConfig(const std::string& text, const std::string& file) {
  std::string error;
  const std::optional<Json> root = ParseJsonObject(text, error);
  if (!root) {
    throw AssetError(file + ": " + error);
  }
  AdsConfig config;
  // Fields are checked in this order, so the first bad one is the one reported.
  const std::pair<const char*, std::string*> fields[] = {
      {"bannerAdUnitId", &config.bannerAdUnitId},       {"interstitialAdUnitId", &config.interstitialAdUnitId},
      {"rewardedAdUnitId", &config.rewardedAdUnitId},   {"videoAdsGameId", &config.videoAdsGameId},
      {"rewardedPlacement", &config.rewardedPlacement}, {"interstitialPlacement", &config.interstitialPlacement}};
  for (const auto& [name, target] : fields) {
    const auto it = root->find(name);
    if (it == root->end()) {
      throw AssetError(file + ": " + name + ": missing");
    }
    // The type test comes first, because only a string can be read as one.
    if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > kMaxIdLength) {
      throw AssetError(file + ": " + name + ": expected a non-empty string of at most 200 characters");
    }
    *target = it->get<std::string>();
  }
  if (config.rewardedPlacement == config.interstitialPlacement) {
    throw AssetError(file + ": interstitialPlacement: must differ from rewardedPlacement");
  }
  return config;
}

AdsConfig LoadAdsConfig() { return ParseAdsConfig(Resources::LoadText(kAdsConfigAsset), kAdsConfigAsset); }

}  // namespace quarrow
