#pragma once
// Scriptable stand-ins of both ad SDKs for tests: nothing happens by itself; the test
// completes or fails loads, pays rewards, closes ads and fires the video-ads callbacks,
// in any order and as often as it likes. Install them with AdNetworks::Use and
// VideoAdsSdk::Use (FakeAdsScope does both and restores the previous providers).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/AdNetwork.h"
#include "platform/VideoAds.h"

namespace quarrow {

class FakeBannerView;
class FakeInterstitialAd;
class FakeRewardedAd;

// The live objects of one fake network; shared with them, so that ads may outlive it.
struct FakeAdObjects {
  std::vector<FakeBannerView*> banners;
  std::vector<FakeInterstitialAd*> interstitials;
  std::vector<FakeRewardedAd*> rewarded;
  int bannerDestroyCalls = 0;
};

class FakeBannerView final : public BannerView {
 public:
  FakeBannerView(std::shared_ptr<FakeAdObjects> objects, std::string unitId);
  ~FakeBannerView() override;
  void LoadAd(const AdRequest& request) override;
  void Hide() override { hidden = true; }
  void Destroy() override {
    destroyed = true;
    ++objects_->bannerDestroyCalls;
  }

  std::string adUnitId;
  int loadCount = 0;
  bool hidden = false;
  bool destroyed = false;

 private:
  std::shared_ptr<FakeAdObjects> objects_;
};

class FakeInterstitialAd final : public InterstitialAd {
 public:
  FakeInterstitialAd(std::shared_ptr<FakeAdObjects> objects, std::string unitId);
  ~FakeInterstitialAd() override;
  [[nodiscard]] bool IsLoaded() const override { return loaded; }
  void LoadAd(const AdRequest& request) override;
  void Show() override;
  void Destroy() override { destroyed = true; }

  // Scripted answers.
  void CompleteLoad() { loaded = true; }
  void Close() { OnAdClosed.Invoke(); }

  std::string adUnitId;
  bool loaded = false;
  int loadCount = 0;
  int showCount = 0;
  bool destroyed = false;

 private:
  std::shared_ptr<FakeAdObjects> objects_;
};

class FakeRewardedAd final : public RewardedAd {
 public:
  FakeRewardedAd(std::shared_ptr<FakeAdObjects> objects, std::string unitId);
  ~FakeRewardedAd() override;
  [[nodiscard]] bool IsLoaded() const override { return loaded; }
  void LoadAd(const AdRequest& request) override;
  // Counts the show; a shown ad is no longer loaded. Nothing fires by itself.
  void Show() override;

  // Scripted answers.
  void CompleteLoad();
  void FailLoad() { loaded = false; }
  void EarnReward(double amount = 1, const std::string& type = "Reward") {
    OnUserEarnedReward.Invoke(this, Reward{amount, type});
  }
  void Close() { OnAdClosed.Invoke(); }

  std::string adUnitId;
  bool loaded = false;
  int loadCount = 0;
  int showCount = 0;

 private:
  std::shared_ptr<FakeAdObjects> objects_;
};

class FakeAdNetwork final : public AdNetwork {
 public:
  void Initialize(std::function<void()> onComplete) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

  // The newest object of each kind that is still alive, else null.
  [[nodiscard]] FakeBannerView* Banner() const {
    return objects_->banners.empty() ? nullptr : objects_->banners.back();
  }
  [[nodiscard]] FakeInterstitialAd* Interstitial() const {
    return objects_->interstitials.empty() ? nullptr : objects_->interstitials.back();
  }
  [[nodiscard]] FakeRewardedAd* Rewarded() const {
    return objects_->rewarded.empty() ? nullptr : objects_->rewarded.back();
  }

  // Destroy() calls on banners, also of banners dropped since.
  [[nodiscard]] int BannerDestroyCalls() const { return objects_->bannerDestroyCalls; }

  int initializeCount = 0;
  int bannersCreated = 0;
  int interstitialsCreated = 0;
  int rewardedCreated = 0;
  AdSize lastBannerSize;
  AdPosition lastBannerPosition = AdPosition::Bottom;

 private:
  std::shared_ptr<FakeAdObjects> objects_ = std::make_shared<FakeAdObjects>();
};

class FakeVideoAds final : public VideoAds {
 public:
  [[nodiscard]] bool IsSupported() const override { return supported; }
  void Initialize(const std::string& gameId) override { initializedGameIds.push_back(gameId); }
  void AddListener(IVideoAdsListener* listener) override { listeners_.Add(listener); }
  void RemoveListener(IVideoAdsListener* listener) override { listeners_.Remove(listener); }
  [[nodiscard]] bool IsReady(const std::string& placementId) const override { return ready.contains(placementId); }
  void Load(const std::string& placementId) override { loads.push_back(placementId); }
  // Records the request; the test fires what follows.
  void Show(const std::string& placementId) override { shows.push_back(placementId); }

  // Scripted callbacks. FireReady also marks the placement ready.
  void SetReady(const std::string& placementId, bool value);
  void FireReady(const std::string& placementId);
  void FireError(const std::string& message);
  void FireStarted(const std::string& placementId);
  void FireFinished(const std::string& placementId, ShowResult result);

  [[nodiscard]] std::size_t ListenerCount() const { return listeners_.Count(); }
  [[nodiscard]] bool HasListener(IVideoAdsListener* l) const { return listeners_.Contains(l); }

  bool supported = true;
  std::set<std::string> ready;
  std::vector<std::string> initializedGameIds;
  std::vector<std::string> loads;
  std::vector<std::string> shows;

 private:
  VideoAdsListenerList listeners_;
};

// Installs a fake of each SDK for its lifetime.
class FakeAdsScope {
 public:
  FakeAdsScope() {
    AdNetworks::Use(&network);
    VideoAdsSdk::Use(&video);
  }
  ~FakeAdsScope() {
    AdNetworks::Use(nullptr);
    VideoAdsSdk::Use(nullptr);
  }
  FakeAdsScope(const FakeAdsScope&) = delete;
  FakeAdsScope& operator=(const FakeAdsScope&) = delete;

  FakeAdNetwork network;
  FakeVideoAds video;
};

}  // namespace quarrow
