#pragma once
// The video-ads SDK: named placements (a rewarded one and an interstitial one) shown on
// request, and listeners told when a placement is ready, an error happened, a video
// started and a video finished with a result. A provider is installed for the process
// (VideoAdsSdk::Use); without one, the SDK is not supported and nothing loads.
#include <algorithm>
#include <string>
#include <vector>

namespace quarrow {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class IVideoAdsListener {
 public:
  virtual ~IVideoAdsListener() = default;
  virtual void OnVideoAdsReady(const std::string& placementId) = 0;
  virtual void OnVideoAdsDidError(const std::string& message) = 0;
  virtual void OnVideoAdsDidStart(const std::string& placementId) = 0;
  virtual void OnVideoAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class VideoAds {
 public:
  virtual ~VideoAds() = default;
  VideoAds() = default;
  VideoAds(const VideoAds&) = delete;
  VideoAds& operator=(const VideoAds&) = delete;

  [[nodiscard]] virtual bool IsSupported() const = 0;
  virtual void Initialize(const std::string& gameId) = 0;
  // Listeners are not owned; a listener removes itself before it dies. Adding one twice
  // registers it once.
  virtual void AddListener(IVideoAdsListener* listener) = 0;
  virtual void RemoveListener(IVideoAdsListener* listener) = 0;
  [[nodiscard]] virtual bool IsReady(const std::string& placementId) const = 0;
  virtual void Load(const std::string& placementId) = 0;
  // A placement that is not ready reports an error and finishes as Failed.
  virtual void Show(const std::string& placementId) = 0;
};

// The listeners of a provider. Notify calls each listener registered when it starts and
// still registered when its turn comes, so listeners may add or remove listeners (also
// themselves) from a callback.
class VideoAdsListenerList {
 public:
  void Add(IVideoAdsListener* listener) {
    if (listener != nullptr && !Contains(listener)) {
      listeners_.push_back(listener);
    }
  }
  void Remove(IVideoAdsListener* listener) { std::erase(listeners_, listener); }
  [[nodiscard]] bool Contains(IVideoAdsListener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
  }
  [[nodiscard]] std::size_t Count() const { return listeners_.size(); }
  template <class F>
  void Notify(F&& call) const {
    const std::vector<IVideoAdsListener*> snapshot = listeners_;
    for (IVideoAdsListener* l : snapshot) {
      if (Contains(l)) {
        call(*l);
      }
    }
  }

 private:
  std::vector<IVideoAdsListener*> listeners_;
};

namespace VideoAdsSdk {
// Installs the provider (not owned; null: the built-in unsupported one).
void Use(VideoAds* sdk);
[[nodiscard]] VideoAds& Current();
}  // namespace VideoAdsSdk

}  // namespace quarrow
