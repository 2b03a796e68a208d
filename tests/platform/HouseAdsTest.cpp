// The house ad provider: loads that take a few frames, the banner strip, the full-screen
// video that can be finished or skipped with the callbacks in order, the interstitial
// that can be closed after 3 s, the game frozen below the overlay, and the none and fail
// modes.
#include "platform/HouseAds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/WorldFixture.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace quarrow::test {
namespace {

// The placement ids handed to the provider below; the listener calls are expected to carry the
// same text.
constexpr const char* kRewarded = "Rewarded_Android";
constexpr const char* kInterstitial = "Interstitial_Android";

// Records the video-ads callbacks in order.
struct Recorder final : IVideoAdsListener {
  // Readable lines such as "finish Rewarded_Android skipped", so one vector comparison checks the
  // kind, the arguments and the order of the calls together.
  std::vector<std::string> calls;
  void OnVideoAdsReady(const std::string& p) override { calls.push_back("ready " + p); }
  void OnVideoAdsDidError(const std::string& m) override { calls.push_back("error " + m); }
  void OnVideoAdsDidStart(const std::string& p) override { calls.push_back("start " + p); }
  void OnVideoAdsDidFinish(const std::string& p, ShowResult r) override {
    calls.push_back("finish " + p +
                    (r == ShowResult::Finished  ? " finished"
                     : r == ShowResult::Skipped ? " skipped"
                                                : " failed"));
  }
};

// Puts a HouseAds provider on top of the world from WorldFixture. Tests move time themselves with
// Frame, Step or world.Tick, then look at the callbacks received and at the overlay objects found
// by name. The None and Fail fixtures reuse all of it and change only the mode.
class HouseAdsTest : public WorldFixture {
 protected:
  explicit HouseAdsTest(HouseAds::Mode mode = HouseAds::Mode::House)
      : ads(mode, HouseAds::Placements{{kRewarded}, {kInterstitial}}) {
    // Fixed texts let the banner test compare the headline it finds on the strip.
    ads.SetCreativeSource([] { return HouseCreative{"New theme: Dusk", "Yours for 200 coins", {}}; });
  }

  // Gives back an ad that has had its load frames, so calls already starts with "loaded". The
  // handlers keep a reference to calls, which must therefore stay alive for as long as the ad can
  // report.
  std::unique_ptr<RewardedAd> LoadedRewarded(std::vector<std::string>& calls) {
    auto ad = ads.CreateRewardedAd("unit");
    ad->OnAdLoaded.Add([&calls] { calls.emplace_back("loaded"); });
    ad->OnUserEarnedReward.Add([&calls](RewardedAd*, const Reward& r) { calls.push_back("reward " + r.type); });
    ad->OnAdClosed.Add([&calls] { calls.emplace_back("closed"); });
    ad->LoadAd({});
    Step(HouseAds::kLoadFrames * kFrame);
    return ad;
  }

