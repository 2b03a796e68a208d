// Main-network placements: the banner's start delay, the ads kept loaded, rewards
// credited to the open panel or the pending revive, and interstitial pacing.
#include "economy/AdsController.h"

#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/ShowAds.h"
#include "economy/VideoAdsController.h"
#include "platform/Time.h"

namespace quarrow::test {
namespace {

// Covers loading, the banner and the single instance; rewards and pacing have their own fixtures
// below.
class AdsControllerTest : public EconomyFixture {};

// Follows the counters of created ads to show that asking whether an ad is ready is not a pure
// query: when nothing is loaded, it throws the ad away and requests another.
TEST_F(AdsControllerTest, StartsTheNetworkAndKeepsOneOfEachAdLoading) {
  AdsController* c = MakeController();
  EXPECT_EQ(AdsController::Instance(), c);
  EXPECT_EQ(ads.network.initializeCount, 1);
  ASSERT_NE(ads.network.Interstitial(), nullptr);
  EXPECT_EQ(ads.network.Interstitial()->adUnitId, "interstitial-unit");
  EXPECT_EQ(ads.network.Interstitial()->loadCount, 1);
  ASSERT_NE(ads.network.Rewarded(), nullptr);
  EXPECT_EQ(ads.network.Rewarded()->adUnitId, "rewarded-unit");
  EXPECT_EQ(ads.network.Rewarded()->loadCount, 1);

  EXPECT_FALSE(c->IsRewardedVideoReady());
  // The first ad came from the start and the second from the question just asked. The ad is
  // fetched again below because the earlier one has been replaced.
  EXPECT_EQ(ads.network.rewardedCreated, 2) << "asking while not loaded replaces the ad with a new load";
  EXPECT_EQ(ads.network.Rewarded()->loadCount, 1);
  ads.network.Rewarded()->CompleteLoad();
  EXPECT_TRUE(c->IsRewardedVideoReady());
  // Still 2: once the ad is loaded, asking leaves it in place.
  EXPECT_EQ(ads.network.rewardedCreated, 2);

  EXPECT_FALSE(c->IsInterstitialReady());
  EXPECT_EQ(ads.network.interstitialsCreated, 2);
  EXPECT_TRUE(ads.network.Interstitial() != nullptr && ads.network.Interstitial()->loadCount == 1);

  GameObject::Create("Second")->AddComponent<AdsController>();
  EXPECT_EQ(AdsController::Instance(), c) << "the first controller keeps the instance";
  DestroyImmediate(c->gameObject());
  // The second controller still exists but does not move up when the first one goes.
  EXPECT_EQ(AdsController::Instance(), nullptr);
}

TEST_F(AdsControllerTest, AnInterstitialShownAfterADelayOrReRequested) {
  AdsController* c = MakeController();
  ads.network.Interstitial()->CompleteLoad();
  c->ShowInterstitial(2);
  // The steps of 1.9 s and 0.2 s fall on either side of the 2 s delay.
  Step(1.9F);
  EXPECT_EQ(ads.network.Interstitial()->showCount, 0);
  Step(0.2F);
  EXPECT_EQ(ads.network.Interstitial()->showCount, 1);
  ads.network.Interstitial()->Close();
  EXPECT_EQ(ads.network.interstitialsCreated, 2) << "a closed interstitial is replaced";
  // The replacement made on closing has not loaded yet, so this call shows nothing and creates the
  // third ad, without waiting for a frame.
  c->ShowInterstitial(0);
  EXPECT_EQ(ads.network.interstitialsCreated, 3) << "one that is not loaded is requested again";
}

// The wait belongs to the process and not to the controller: the flag checked here is static and
// survives the controller that set it.
TEST_F(AdsControllerTest, TheBannerWaitsThirtySecondsOncePerProcess) {
  AdsController* c = MakeController();
  Step(29.9F);
  EXPECT_EQ(ads.network.bannersCreated, 0);
  EXPECT_FALSE(AdsController::canShowAdsFromCounter);
  Step(0.2F);
  ASSERT_EQ(ads.network.bannersCreated, 1);
  EXPECT_TRUE(AdsController::canShowAdsFromCounter);
  EXPECT_EQ(ads.network.Banner()->adUnitId, "banner-unit");
  EXPECT_EQ(ads.network.Banner()->loadCount, 1);
  EXPECT_EQ(ads.network.lastBannerSize.width, AdSize::kFullWidth);
  EXPECT_EQ(ads.network.lastBannerPosition, AdPosition::Bottom);

  // The scene reloads: the next controller asks at once.
  DestroyImmediate(c->gameObject());
  MakeController();
  // No frame has run since the new controller was made, so the second banner does not wait at all.
  EXPECT_EQ(ads.network.bannersCreated, 2);
}

TEST_F(AdsControllerTest, ASceneReloadedDuringTheDelayWaitsOnlyForTheRest) {
  AdsController* c = MakeController();
  Step(20);
  DestroyImmediate(c->gameObject());
  MakeController();
  // 20 s under the first controller and 9.9 s under the second make 29.9 s, just short of the
  // limit; the next step reaches 30.1 s.
  Step(9.9F);
  EXPECT_EQ(ads.network.bannersCreated, 0);
  Step(0.2F);
  EXPECT_EQ(ads.network.bannersCreated, 1) << "30 s after the first start";
}

TEST_F(AdsControllerTest, LoadingAgainReplacesTheBanner) {
  AdsController* c = MakeController();
  Step(30.1F);
  ASSERT_EQ(ads.network.BannerDestroyCalls(), 0);
  // A delay of 0 acts within the call, so the counts can be checked without a step.
  c->LoadAndShowBanner(0);
  EXPECT_EQ(ads.network.BannerDestroyCalls(), 1) << "the old banner is destroyed before it is dropped";
  EXPECT_EQ(ads.network.bannersCreated, 2);
  c->HideBanner();
  EXPECT_TRUE(ads.network.Banner()->hidden);
}

// Sets up the three places a rewarded video can pay into: the theme panel's button, the boosters
// panel's button and the pending revive. Both panels start open, and the tests close panels and
// set the click or watching flags to choose who is waiting.
class RewardTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    controller = MakeController();
    theme = MakeButton("ThemeContent");
    boosters = MakeButton("BoostersContent");
    // The panel is the button's parent object, so Open can show or hide it through the button
    // alone.
    controller->SetThemePanel(theme->gameObject()->parent(), theme);
    controller->SetBoostersPanel(boosters->gameObject()->parent(), boosters);
    auto* dialog = GameObject::Create("GameOver", canvas)->AddComponent<RevivePending>();
    dialog->LastChanceComplete.Add([this] { ++revived; });
    controller->SetGameOverAds(dialog);
    revive = dialog;
    SetCoins(0);
    // Two ads are needed, so one paid video leaves a progress of 1, short of the purchase.
    theme->SetPrice("Theme", {PriceType::Ads, 2});
    boosters->SetPrice("Pack", {PriceType::Coins, 100});
  }

