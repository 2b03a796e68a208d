#pragma once
// Paces interstitial occasions: at most one per interval seconds of unscaled time, none
// within 120 s of a rewarded video, and only when either network has an interstitial
// ready. Show() records an occasion and displays nothing.
#include "platform/Component.h"

namespace quarrow {

class ShowAds : public Component {
 public:
  float interval = 300;
  // Unscaled seconds since start of the last occasion; process-wide.
  static float lastAdsTime;

  [[nodiscard]] bool CanShowInterstitialAd() const;
  void Show();
};

}  // namespace quarrow