  // Active or not.
  GameObject* Named(const std::string& name) {
    GameObject* found = nullptr;
    // The walk has no early stop, so the null check in the callback is what keeps the first match
    // when names repeat. Passing true includes inactive objects, which the tests need to look at
    // hidden strips and controls.
    world.ForEachObject(
        [&](GameObject& o) {
          if (found == nullptr && o.name == name) {
            found = &o;
          }
        },
        true);
    return found;
  }
  void ClickSkip() {
    GameObject* skip = Named(HouseAdsNames::Skip);
    // ASSERT_NE leaves only this helper, not the calling test; a missing control then shows up as
    // this failure plus the caller's own unmet expectations.
    ASSERT_NE(skip, nullptr);
    Vector3 c[4];
    skip->transform().GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, so their average is the middle of the control.
    ClickAt({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }

  HouseAds ads;
};

TEST_F(HouseAdsTest, LoadsCompleteAFewFramesLater) {
  std::vector<std::string> calls;
  auto ad = ads.CreateRewardedAd("unit");
  ad->OnAdLoaded.Add([&calls] { calls.emplace_back("loaded"); });
  ad->LoadAd({});
  // Runs one frame less than kLoadFrames, so that the single Frame after the first check is the
  // one that must complete the load.
  for (int i = 1; i < HouseAds::kLoadFrames; ++i) {
    Frame();
  }
  EXPECT_FALSE(ad->IsLoaded());
  Frame();
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(calls, std::vector<std::string>{"loaded"});
}

// Follows one rewarded video from Show to its natural end. The reward must come before the close,
// and the time scale and the key block must both be undone afterwards.
TEST_F(HouseAdsTest, AWatchedVideoPaysThenClosesAndTheGameBelowStaysStill) {
  std::vector<std::string> calls;
  auto ad = LoadedRewarded(calls);
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
  GameObject* overlay = Named(HouseAdsNames::Video);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(ads.IsShowing());
  // The video still has to run out with the time scale at 0, so its countdown cannot rest on
  // scaled time.
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(world.KeysBlocked());

  // Input meant for the game lands on the overlay.
  GameObject* canvas = CreateCanvas();
  // This button fills its canvas, so the same click point reaches it once the overlay is gone.
  // That makes the first click's count of 0 proof that the overlay took it.
  GameObject* below = GameObject::Create("Below", canvas);
  below->transform().StretchToParent();
  below->AddComponent<Image>();
  int clicks = 0;
  below->AddComponent<Button>()->onClick.Add([&clicks] { ++clicks; });
  ClickAt({270, 480});
  EXPECT_EQ(clicks, 0);

  // Stops 0.2 s short of the end, where nothing may have been reported yet; the next 0.3 s passes
  // the end by 0.1 s.
  Step(HouseAds::kVideoSeconds - 0.2F);
  EXPECT_EQ(calls, std::vector<std::string>{"loaded"});
  Step(0.3F);
  EXPECT_FALSE(ads.IsShowing());
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "reward Reward", "closed"}));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(world.KeysBlocked());
  ClickAt({270, 480});
  EXPECT_EQ(clicks, 1);
}

// Shows the ad from its first frame's update, as a click handler would.
class ShowInFrame : public Component {
 public:
  RewardedAd* ad = nullptr;
  void Update() override {
    if (ad != nullptr) {
      ad->Show();
      ad = nullptr;
    }
  }
};

TEST_F(HouseAdsTest, TheFrameAVideoStartsInDoesNotCount) {
  std::vector<std::string> calls;
  auto ad = LoadedRewarded(calls);
  // A window frame after a long idle spell carries all of it as its time.
  GameObject::Create("Caller")->AddComponent<ShowInFrame>()->ad = ad.get();
  // Show is called from Update inside this single 30 s frame. If that time were charged to the
  // video, it would be 30 s ahead and could not last through the Step that follows.
  world.Tick(30);
  EXPECT_TRUE(ads.IsShowing());
  Step(HouseAds::kVideoSeconds - 0.2F);
  EXPECT_TRUE(ads.IsShowing());
  Step(0.3F);
  EXPECT_FALSE(ads.IsShowing());
}

TEST_F(HouseAdsTest, SkippingClosesWithoutReward) {
  std::vector<std::string> calls;
  auto ad = LoadedRewarded(calls);
  // A value other than 1 tells restoring the earlier scale apart from simply setting it to 1.
  Time::SetTimeScale(0.5F);
  ad->Show();
  Step(1);
  ClickSkip();
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "closed"}));
  EXPECT_EQ(Time::timeScale(), 0.5F) << "the time scale from before the video comes back";
  // The scale is reached through static calls, so it is put back here rather than left at 0.5.
  Time::SetTimeScale(1);
}