  static void Open(MonetizeButton* b, bool open) { b->gameObject()->parent()->SetActive(open); }

  // The loaded main-network ad pays and closes.
  FakeRewardedAd* PayAndClose() {
    // Held in a variable so that every step reaches the same ad, even if closing puts another in
    // its place.
    FakeRewardedAd* ad = ads.network.Rewarded();
    ad->CompleteLoad();
    ad->Show();
    ad->EarnReward(10, "coins");
    ad->Close();
    return ad;
  }

  AdsController* controller = nullptr;
  MonetizeButton* theme = nullptr;
  MonetizeButton* boosters = nullptr;
  RevivePending* revive = nullptr;
  int revived = 0;
};

// Both buttons are waiting, and one video must pay only the theme: its progress goes up by one
// while the boosters' request stays open for a later video.
TEST_F(RewardTest, TheThemePanelsButtonIsPaidWhenBothAreOpen) {
  theme->isWatchAdsClicked = true;
  boosters->isGetCoinsClicked = true;
  PayAndClose();
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Theme"), 1);
  EXPECT_FALSE(theme->isWatchAdsClicked);
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(boosters->isGetCoinsClicked);
  // The 10 coins are what the ad reports. They appear in the log but are not credited, as the
  // balance above is still 0.
  EXPECT_TRUE(log.Contains("HandleRewardedAdRewarded event received for 10 coins"));
}

