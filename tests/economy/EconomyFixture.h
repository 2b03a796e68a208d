#pragma once
// A world with both ad SDKs faked, fresh process-wide progress and ads state, an ads
// controller in the scene and helpers to build monetize buttons and read their controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/WorldFixture.h"
#include "economy/AdsConfig.h"
#include "economy/AdsController.h"
#include "economy/MonetizeButton.h"
#include "economy/ShowAds.h"
#include "platform/FakeAds.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::test {

class EconomyFixture : public WorldFixture {
 protected:
  static constexpr const char* kRewarded = "Rewarded_Android";

  void SetUp() override {
    Forget();
    canvas = CreateCanvas();
  }
  void TearDown() override {
    // Scene objects go before the progress they listen to.
    std::vector<GameObject*> roots;
    for (const auto& r : world.ActiveScene().roots()) {
      roots.push_back(r.get());
    }
    for (GameObject* r : roots) {
      DestroyImmediate(r);
    }
    Forget();
  }
  static void Forget() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
    AdsController::ResetProcessState();
    ShowAds::lastAdsTime = 0;
  }

  AdsController* MakeController() {
    auto* c = GameObject::Create("AdsController")->AddComponent<AdsController>();
    c->bannerAdUnitId = "banner-unit";
    c->interstitialAdUnitId = "interstitial-unit";
    c->rewardedAdUnitId = "rewarded-unit";
    Frame();
    return c;
  }

  // A panel content object holding a monetize button.
  MonetizeButton* MakeButton(const char* contentName = "Content") {
    GameObject* content = GameObject::Create(contentName, canvas);
    content->transform().StretchToParent();
    return BuildMonetizeButton(content, {300, 72});
  }

  // The one control shown: "buy", "watch", "coins", "loading"; "" for none, "several"
  // when more than one is.
  static std::string Shown(const MonetizeButton& b) {
    std::vector<std::string> on;
    const auto check = [&on](const GameObject* o, const char* name) {
      if (o != nullptr && o->activeSelf()) {
        on.emplace_back(name);
      }
    };
    check(b.buy ? b.buy->gameObject() : nullptr, "buy");
    check(b.watchAds ? b.watchAds->gameObject() : nullptr, "watch");
    check(b.getCoins ? b.getCoins->gameObject() : nullptr, "coins");
    check(b.loading.Get(), "loading");
    return on.empty() ? "" : (on.size() == 1 ? on[0] : "several");
  }

  static int Coins() { return UserProgress::Current().Coins(); }
  static void SetCoins(int n) { UserProgress::Current().SetCoins(n); }

  FakeAdsScope ads;
  GameObject* canvas = nullptr;
  LogCapture log;
};

}  // namespace quarrow::test
