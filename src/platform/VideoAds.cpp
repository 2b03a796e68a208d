/*
 * Holds one process-wide provider pointer and answers with an inert built-in object while that
 * pointer is null.
 */
#include "platform/VideoAds.h"

namespace quarrow {

namespace {

class UnsupportedVideoAds final : public VideoAds {
 public:
  [[nodiscard]] bool IsSupported() const override { return false; }
  void Initialize(const std::string& /*gameId*/) override {}
  // Nothing is stored, since this provider makes no callbacks.
  void AddListener(IVideoAdsListener* /*listener*/) override {}
  void RemoveListener(IVideoAdsListener* /*listener*/) override {}
  [[nodiscard]] bool IsReady(const std::string& /*placementId*/) const override { return false; }
  void Load(const std::string& /*placementId*/) override {}
  void Show(const std::string& /*placementId*/) override {}
};

UnsupportedVideoAds gUnsupported;
VideoAds* gSdk = nullptr;

}  // namespace

namespace VideoAdsSdk {
void Use(VideoAds* sdk) { gSdk = sdk; }
// Chosen anew on each call: a reference kept across Use still names the earlier provider, and
// listeners added there are not carried over.
VideoAds& Current() { return gSdk != nullptr ? *gSdk : gUnsupported; }
}  // namespace VideoAdsSdk

}  // namespace quarrow
