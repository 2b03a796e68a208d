#pragma once
// The main ad network SDK: a banner at the bottom of the screen, interstitials and
// rewarded videos, each addressed by an ad unit id. A provider is installed for the
// process (AdNetworks::Use); without one, nothing ever loads.
//
// Callbacks arrive on the main thread, inside a frame. A rewarded ad that is shown fires
// OnUserEarnedReward (only when it was watched to the end) and then OnAdClosed; an ad
// object is shown at most once and is no longer loaded afterwards.
#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"

namespace quarrow {

// An ad request; the game builds it with no options.
struct AdRequest {};

// The banner's size kind: anchored adaptive for portrait orientation, at a width in units
// of the 540 × 960 layout (a negative width means the full screen width).
struct AdSize {
  int width = -1;
  static constexpr AdSize AnchoredAdaptivePortrait(int width) { return AdSize{width}; }
  static constexpr int kFullWidth = -1;
};

enum class AdPosition { Bottom };

struct Reward {
  double amount = 0;
  std::string type;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  BannerView() = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Loads the banner; it shows by itself once loaded.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Hide() = 0;
  // Removes the banner from the screen; the object stays but shows nothing again.
  virtual void Destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  InterstitialAd() = default;
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  [[nodiscard]] virtual bool IsLoaded() const = 0;
  virtual void LoadAd(const AdRequest& request) = 0;
  // Shows a loaded ad; does nothing when it is not loaded.
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  Event<> OnAdClosed;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  RewardedAd() = default;
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  [[nodiscard]] virtual bool IsLoaded() const = 0;
  virtual void LoadAd(const AdRequest& request) = 0;
  // Shows a loaded ad; does nothing when it is not loaded.
  virtual void Show() = 0;

  Event<> OnAdLoaded;
  Event<RewardedAd*, const Reward&> OnUserEarnedReward;  // sender, reward
  Event<> OnAdClosed;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  AdNetwork() = default;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  virtual void Initialize(std::function<void()> onComplete) = 0;
  [[nodiscard]] virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                                 AdPosition position) = 0;
  [[nodiscard]] virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  [[nodiscard]] virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

namespace AdNetworks {
// Installs the provider (not owned; null: the built-in one where nothing ever loads). It
// must outlive every ad object it made.
void Use(AdNetwork* network);
[[nodiscard]] AdNetwork& Current();
}  // namespace AdNetworks

}  // namespace quarrow