TEST_F(RewardTest, TheBoostersPanelsButtonIsPaidWhenItAloneIsOpen) {
  Open(theme, false);
  boosters->isGetCoinsClicked = true;
  PayAndClose();
  // The button pays 25 coins, not the 10 that the ad reported.
  EXPECT_EQ(Coins(), 25);
  EXPECT_FALSE(boosters->isGetCoinsClicked);
}

TEST_F(RewardTest, WithNoPanelOpenAndNoRevivePendingNothingIsPaid) {
  Open(theme, false);
  Open(boosters, false);
  // Both flags are set although the panels are closed, which shows that a click counts only while
  // its panel is open.
  theme->isWatchAdsClicked = true;
  boosters->isGetCoinsClicked = true;
  PayAndClose();
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Theme"), 0);
  EXPECT_EQ(revived, 0);
  EXPECT_TRUE(log.Contains("Exception at getcoinbuttonclicked"));
  EXPECT_TRUE(log.Contains("Exception at watchadbuttonclicked"));
  EXPECT_TRUE(controller->recentRewardedAdWatched) << "closing a rewarded ad always blocks interstitials";
}

// The first report completes the revive and clears isWatching, so the repeated one finds nothing
// waiting and revived stays at 1.
TEST_F(RewardTest, APendingReviveIsCompletedOnce) {
  Open(theme, false);
  Open(boosters, false);
  revive->isWatching = true;
  FakeRewardedAd* ad = ads.network.Rewarded();
  ad->CompleteLoad();
  ad->Show();
  ad->EarnReward();
  ad->EarnReward();  // reported twice by the provider
  ad->Close();
  EXPECT_EQ(revived, 1);
  EXPECT_FALSE(revive->isWatching);
}

TEST_F(RewardTest, AMissingDialogIsWarnedAboutAndSkipped) {
  Open(theme, false);
  Open(boosters, false);
  // With both panels closed the reward goes on to the dialog, which is null here; the result has
  // to be a log entry and not a crash.
  controller->gameOverAds = nullptr;
  PayAndClose();
  EXPECT_TRUE(log.Contains("Exception at lastchancebuttonclicked"));
}

// Two receivers are waiting for one video. The first report pays the button and clears its flag,
// so without a limit per video the second would go on to the revive.
TEST_F(RewardTest, OneVideoPaysOneRewardWhateverTheCallbackOrder) {
  Open(theme, false);
  boosters->isGetCoinsClicked = true;
  revive->isWatching = true;
  FakeRewardedAd* ad = ads.network.Rewarded();
  ad->CompleteLoad();
  ad->Show();
  ad->Close();  // closed before the reward arrives
  ad->EarnReward();
  ad->EarnReward();
  // 25 and not 50: closing early does not lose the reward, and the second report adds nothing.
  EXPECT_EQ(Coins(), 25);
  EXPECT_EQ(revived, 0) << "the coins were this video's reward";
  EXPECT_TRUE(revive->isWatching);
}

TEST_F(RewardTest, LoadedAdsRefreshTheOpenPanelsButton) {
  ads.network.Rewarded()->CompleteLoad();
  EXPECT_TRUE(log.Contains("HandleRewardedAdLoaded event received"));
  Open(theme, false);
  Open(boosters, false);
  EXPECT_TRUE(controller->IsRewardedVideoReady()) << "a loaded ad is kept";
  FakeRewardedAd* ad = ads.network.Rewarded();
  // Marks the ad as not loaded, so that the next question replaces it and a fresh load can finish
  // while both panels are closed.
  ad->loaded = false;
  ASSERT_FALSE(controller->IsRewardedVideoReady());
  ads.network.Rewarded()->CompleteLoad();
  EXPECT_TRUE(log.Contains("Rewarded ad loaded but NO active monetization buttons to update"));
}

// An ad that never loaded or showed still counts as a rewarded video when it closes: a new one is
// requested and interstitials are blocked.
TEST_F(RewardTest, ClosingAnUnloadedAdLoadsAFreshOne) {
  const int before = ads.network.rewardedCreated;
  FakeRewardedAd* ad = ads.network.Rewarded();
  ad->Close();
  EXPECT_EQ(ads.network.rewardedCreated, before + 1);
  EXPECT_TRUE(controller->recentRewardedAdWatched);
  // The block lasts 120 s, so 121 s is just past it.
  Step(121);
  EXPECT_FALSE(controller->recentRewardedAdWatched);
}

