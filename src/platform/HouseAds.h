#pragma once
// The house provider of both ad SDKs: a real, offline ad service that the game draws
// itself, above everything else, from objects kept across scene loads.
//   Banner: a strip of kBannerHeight layout units along the bottom of the screen, at full
//   width, showing a creative of the game (HouseCreative) once loaded.
//   Rewarded video: a full-screen overlay for kVideoSeconds of unscaled time with a
//   progress bar, the seconds left and a Skip control. Reaching the end is watched to the
//   end; Skip is skipped. The overlay closes first, then the callbacks fire: the main
//   network's earned reward (only when watched to the end) and closed; the video-ads SDK's
//   finished with Finished or Skipped (started fires when the overlay opens).
//   Interstitial: the same overlay without a reward, closable after kInterstitialCloseSeconds.
//   While the overlay shows, it takes every pointer event, key presses are dropped and the
//   time scale is 0, so the game below does not move; closing restores the time scale.
//   Loads complete kLoadFrames frames after they are asked for.
// Modes: House serves every load; None never completes a load; Fail fails every load
// and logs an error (the video-ads listeners also get the message).
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/AdNetwork.h"
#include "platform/Math.h"
#include "platform/VideoAds.h"

namespace quarrow {

// What a house ad advertises.
struct HouseCreative {
  std::string headline;  // e.g. the name of a theme the player has not got
  std::string detail;    // one line under it
  Color accent = Color::Hex(0x4E7CF6);
};

namespace HouseAdsNames {
inline constexpr const char* Banner = "AdBanner";
inline constexpr const char* Video = "RewardedVideo";  // the overlay, also for interstitials
inline constexpr const char* Skip = "SkipVideoButton";
inline constexpr const char* SecondsLeft = "VideoSecondsLeft";
inline constexpr const char* Progress = "VideoProgress";
}  // namespace HouseAdsNames

class HouseAds final : public AdNetwork, public VideoAds {
 public:
  enum class Mode { House, None, Fail };

  static constexpr float kBannerHeight = 60;  // units of the 540 × 960 layout
  static constexpr float kVideoSeconds = 5;
  static constexpr float kInterstitialCloseSeconds = 3;
  static constexpr int kLoadFrames = 5;
  static constexpr int kSortingOrder = 1000;  // above every layer of the game

  // The video-ads placements the SDK fetches when it is initialised. Interstitial ones
  // show as interstitials; every other placement is a rewarded video.
  struct Placements {
    std::set<std::string> rewarded;
    std::set<std::string> interstitial;
  };

  explicit HouseAds(Mode mode = Mode::House, Placements placements = {});
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  // Asked each time an ad is filled; without a source the ads advertise the game itself.
  void SetCreativeSource(std::function<HouseCreative()> source);
  [[nodiscard]] Mode mode() const;
  // True while the full-screen overlay shows.
  [[nodiscard]] bool IsShowing() const;

  // AdNetwork
  void Initialize(std::function<void()> onComplete) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

  // VideoAds
  [[nodiscard]] bool IsSupported() const override { return true; }
  void Initialize(const std::string& gameId) override;
  void AddListener(IVideoAdsListener* listener) override;
  void RemoveListener(IVideoAdsListener* listener) override;
  [[nodiscard]] bool IsReady(const std::string& placementId) const override;
  void Load(const std::string& placementId) override;
  void Show(const std::string& placementId) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quarrow
