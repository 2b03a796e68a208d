/*
 * Plays the part of the ad SDKs by counting requests and handing control back at once, leaving
 * each outcome to the test. Every ad enters its own address in the shared FakeAdObjects when built
 * and takes it out when destroyed, and the network's accessors read those lists. A full-screen ad
 * moves from loaded to shown through Show, which uses up the load. The video calls go out through
 * the listener list instead.
 */
#include "platform/FakeAds.h"

#include <algorithm>

namespace quarrow {

FakeBannerView::FakeBannerView(std::shared_ptr<FakeAdObjects> objects, std::string unitId)
    : adUnitId(std::move(unitId)), objects_(std::move(objects)) {
  // A plain pointer that owns nothing. Appending keeps the newest banner at the back, where
  // Banner() looks.
  objects_->banners.push_back(this);
}
// Erasing by value keeps the order of the rest: of A, B and C, once C dies, Banner() gives B.
FakeBannerView::~FakeBannerView() { std::erase(objects_->banners, this); }
void FakeBannerView::LoadAd(const AdRequest& /*request*/) { ++loadCount; }

FakeInterstitialAd::FakeInterstitialAd(std::shared_ptr<FakeAdObjects> objects, std::string unitId)
    : adUnitId(std::move(unitId)), objects_(std::move(objects)) {
  objects_->interstitials.push_back(this);
}
FakeInterstitialAd::~FakeInterstitialAd() { std::erase(objects_->interstitials, this); }
void FakeInterstitialAd::LoadAd(const AdRequest& /*request*/) { ++loadCount; }
void FakeInterstitialAd::Show() {
  // One load pays for one show: CompleteLoad followed by two Show calls leaves showCount at 1.
  if (loaded) {
    ++showCount;
    loaded = false;
  }
}

FakeRewardedAd::FakeRewardedAd(std::shared_ptr<FakeAdObjects> objects, std::string unitId)
    : adUnitId(std::move(unitId)), objects_(std::move(objects)) {
  objects_->rewarded.push_back(this);
}
FakeRewardedAd::~FakeRewardedAd() { std::erase(objects_->rewarded, this); }
void FakeRewardedAd::LoadAd(const AdRequest& /*request*/) { ++loadCount; }
void FakeRewardedAd::Show() {
  if (loaded) {
    ++showCount;
    loaded = false;
  }
}
void FakeRewardedAd::CompleteLoad() {
  // Set before the event, so that a handler may call Show at once.
  loaded = true;
  OnAdLoaded.Invoke();
}

void FakeAdNetwork::Initialize(std::function<void()> onComplete) {
  ++initializeCount;
  // Calling an empty std::function would throw. A given callback runs before Initialize returns.
  if (onComplete) {
    onComplete();
  }
}

std::unique_ptr<BannerView> FakeAdNetwork::CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  ++bannersCreated;
  lastBannerSize = size;
  lastBannerPosition = position;
  return std::make_unique<FakeBannerView>(objects_, adUnitId);
}

std::unique_ptr<InterstitialAd> FakeAdNetwork::CreateInterstitial(const std::string& adUnitId) {
  ++interstitialsCreated;
  return std::make_unique<FakeInterstitialAd>(objects_, adUnitId);
}

std::unique_ptr<RewardedAd> FakeAdNetwork::CreateRewardedAd(const std::string& adUnitId) {
  ++rewardedCreated;
  return std::make_unique<FakeRewardedAd>(objects_, adUnitId);
}

void FakeVideoAds::SetReady(const std::string& placementId, bool value) {
  if (value) {
    ready.insert(placementId);
  } else {
    ready.erase(placementId);
  }
}

void FakeVideoAds::FireReady(const std::string& placementId) {
  // Marked first, so that a listener asking IsReady inside the callback gets true.
  ready.insert(placementId);
  listeners_.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsReady(placementId); });
}

void FakeVideoAds::FireError(const std::string& message) {
  listeners_.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidError(message); });
}

void FakeVideoAds::FireStarted(const std::string& placementId) {
  listeners_.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidStart(placementId); });
}

void FakeVideoAds::FireFinished(const std::string& placementId, ShowResult result) {
  listeners_.Notify([&](IVideoAdsListener& l) { l.OnVideoAdsDidFinish(placementId, result); });
}

}  // namespace quarrow
