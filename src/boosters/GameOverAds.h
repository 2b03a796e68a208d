#pragma once
// The game-over dialog with its last-chance offer: for lastChanceSeconds it offers one revive,
// for numberOfCoinsToRevive coins when the player has that many, else for one rewarded
// video, while a time bar shrinks; then the offer goes and the restart control shows.
// A paid revive raises LastChanceComplete; the game selector then revives the board.
#include <string>

#include "economy/AdsController.h"
#include "platform/Component.h"
#include "platform/VideoAds.h"

namespace quarrow {

class Button;

class GameOverAds : public RevivePending, public IVideoAdsListener {
 public:
  static constexpr float lastChanceSeconds = 10.0F;
  static constexpr float kExpiryDelay = 0.1F;  // after the bar has run out
  static constexpr int numberOfCoinsToRevive = 100;

  // Authored references.
  Ref<GameObject> restartObject;
  Ref<GameObject> lastChanceWithCoins;
  Ref<Button> lastChanceButtonWithCoins;
  Ref<GameObject> maskImageWithCoins;
  Ref<GameObject> lastChanceWatchAD;
  Ref<Button> lastChanceButtonWatchAD;
  Ref<GameObject> maskImageWatchAD;
  Ref<GameObject> boostersParent;  // the selector's boosters bar, hidden while the offer runs

  float maskSizeWithCoins = 0;  // full widths of the time bars, taken on creation
  float maskSizeWatchAD = 0;

  // Starts the offer; the dialog is shown.
  void LastChance();
  void StartTimer();
  // Ends the offer at once.
  void Skip() { OnTimerOver(); }
  void OnTimerOver();
  void OnWithCoinsClick();
  void OnWatchAdsClick();
  void FireLastChanceCompleteEvent() { LastChanceComplete.Invoke(); }
  // True from LastChance() until the offer was taken, expired or skipped.
  [[nodiscard]] bool IsOfferOpen() const { return offerOpen_; }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void OnVideoAdsReady(const std::string& /*placementId*/) override {}
  void OnVideoAdsDidError(const std::string& message) override;
  void OnVideoAdsDidStart(const std::string& /*placementId*/) override {}
  void OnVideoAdsDidFinish(const std::string& placementId, ShowResult result) override;

 private:
  void CountDownAnimation(float time);
  void StopCountdown();
  void SetBarWidth(GameObject* bar, float width);
  void SetClickable(bool value);

  RoutineId countdown_ = 0;
  RoutineId expiry_ = 0;
  bool offerOpen_ = false;
  bool listening_ = false;
};

}  // namespace quarrow