TEST_F(HouseAdsTest, AHandlerMayDropTheAdWhileItReports) {
  // Declared empty first so the handler can capture the variable itself and destroy the ad from
  // inside its own callback.
  std::unique_ptr<RewardedAd> ad;
  std::vector<std::string> calls;
  ad = LoadedRewarded(calls);
  ad->OnUserEarnedReward.Add([&ad](RewardedAd*, const Reward&) { ad.reset(); });
  ad->Show();
  Step(HouseAds::kVideoSeconds + 0.1F);
  EXPECT_EQ(ad, nullptr);
  // "closed" is missing because the ad and its handlers were gone by then. The provider has to
  // finish ending the video without using the ad again after the reward callback.
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "reward Reward"}));
}

TEST_F(HouseAdsTest, TheInterstitialCanBeClosedAfterThreeSeconds) {
  auto ad = ads.CreateInterstitial("unit");
  int closed = 0;
  ad->OnAdClosed.Add([&closed] { ++closed; });
  ad->LoadAd({});
  Step(HouseAds::kLoadFrames * kFrame);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  Step(1);
  EXPECT_FALSE(Named(HouseAdsNames::Skip)->activeSelf()) << "no close control before 3 s";
  // Together with the 1 s already run this lands one second past the close time, so the control is
  // there to click.
  Step(HouseAds::kInterstitialCloseSeconds);
  ClickSkip();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads.IsShowing());
}

TEST_F(HouseAdsTest, TheBannerShowsAtTheBottomOnceLoaded) {
  auto banner = ads.CreateBanner("unit", AdSize::AnchoredAdaptivePortrait(AdSize::kFullWidth), AdPosition::Bottom);
  banner->LoadAd({});
  GameObject* strip = Named(HouseAdsNames::Banner);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->activeSelf()) << "not shown while it loads";
  Step(HouseAds::kLoadFrames * kFrame);
  EXPECT_TRUE(strip->activeSelf());
  Vector3 c[4];
  strip->transform().GetWorldCorners(c);
  EXPECT_FLOAT_EQ(c[0].x, 0);
  EXPECT_FLOAT_EQ(c[0].y, 0);
  // The corners run from (0, 0) to (540, kBannerHeight), which pins the strip to the bottom left
  // and makes kFullWidth come out as 540.
  EXPECT_FLOAT_EQ(c[2].x, 540);
  EXPECT_FLOAT_EQ(c[2].y, HouseAds::kBannerHeight);
  EXPECT_EQ(strip->FindChild("Headline")->GetComponent<Text>()->text, "New theme: Dusk");
  banner->Hide();
  EXPECT_FALSE(strip->activeSelf());
  // Hide does not last: a new load brings the strip back once it completes, without a separate
  // call to show it.
  banner->LoadAd({});
  Step(HouseAds::kLoadFrames * kFrame);
  EXPECT_TRUE(strip->activeSelf());
  banner.reset();
  EXPECT_FALSE(strip->activeSelf()) << "a banner dropped by the game leaves the screen";
}

class Host : public Component {};

// A load requested after the frame's updates must still be noticed. SecondsUntilNextWork has to
// answer 0 before every load frame, or a loop that sleeps until the next work would leave the
// banner waiting.
TEST_F(HouseAdsTest, ALoadAskedForLateInAFrameKeepsFramesComingUntilItCompletes) {
  std::vector<std::string> calls;
  auto earlier = LoadedRewarded(calls);  // the provider is up and idle
  auto banner = ads.CreateBanner("unit", AdSize::AnchoredAdaptivePortrait(AdSize::kFullWidth), AdPosition::Bottom);
  bool asked = false;
  // A timed call runs after the frame's updates, as the banner's start delay does.
  GameObject::Create("Host")->AddComponent<Host>()->StartDelay(1, [&] {
    banner->LoadAd({});
    asked = true;
  });
  // The limit of 200 frames ends the loop if the delayed call never comes, and the assertion after
  // it reports that.
  for (int i = 0; i < 200 && !asked; ++i) {
    Frame();
  }
  ASSERT_TRUE(asked);
  for (int i = 0; i < HouseAds::kLoadFrames; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(world.SecondsUntilNextWork(), std::optional<double>(0.0)) << "a window would sleep on the load";
    Frame();
  }
  EXPECT_TRUE(Named(HouseAdsNames::Banner)->activeSelf());
  // One more frame passes before the idle check, since the frame that completed the load may still
  // leave work behind.
  Frame();
  EXPECT_NE(world.SecondsUntilNextWork(), std::optional<double>(0.0)) << "idle again once loaded";
}

