/*
 * Registers as a listener and initializes the SDK, or does neither where it is unsupported.
 */
#include "economy/VideoAdsController.h"

namespace quarrow {

void VideoAdsController::Awake() {
  VideoAds& sdk = VideoAdsSdk::Current();
  if (!sdk.IsSupported()) {
    return;
  }
  // Registered before Initialize, so no callback is missed.
  sdk.AddListener(this);
  listening_ = true;
  sdk.Initialize(GameId);
}

void VideoAdsController::OnDestroy() {
  if (listening_) {
    VideoAdsSdk::Current().RemoveListener(this);
    listening_ = false;
  }
}

}  // namespace quarrow
