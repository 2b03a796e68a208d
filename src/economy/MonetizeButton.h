#pragma once
// Pays a price with one of three alternative controls: buy (coins), watch ads (one
// completed video toward a video price) or get coins (a video for AdCoinsReward coins when
// the balance is too low); the loading indicator shows while no video is available.
// PurchaseComplete is raised when the price is paid; granting the item is the owner's job.
//
// How an owner uses one:
//   MonetizeButton* pay = BuildMonetizeButton(panel, {300, 72});
//   pay->gameObject()->transform().anchoredPosition = {...};
//   purchased_ = ScopedConnection<>(pay->PurchaseComplete, [this] { Grant(); });
//   pay->SetPrice(itemName, price);  // may raise PurchaseComplete at once
// A panel whose button should receive main-network rewards registers with the ads
// controller (AdsController::SetBoostersPanel / SetThemePanel).
#include <string>

#include "economy/Price.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/VideoAds.h"

namespace quarrow {

class Button;

class MonetizeButton : public Component, public IVideoAdsListener {
 public:
  static constexpr float kRecentRewardedAdSeconds = 120;

  Ref<Button> buy;
  Ref<Button> watchAds;
  Ref<Button> getCoins;
  Ref<GameObject> loading;
  int AdCoinsReward = 25;
  bool isWatchAdsClicked = false;  // a watch-ads video was requested; its reward is pending
  bool isGetCoinsClicked = false;  // a get-coins video was requested; its reward is pending

  // The price is paid. Handlers may destroy the button.
  Event<> PurchaseComplete;

  [[nodiscard]] const std::string& Item() const { return item_; }
  [[nodiscard]] const ::quarrow::Price& Price() const { return price_; }
  // Videos watched toward Item, kept in the player's progress.
  [[nodiscard]] int PurchaseProgress() const;
  void SetPurchaseProgress(int value);

  // Stores both and chooses the control; raises PurchaseComplete during the call when the
  // recorded progress already covers the price.
  void SetPrice(const std::string& item, ::quarrow::Price price);
  // Shows exactly one of buy, watch ads, get coins and loading.
  void UpdateButtons();
  // Pays with coins when the balance still covers the price; otherwise only refreshes
  // the controls.
  void OnBuyClick();
  void OnWatchAdsClick();
  void OnGetCoinsClick();
  void FireMonetizeEvent() { PurchaseComplete.Invoke(); }
  void MakeRecentRewardedAdWatchedFalse();

  // True when the video-ads SDK has the rewarded placement ready, else when the main
  // network's rewarded ad is loaded (which starts a fresh load when it is not).
  [[nodiscard]] static bool IsVideoAvailable();

  // Video-ads listener.
  void OnVideoAdsReady(const std::string& placementId) override;
  void OnVideoAdsDidError(const std::string& message) override;
  void OnVideoAdsDidStart(const std::string& placementId) override;
  void OnVideoAdsDidFinish(const std::string& placementId, ShowResult result) override;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void RequestVideo();
  void MarkRecentRewardedAdWatched();

  std::string item_;
  ::quarrow::Price price_;
  bool listening_ = false;
};

namespace MonetizeButtonNames {
inline constexpr const char* Buy = "BuyButton";
inline constexpr const char* WatchAds = "WatchAdsButton";
inline constexpr const char* GetCoins = "GetCoinsButton";
inline constexpr const char* Loading = "LoadingIndicator";
}  // namespace MonetizeButtonNames

// Builds the authored look of a monetize button under parent: an object "MonetizeButton"
// of size layout units (centred pivot and anchors; the caller places it) holding the
// controls BuyButton (coin icon, "Buy"), WatchAdsButton (video icon, "Watch"),
// GetCoinsButton (video icon, "+25" and a coin) and LoadingIndicator (a spinning ring),
// all filling it, with the component wired to them. Clicks on the controls call the
// handlers; the object's name may be changed afterwards.
MonetizeButton* BuildMonetizeButton(GameObject* parent, Vector2 size);

}  // namespace quarrow
