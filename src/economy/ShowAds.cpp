/*
 * Decides whether an interstitial may be shown now, from the shared time of the last occasion,
 * both networks' readiness and the recent-reward flag.
 */
#include "economy/ShowAds.h"

#include "economy/AdsConfig.h"
#include "economy/AdsController.h"
#include "platform/Time.h"
#include "platform/VideoAds.h"

namespace quarrow {

float ShowAds::lastAdsTime = 0;

bool ShowAds::CanShowInterstitialAd() const {
  const auto now = static_cast<float>(Time::realtimeSinceStartup());
  // At an interval of 300, an occasion at 100 s blocks until 400 s. The initial 0 also blocks the
  // first 300 s after startup.
  if (now - lastAdsTime < interval) {
    return false;
  }
  AdsController* ads = AdsController::Instance();
  const bool mainReady = ads != nullptr && ads->IsInterstitialReady();
  if (!mainReady && !VideoAdsSdk::Current().IsReady(AdsConfig::Current().interstitialPlacement)) {
    return false;
  }
  return ads == nullptr || !ads->recentRewardedAdWatched;
}

void ShowAds::Show() { lastAdsTime = static_cast<float>(Time::realtimeSinceStartup()); }

}  // namespace quarrow
