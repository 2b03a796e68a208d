/*
 * Holds the process-wide ad provider and a built-in substitute whose ads never load. Callers go
 * through Current and always get a usable network, so they need no null checks: readiness is false
 * and showing does nothing.
 */
#include "platform/AdNetwork.h"

namespace quarrow {

namespace {

// Nothing ever loads: the state of a game with no ad provider.
class NullBanner final : public BannerView {
 public:
  void LoadAd(const AdRequest& /*request*/) override {}
  void Hide() override {}
  void Destroy() override {}
};

class NullInterstitial final : public InterstitialAd {
 public:
  [[nodiscard]] bool IsLoaded() const override { return false; }
  void LoadAd(const AdRequest& /*request*/) override {}
  void Show() override {}
  void Destroy() override {}
};

class NullRewarded final : public RewardedAd {
 public:
  [[nodiscard]] bool IsLoaded() const override { return false; }
  void LoadAd(const AdRequest& /*request*/) override {}
  void Show() override {}
};

class NullNetwork final : public AdNetwork {
 public:
  // Completes at once, inside the call, so a caller waiting for initialization still proceeds. An
  // empty callback is skipped.
  void Initialize(std::function<void()> onComplete) override {
    if (onComplete) {
      onComplete();
    }
  }
  std::unique_ptr<BannerView> CreateBanner(const std::string& /*id*/, AdSize /*size*/, AdPosition /*pos*/) override {
    return std::make_unique<NullBanner>();
  }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& /*id*/) override {
    return std::make_unique<NullInterstitial>();
  }
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& /*id*/) override {
    return std::make_unique<NullRewarded>();
  }
};

NullNetwork gNullNetwork;
// Not owned. Null selects gNullNetwork.
AdNetwork* gNetwork = nullptr;

}  // namespace

namespace AdNetworks {
// Affects later calls to Current; ad objects already created stay with the provider that made
// them.
void Use(AdNetwork* network) { gNetwork = network; }
AdNetwork& Current() { return gNetwork != nullptr ? *gNetwork : gNullNetwork; }
}  // namespace AdNetworks

}  // namespace quarrow
