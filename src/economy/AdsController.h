#pragma once
// The ad placements of the main network, one controller per scene: keeps one
// interstitial and one rewarded ad loaded, shows the banner once the process-wide
// 30-second start delay has passed, and credits main-network rewards to the open panel's
// monetize button and to a pending revive.
//
// Hooks for the owners of rewarded videos (they register; the controller only reads):
//  - A panel that holds a monetize button registers it once, from its Start (the
//    controller exists from the end of the scene's build):
//      AdsController::Instance()->SetBoostersPanel(content, button);  // booster panel
//      AdsController::Instance()->SetThemePanel(content, button);     // theme picker
//      AdsController::Instance()->SetLockedGamePanel(content, button);  // a locked game
//    Its button is the main network's reward recipient exactly while content is active in
//    the hierarchy; the theme panel wins when both are open, the locked game comes last.
//  - The last-chance dialog derives from RevivePending and registers with SetGameOverAds.
//    It sets isWatching when it asks for a revive video, and claims RewardedVideoRequest
//    before asking the video-ads SDK to show one; when the main network pays, the
//    controller clears isWatching and raises LastChanceComplete.
// A main-network video pays one reward: the open panel's get-coins request, else its
// watch-ads request, else the pending revive.
#include <memory>
#include <string>
#include <vector>

#include "platform/AdNetwork.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class MonetizeButton;

// Who asked for the rewarded video that is showing. Every video-ads listener hears every
// finished video; only the latest requester is credited for it, so one video never pays
// twice. A requester claims before it asks the SDK to show and clears once credited.
namespace RewardedVideoRequest {
void Claim(const Object& requester);
[[nodiscard]] bool IsLatest(const Object& requester);
void Clear();
}  // namespace RewardedVideoRequest

// What the ads controller needs of the last-chance dialog.
class RevivePending : public Component {
 public:
  bool isWatching = false;     // a revive video was requested and its result is pending
  Event<> LastChanceComplete;  // the player revived; handlers may destroy the dialog
};

class AdsController : public Component {
 public:
  static constexpr float kBannerStartDelay = 30;  // seconds of game time, once per process
  static constexpr float kRecentRewardedAdSeconds = 120;

  // The controller of the running scene, or null.
  [[nodiscard]] static AdsController* Instance();

  Ref<GameObject> themeContent;
  Ref<MonetizeButton> themeMonetizeButton;
  Ref<GameObject> boostersContent;
  Ref<MonetizeButton> boostersMonetizeButton;
  Ref<RevivePending> gameOverAds;
  Ref<GameObject> gameContent;
  Ref<MonetizeButton> gameMonetizeButton;
  bool recentRewardedAdWatched = false;  // true for 120 s after a rewarded video
  // True from 30 s after the first start of a controller in this process.
  static bool canShowAdsFromCounter;

  std::string bannerAdUnitId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;

  std::unique_ptr<BannerView> bannerView;
  std::unique_ptr<InterstitialAd> interstitialAd;
  std::unique_ptr<RewardedAd> rewardedAd;

  void SetThemePanel(GameObject* content, MonetizeButton* button);
  void SetBoostersPanel(GameObject* content, MonetizeButton* button);
  void SetGameOverAds(RevivePending* dialog);
  void SetLockedGamePanel(GameObject* content, MonetizeButton* button);

  void LoadAndShowBanner(float delay);
  void HideBanner();
  void RequestInterstitial();
  [[nodiscard]] bool IsInterstitialReady();
  void ShowInterstitial(float delay);
  [[nodiscard]] std::unique_ptr<RewardedAd> CreateAndLoadRewardedAd(const std::string& adUnitId);
  // True when the rewarded ad is loaded; otherwise replaces it with a fresh load.
  [[nodiscard]] bool IsRewardedVideoReady();
  void ShowRewardedVideo();
  // The theme panel's button while its content is active, else the boosters panel's
  // while its content is active, else null.
  [[nodiscard]] MonetizeButton* GetActiveMonetizeButton() const;
  void MakeRecentRewardedAdWatchedFalse();
  // Sets recentRewardedAdWatched and clears it 120 s (game time) after the latest call.
  void MarkRecentRewardedAdWatched();

  void HandleInterstitialClosed();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(RewardedAd* sender, const Reward& reward);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Tests: forgets the process-wide start delay.
  static void ResetProcessState();

 private:
  void CRCountingDownForAds();
  void CRLoadAndShowBanner(float delay);
  void CRShowInterstitial(float delay);
  void Retire(std::unique_ptr<InterstitialAd> ad);
  void Retire(std::unique_ptr<RewardedAd> ad);

  static double firstStartTime_;  // game time of the first start in the process; -1: none

  // Replaced ads live on to the next frame: their own callbacks may be what replaced them.
  std::vector<std::unique_ptr<InterstitialAd>> retiredInterstitials_;
  std::vector<std::unique_ptr<RewardedAd>> retiredRewarded_;
  // Each shown rewarded ad pays once, however often its provider reports the reward.
  const RewardedAd* paidAd_ = nullptr;
};

}  // namespace quarrow
