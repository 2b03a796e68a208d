/*
 * Runs a scene's ads: a banner after a start delay, one interstitial and one rewarded ad. Start
 * creates them, the ready checks and closed handlers swap in new ones, and replaced ads wait in
 * retired lists until Update frees them. A reward goes to the visible MonetizeButton if it asked
 * for one, otherwise to the waiting revive dialog. The banner countdown and the latest video
 * requester are static, so they outlast one scene's controller.
 */
#include "economy/AdsController.h"

#include <algorithm>
#include <charconv>

#include "economy/MonetizeButton.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {

AdsController* gInstance = nullptr;
// Only compared, never followed, so it may outlive the requester.
ObjectHandle gRequester;

constexpr const char* kClearRecentName = "MakeRecentRewardedAdWatchedFalse";

// The shortest decimal text that reads back as the same number.
std::string Shortest(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so the text is cut at end. An amount of 10.0 gives "10", where
  // std::to_string would give "10.000000".
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

namespace RewardedVideoRequest {
// A later claim replaces an earlier one, so at most one requester can take a finished video.
void Claim(const Object& requester) { gRequester = requester.Handle(); }
bool IsLatest(const Object& requester) { return gRequester == requester.Handle(); }
void Clear() { gRequester = {}; }
}  // namespace RewardedVideoRequest

bool AdsController::canShowAdsFromCounter = false;
// A negative value means that no controller has started its countdown yet; 0 would be a valid
// time.
double AdsController::firstStartTime_ = -1;

void AdsController::ResetProcessState() {
  canShowAdsFromCounter = false;
  firstStartTime_ = -1;
  RewardedVideoRequest::Clear();
}

AdsController* AdsController::Instance() { return gInstance; }

void AdsController::SetThemePanel(GameObject* content, MonetizeButton* button) {
  themeContent = content;
  themeMonetizeButton = button;
}

void AdsController::SetBoostersPanel(GameObject* content, MonetizeButton* button) {
  boostersContent = content;
  boostersMonetizeButton = button;
}

void AdsController::SetGameOverAds(RevivePending* dialog) { gameOverAds = dialog; }

void AdsController::SetLockedGamePanel(GameObject* content, MonetizeButton* button) {
  gameContent = content;
  gameMonetizeButton = button;
}

// The first controller keeps the role while it lives. A second one does not take over, and its
// OnDestroy leaves the pointer alone.
void AdsController::Awake() {
  if (gInstance == nullptr) {
    gInstance = this;
  }
}

void AdsController::OnDestroy() {
  if (gInstance == this) {
    gInstance = nullptr;
  }
  // The house banner belongs to this scene's controller; the next one shows its own.
  if (bannerView) {
    bannerView->Destroy();
  }
}

void AdsController::Start() {
  AdNetworks::Current().Initialize([] {});
  RequestInterstitial();
  rewardedAd = CreateAndLoadRewardedAd(rewardedAdUnitId);
  CRCountingDownForAds();
}

// An ad can be replaced from inside its own closed event. Deleting it there would destroy the
// object whose handlers are still running, so it is freed here instead.
void AdsController::Update() {
  retiredInterstitials_.clear();
  retiredRewarded_.clear();
  if (paidAd_ != rewardedAd.get()) {
    paidAd_ = nullptr;  // that ad is gone; a later one may reuse its address
  }
}

void AdsController::CRCountingDownForAds() {
  if (canShowAdsFromCounter) {
    LoadAndShowBanner(0);
    return;
  }
  // The delay counts from the first start in the process: a scene reloaded meanwhile
  // (the end of a cloud load, a restart) waits only for what is left of it.
  if (firstStartTime_ < 0) {
    firstStartTime_ = Time::time();
  }
  // If the first start was at 2 s and a reload starts at 7 s, the wait is 5 s shorter. Once the
  // delay has fully passed, the result is held at 0.
  const double left = kBannerStartDelay - (Time::time() - firstStartTime_);
  StartDelay(static_cast<float>(std::max(0.0, left)), [this] {
    canShowAdsFromCounter = true;
    LoadAndShowBanner(0);
  });
}

void AdsController::LoadAndShowBanner(float delay) {
  if (canShowAdsFromCounter) {
    CRLoadAndShowBanner(delay);
  }
}

void AdsController::CRLoadAndShowBanner(float delay) {
  const auto show = [this] {
    // The old banner goes before the new one is created, so the two do not overlap.
    if (bannerView) {
      bannerView->Destroy();
    }
    bannerView = AdNetworks::Current().CreateBanner(
        bannerAdUnitId, AdSize::AnchoredAdaptivePortrait(AdSize::kFullWidth), AdPosition::Bottom);
    bannerView->LoadAd(AdRequest{});
  };
  if (delay <= 0) {
    show();
  } else {
    StartDelay(delay, show);
  }
}

// Hides the banner but keeps it; LoadAndShowBanner builds a new one rather than showing this one
// again.
void AdsController::HideBanner() {
  if (bannerView) {
    bannerView->Hide();
  }
}

void AdsController::RequestInterstitial() {
  if (interstitialAd) {
    interstitialAd->Destroy();
    // Destroy ends the ad, but the object itself must survive until Update, because this may run
    // inside its OnAdClosed.
    Retire(std::move(interstitialAd));
  }
  interstitialAd = AdNetworks::Current().CreateInterstitial(interstitialAdUnitId);
  interstitialAd->OnAdClosed.Add(Bind(this, &AdsController::HandleInterstitialClosed));
  interstitialAd->LoadAd(AdRequest{});
}

// A false answer has a side effect: the current ad, even one still loading, is replaced by a new
// request. Calling this every frame would restart the load each time.
bool AdsController::IsInterstitialReady() {
  if (interstitialAd && interstitialAd->IsLoaded()) {
    return true;
  }
  RequestInterstitial();
  return false;
}

void AdsController::ShowInterstitial(float delay) { CRShowInterstitial(delay); }

void AdsController::CRShowInterstitial(float delay) {
  const auto show = [this] {
    // Checked when the delay ends, not when the show was asked for, since the ad may have changed
    // in between.
    if (interstitialAd && interstitialAd->IsLoaded()) {
      interstitialAd->Show();
    } else {
      RequestInterstitial();
    }
  };
  if (delay <= 0) {
    show();
  } else {
    StartDelay(delay, show);
  }
}

void AdsController::HandleInterstitialClosed() { RequestInterstitial(); }

std::unique_ptr<RewardedAd> AdsController::CreateAndLoadRewardedAd(const std::string& adUnitId) {
  std::unique_ptr<RewardedAd> ad = AdNetworks::Current().CreateRewardedAd(adUnitId);
  // The ad's events die with it; the handlers go quiet once this controller is gone.
  ad->OnAdLoaded.Add(Bind(this, &AdsController::HandleRewardedAdLoaded));
  ad->OnUserEarnedReward.Add(Bind(this, &AdsController::HandleUserEarnedReward));
  ad->OnAdClosed.Add(Bind(this, &AdsController::HandleRewardedAdClosed));
  // Handlers are attached before loading, so an ad that loads at once still reports it.
  ad->LoadAd(AdRequest{});
  return ad;
}

bool AdsController::IsRewardedVideoReady() {
  if (rewardedAd && rewardedAd->IsLoaded()) {
    return true;
  }
  // As with the interstitial, not being ready replaces the ad, so this is no query to poll.
  Retire(std::move(rewardedAd));
  rewardedAd = CreateAndLoadRewardedAd(rewardedAdUnitId);
  return false;
}

void AdsController::ShowRewardedVideo() {
  if (rewardedAd) {
    rewardedAd->Show();
  }
}

// The first visible panel wins, in the order theme, boosters, locked game. If its button is gone
// the result is null, and later panels are not tried.
MonetizeButton* AdsController::GetActiveMonetizeButton() const {
  if (const GameObject* theme = themeContent.Get(); theme != nullptr && theme->activeInHierarchy()) {
    return themeMonetizeButton.Get();
  }
  if (const GameObject* boosters = boostersContent.Get(); boosters != nullptr && boosters->activeInHierarchy()) {
    return boostersMonetizeButton.Get();
  }
  if (const GameObject* game = gameContent.Get(); game != nullptr && game->activeInHierarchy()) {
    return gameMonetizeButton.Get();
  }
  return nullptr;
}

void AdsController::MakeRecentRewardedAdWatchedFalse() { recentRewardedAdWatched = false; }

void AdsController::MarkRecentRewardedAdWatched() {
  recentRewardedAdWatched = true;
  // The earlier timer is cancelled so that each video gets the full period; otherwise the first
  // one's timer would clear the mark of a second video too soon.
  CancelInvoke(kClearRecentName);
  Invoke(kClearRecentName, kRecentRewardedAdSeconds, [this] { MakeRecentRewardedAdWatchedFalse(); });
}

void AdsController::HandleRewardedAdLoaded() {
  if (MonetizeButton* button = GetActiveMonetizeButton()) {
    button->UpdateButtons();
    Debug::Log("HandleRewardedAdLoaded event received");
  } else {
    Debug::LogWarning("Rewarded ad loaded but NO active monetization buttons to update");
  }
}

void AdsController::HandleRewardedAdClosed() {
  MarkRecentRewardedAdWatched();
  // An ad that is already loaded again is kept; otherwise it is retired, not deleted, because this
  // runs inside its own event.
  if (!rewardedAd || !rewardedAd->IsLoaded()) {
    Retire(std::move(rewardedAd));
    rewardedAd = CreateAndLoadRewardedAd(rewardedAdUnitId);
  }
}

void AdsController::HandleUserEarnedReward(RewardedAd* sender, const Reward& reward) {
  Debug::Log("HandleRewardedAdRewarded event received for " + Shortest(reward.amount) + " " + reward.type);
  // One reward per shown ad, however often the provider reports it.
  if (sender != nullptr && sender == paidAd_) {
    return;
  }
  paidAd_ = sender;
  // After this, a video result from the other SDK no longer passes IsLatest, so it cannot pay a
  // second time.
  RewardedVideoRequest::Clear();

  // Get coins, else watch ads, else the revive: one video pays one of them.
  MonetizeButton* button = GetActiveMonetizeButton();
  if (button == nullptr) {
    Debug::LogWarning("Exception at getcoinbuttonclicked");
  } else if (button->isGetCoinsClicked) {
    // The click flag is used up before the coins are added, so one click earns one reward. The
    // addition stops at the type's limit instead of wrapping.
    button->isGetCoinsClicked = false;
    UserProgress& progress = UserProgress::Current();
    progress.SetCoins(Mathf::SaturatingAdd(progress.Coins(), button->AdCoinsReward));
    // Looked up again, since applying the reward may have changed which panel is visible.
    if (MonetizeButton* still = GetActiveMonetizeButton()) {
      still->UpdateButtons();
    } else {
      Debug::LogWarning("Exception at getcoinbuttonclicked Could not UPDATE buttons");
    }
    return;
  }

  button = GetActiveMonetizeButton();
  if (button == nullptr) {
    Debug::LogWarning("Exception at watchadbuttonclicked");
  } else if (button->isWatchAdsClicked) {
    button->isWatchAdsClicked = false;
    button->SetPurchaseProgress(button->PurchaseProgress() + 1);
    // With a price of 3, a video at progress 2 completes the purchase, while one at progress 1
    // only counts.
    if (button->PurchaseProgress() >= button->Price().value) {
      button->PurchaseComplete.Invoke();
    }
    if (MonetizeButton* still = GetActiveMonetizeButton()) {
      still->UpdateButtons();
    } else {
      Debug::LogWarning("Exception at watchadbuttonclicked Could not UPDATE buttons");
    }
    return;
  }

  RevivePending* revive = gameOverAds.Get();
  if (revive == nullptr) {
    Debug::LogWarning("Exception at lastchancebuttonclicked");
  } else if (revive->isWatching) {
    // Cleared before the event, so a later OnVideoAdsDidFinish in the dialog finds no video
    // pending and does not revive again.
    revive->isWatching = false;
    revive->LastChanceComplete.Invoke();
  }
}

// Takes ownership until the next Update. Null is ignored, so callers may pass an empty slot.
void AdsController::Retire(std::unique_ptr<InterstitialAd> ad) {
  if (ad) {
    retiredInterstitials_.push_back(std::move(ad));
  }
}

void AdsController::Retire(std::unique_ptr<RewardedAd> ad) {
  if (ad) {
    retiredRewarded_.push_back(std::move(ad));
  }
}

}  // namespace quarrow
