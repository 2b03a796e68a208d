#pragma once
// Starts the video-ads SDK on devices that support it.
#include <string>

#include "platform/Component.h"
#include "platform/VideoAds.h"

namespace quarrow {

class VideoAdsController : public Component, public IVideoAdsListener {
 public:
  std::string GameId;  // the video-ads account's game id (configuration value)

  void Awake() override;
  void OnDestroy() override;

  void OnVideoAdsReady(const std::string& /*placementId*/) override {}
  void OnVideoAdsDidError(const std::string& /*message*/) override {}
  void OnVideoAdsDidStart(const std::string& /*placementId*/) override {}
  void OnVideoAdsDidFinish(const std::string& /*placementId*/, ShowResult /*result*/) override {}

 private:
  bool listening_ = false;
};

}  // namespace quarrow
