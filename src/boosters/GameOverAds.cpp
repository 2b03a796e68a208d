/*
 * Runs a timed revive offer. LastChance picks the coin or the video variant from the player's
 * balance, fills its bar and starts a countdown that ends in OnTimerOver. The coin path pays and
 * raises LastChanceComplete itself. The video path claims the shared RewardedVideoRequest and
 * waits for a result, which comes through OnVideoAdsDidFinish or through AdsController. offerOpen_
 * guards the clicks, and isWatching guards the video results.
 */
#include "boosters/GameOverAds.h"

#include <memory>

#include "economy/AdsConfig.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {
void Show(const Ref<GameObject>& obj, bool value) {
  if (GameObject* o = obj.Get()) {
    o->SetActive(value);
  }
}
}  // namespace

// The full bar widths must be read before a countdown shrinks the bars, since each later width is
// a share of them.
void GameOverAds::Awake() {
  VideoAdsSdk::Current().AddListener(this);
  listening_ = true;
  if (const GameObject* bar = maskImageWithCoins.Get()) {
    maskSizeWithCoins = bar->transform().sizeDelta.x;
  }
  if (const GameObject* bar = maskImageWatchAD.Get()) {
    maskSizeWatchAD = bar->transform().sizeDelta.x;
  }
  if (Button* b = lastChanceButtonWatchAD.Get()) {
    b->onClick.Add(Bind(this, &GameOverAds::OnWatchAdsClick));
  }
  if (Button* b = lastChanceButtonWithCoins.Get()) {
    b->onClick.Add(Bind(this, &GameOverAds::OnWithCoinsClick));
  }
}

void GameOverAds::Start() {
  // The controller publishes itself in Awake, so the lookup waits for Start. It needs this dialog
  // to pay a revive from its own rewarded ad.
  if (AdsController* ads = AdsController::Instance()) {
    ads->SetGameOverAds(this);
  }
}

// Enabling hides both offers, so LastChance has to be called after the dialog is enabled.
void GameOverAds::OnEnable() {
  Show(lastChanceWithCoins, false);
  Show(lastChanceWatchAD, false);
  Show(restartObject, true);
}

void GameOverAds::OnDestroy() {
  if (listening_) {
    VideoAdsSdk::Current().RemoveListener(this);
    listening_ = false;
  }
}

void GameOverAds::LastChance() {
  Show(restartObject, false);
  Show(lastChanceWithCoins, false);
  Show(lastChanceWatchAD, false);
  Show(boostersParent, false);
  SetClickable(false);
  // With 99 coins the video offer shows; with exactly 100 the coin offer does.
  if (UserProgress::Current().Coins() < numberOfCoinsToRevive) {
    Show(lastChanceWatchAD, true);
    SetBarWidth(maskImageWatchAD.Get(), maskSizeWatchAD);
  } else {
    Show(lastChanceWithCoins, true);
    SetBarWidth(maskImageWithCoins.Get(), maskSizeWithCoins);
  }
  const std::string& placement = AdsConfig::Current().rewardedPlacement;
  AdsController* ads = AdsController::Instance();
  // IsRewardedVideoReady is more than a query: when it answers false it has already started
  // loading a new ad in the controller.
  if (!VideoAdsSdk::Current().IsReady(placement) && !(ads != nullptr && ads->IsRewardedVideoReady())) {
    VideoAdsSdk::Current().Load(placement);
  }
  // A mark left by an earlier offer would let a late video result pay for this one.
  isWatching = false;
  offerOpen_ = true;
  StartTimer();
}

void GameOverAds::StartTimer() {
  SetClickable(true);
  // Two countdowns at once would both shrink the bar and each schedule an expiry.
  StopCountdown();
  CountDownAnimation(lastChanceSeconds);
}