TEST_F(HouseAdsTest, VideoAdsPlacementsReportInTheOrderOfARealSdk) {
  Recorder r;
  ads.AddListener(&r);
  ads.Initialize("game");
  Step(HouseAds::kLoadFrames * kFrame);
  EXPECT_TRUE(ads.IsReady(kRewarded));
  EXPECT_TRUE(ads.IsReady(kInterstitial));
  // Drops what the first load reported, so the list compared below starts with the first Show.
  r.calls.clear();

  ads.Show(kRewarded);
  EXPECT_FALSE(ads.IsReady(kRewarded));
  Step(HouseAds::kVideoSeconds + 0.1F);
  ads.Show(kInterstitial);
  Step(HouseAds::kInterstitialCloseSeconds + 0.1F);
  ClickSkip();
  // Each placement reports "ready" between "start" and "finish": showing it uses up the loaded ad,
  // and the next one loads while the current one is on screen. The rewarded video runs out and is
  // finished; the interstitial is closed by a click and is skipped.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start Rewarded_Android", "ready Rewarded_Android",
                                               "finish Rewarded_Android finished", "start Interstitial_Android",
                                               "ready Interstitial_Android", "finish Interstitial_Android skipped"}));
  r.calls.clear();
  ads.Show("Unknown");
  // Both calls arrive within Show itself, as no frame runs in between. A caller waiting for a
  // finish gets one even for an id that was not configured.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"error Placement Unknown is not ready", "finish Unknown failed"}));
  // The recorder is a local and dies before the fixture's provider, so it has to be taken off the
  // list first.
  ads.RemoveListener(&r);
}

class HouseAdsNoneTest : public HouseAdsTest {
 protected:
  HouseAdsNoneTest() : HouseAdsTest(HouseAds::Mode::None) {}
};

TEST_F(HouseAdsNoneTest, NothingEverLoads) {
  Recorder r;
  ads.AddListener(&r);
  ads.Initialize("game");
  auto ad = ads.CreateRewardedAd("unit");
  ad->LoadAd({});
  // Ten seconds is far beyond the few frames a load takes in House mode, so silence here means no
  // load and no error either.
  Step(10);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_FALSE(ads.IsReady(kRewarded));
  EXPECT_TRUE(r.calls.empty());
  ads.RemoveListener(&r);
}

class HouseAdsFailTest : public HouseAdsTest {
 protected:
  HouseAdsFailTest() : HouseAdsTest(HouseAds::Mode::Fail) {}
};

TEST_F(HouseAdsFailTest, EveryLoadFailsWithAnError) {
  LogCapture log;
  Recorder r;
  ads.AddListener(&r);
  ads.Initialize("game");
  auto ad = ads.CreateRewardedAd("unit");
  ad->LoadAd({});
  Step(1);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_FALSE(ads.IsReady(kRewarded));
  EXPECT_EQ(log.Count(LogLevel::Error), 3) << "two placements and the rewarded ad";
  EXPECT_TRUE(log.Contains("House ads: the rewarded ad failed to load"));
  // The listener hears about the two placements; the separately created rewarded ad adds a log
  // line but no listener call.
  EXPECT_EQ(r.calls.size(), 2U);
  ads.RemoveListener(&r);
}

}  // namespace
}  // namespace quarrow::test