// An occasion needs three things at once: 300 s since the start or the last occasion, no recent
// rewarded video, and a loaded interstitial. Each test meets the other conditions so that only the
// one it is about decides.
class ShowAdsTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    controller = MakeController();
    pacing = GameObject::Create("ShowAds")->AddComponent<ShowAds>();
  }
  void LoadInterstitial() { ads.network.Interstitial()->CompleteLoad(); }

  AdsController* controller = nullptr;
  ShowAds* pacing = nullptr;
};

TEST_F(ShowAdsTest, NoOccasionInTheFirst300Seconds) {
  LoadInterstitial();
  Step(299.9F);
  EXPECT_FALSE(pacing->CanShowInterstitialAd());
  Step(0.2F);
  EXPECT_TRUE(pacing->CanShowInterstitialAd());
}

TEST_F(ShowAdsTest, AnOccasionNeedsAnInterstitialOnEitherNetwork) {
  Step(301);
  // Taken after the wait, so the difference below comes from the question alone.
  const int created = ads.network.interstitialsCreated;
  EXPECT_FALSE(pacing->CanShowInterstitialAd());
  EXPECT_EQ(ads.network.interstitialsCreated, created + 1) << "the question re-requests the interstitial";
  // The main network still has nothing loaded, so the yes comes from the video network.
  ads.video.SetReady("Interstitial_Android", true);
  EXPECT_TRUE(pacing->CanShowInterstitialAd());
}

TEST_F(ShowAdsTest, ARecentRewardedVideoBlocksOccasions) {
  // Gets past the opening 300 s, which leaves the rewarded video as the only possible reason for a
  // refusal.
  Step(301);
  LoadInterstitial();
  controller->MarkRecentRewardedAdWatched();
  EXPECT_FALSE(pacing->CanShowInterstitialAd());
  Step(120.1F);
  EXPECT_TRUE(pacing->CanShowInterstitialAd());
}

TEST_F(ShowAdsTest, AfterAnOccasionTheNextWaits300Seconds) {
  Step(400);
  LoadInterstitial();
  ASSERT_TRUE(pacing->CanShowInterstitialAd());
  // Only records the time. The interstitial stays loaded, so the later checks depend on the wait
  // alone.
  pacing->Show();
  EXPECT_FLOAT_EQ(ShowAds::lastAdsTime, static_cast<float>(Time::realtimeSinceStartup()));
  EXPECT_EQ(ads.network.Interstitial()->showCount, 0) << "an occasion displays nothing";
  // 299.5 s after the occasion is still too early; one more second makes 300.5 s.
  Step(299.5F);
  EXPECT_FALSE(pacing->CanShowInterstitialAd());
  Step(1);
  EXPECT_TRUE(pacing->CanShowInterstitialAd());
}

TEST_F(ShowAdsTest, PacingCountsUnscaledTime) {
  LoadInterstitial();
  // Scaled time stands still from here on, so a wait measured in it would never end.
  Time::SetTimeScale(0);
  Step(301);
  EXPECT_TRUE(pacing->CanShowInterstitialAd());
  // The scale is set through a static call and not on this fixture, so it is put back for whatever
  // runs next.
  Time::SetTimeScale(1);
}

// Uses no fixture: each pass builds its own World and fake ads, so a listener from the supported
// pass cannot be counted in the other.
TEST(VideoAdsControllerTest, StartsTheSdkOnlyWhereItIsSupported) {
  for (const bool supported : {true, false}) {
    SCOPED_TRACE(supported);
    World world;
    FakeAdsScope ads;
    ads.video.supported = supported;
    VideoAdsController* c = nullptr;
    {
      BuildScope scope;  // as in a scene: the authored id is set before creation ends
      c = GameObject::Create("VideoAds")->AddComponent<VideoAdsController>();
      c->GameId = "game";
    }
    EXPECT_EQ(ads.video.HasListener(c), supported);
    // Where the SDK is not supported the controller still exists, but it never passes its id on.
    EXPECT_EQ(ads.video.initializedGameIds, supported ? std::vector<std::string>{"game"} : std::vector<std::string>{});
    DestroyImmediate(c->gameObject());
    // Destroying the controller has to remove its listener, or the SDK would keep a pointer to a
    // dead object.
    EXPECT_EQ(ads.video.ListenerCount(), 0U);
  }
}

}  // namespace
}  // namespace quarrow::test