// Counted in real time: a panel opened and closed over the dialog leaves the time scale at 0
// (the board stays frozen behind a finished game), and the offer must still run out.
void GameOverAds::CountDownAnimation(float time) {
  auto remaining = std::make_shared<float>(time);
  countdown_ = StartRoutine([this, remaining, time] {
    // The empty bar was set in the previous step; the offer stays a moment longer before it goes.
    if (*remaining <= 0) {
      expiry_ = StartDelay(
          kExpiryDelay, [this] { OnTimerOver(); }, false);
      return false;
    }
    *remaining -= Time::unscaledDeltaTime();
    if (World::Exists()) {
      World::Current().KeepAwake();
    }
    const bool coins = lastChanceWithCoins && lastChanceWithCoins->activeInHierarchy();
    // The last step usually overshoots, so the share is held at 0 rather than going negative. With
    // 4 of 10 seconds left it is 0.4 of the full width.
    const float share = *remaining > 0 ? *remaining / time : 0;
    if (coins) {
      SetBarWidth(maskImageWithCoins.Get(), share * maskSizeWithCoins);
    } else {
      SetBarWidth(maskImageWatchAD.Get(), share * maskSizeWatchAD);
    }
    return true;
  });
}

// Both stages must stop: an expiry already pending would otherwise close the offer after a click.
void GameOverAds::StopCountdown() {
  StopRoutine(countdown_);
  StopRoutine(expiry_);
}

void GameOverAds::OnTimerOver() {
  StopCountdown();
  offerOpen_ = false;
  Show(lastChanceWithCoins, false);
  Show(lastChanceWatchAD, false);
  Show(restartObject, true);
}

void GameOverAds::OnWithCoinsClick() {
  // The coins go only for a revive that happens: not after the offer ended (the countdown may
  // end in the same frame as the click), and not without the coins.
  UserProgress& progress = UserProgress::Current();
  if (!offerOpen_ || progress.Coins() < numberOfCoinsToRevive) {
    return;
  }
  StopCountdown();
  // Closed before the coins are taken and the event is raised, so a second click cannot charge
  // again.
  offerOpen_ = false;
  progress.SetCoins(progress.Coins() - numberOfCoinsToRevive);
  LastChanceComplete.Invoke();
}

void GameOverAds::OnWatchAdsClick() {
  if (!offerOpen_) {
    return;
  }
  // Set before the video is requested, because both result paths pay only while it is true. The
  // countdown stops too, so the offer cannot expire behind the video.
  isWatching = true;
  StopCountdown();
  RewardedVideoRequest::Claim(*this);
  AdsController* ads = AdsController::Instance();
  if (ads != nullptr && ads->IsRewardedVideoReady()) {
    ads->ShowRewardedVideo();
  } else {
    VideoAdsSdk::Current().Show(AdsConfig::Current().rewardedPlacement);
  }
}

void GameOverAds::OnVideoAdsDidError(const std::string& message) { Debug::LogError(message); }

void GameOverAds::OnVideoAdsDidFinish(const std::string& /*placementId*/, ShowResult result) {
  // Every listener hears every video; only the one this dialog asked for counts.
  if (!isWatching || !RewardedVideoRequest::IsLatest(*this)) {
    return;
  }
  // Request and mark are cleared before the event, so a repeated report pays nothing. A video that
  // was not finished still closes the offer and brings back the restart control.
  RewardedVideoRequest::Clear();
  isWatching = false;
  OnTimerOver();
  if (result == ShowResult::Finished) {
    LastChanceComplete.Invoke();
  }
}

void GameOverAds::SetBarWidth(GameObject* bar, float width) {
  if (bar != nullptr) {
    bar->transform().sizeDelta.x = width;
  }
}

void GameOverAds::SetClickable(bool value) {
  for (const Ref<Button>& b : {lastChanceButtonWithCoins, lastChanceButtonWatchAD}) {
    if (Button* button = b.Get()) {
      button->interactable = value;
    }
  }
}

}  // namespace quarrow
