// Paying prices: the control shown for each balance and video state, buying, videos
// toward a price or for coins, and the rewards that must not be paid.
#include "economy/MonetizeButton.h"

#include <gtest/gtest.h>

#include <limits>

#include "EconomyFixture.h"
#include "economy/PriceLabel.h"

namespace quarrow::test {
namespace {

// Drives a monetize button through its controls and a fake video SDK, then reads the coin balance,
// the item's recorded progress and the control on display. A test usually sets balance and video
// readiness, calls SetPrice so that the button chooses a control, presses it and reports a video
// through PlayVideo. Balance and progress are process-wide state, which the base fixture resets
// around each test. The completion counter shows whether the price itself was paid, as opposed to
// coins merely being earned.
class MonetizeButtonTest : public EconomyFixture {
 protected:
  // The base step must come first: it clears the process-wide state and creates the canvas that
  // MakeButton builds on. The listener captures the fixture, which outlives the button because
  // teardown destroys the scene objects.
  void SetUp() override {
    EconomyFixture::SetUp();
    controller = MakeController();
    button = MakeButton();
    button->PurchaseComplete.Add([this] { ++completed; });
  }

  // A video-ads video for the rewarded placement, started and finished with result.
  void PlayVideo(ShowResult result, const std::string& placement = kRewarded) {
    ads.video.FireStarted(placement);
    ads.video.FireFinished(placement, result);
  }

  AdsController* controller = nullptr;
  MonetizeButton* button = nullptr;
  int completed = 0;
};

TEST_F(MonetizeButtonTest, ChoosesOneControlFromPriceBalanceAndVideos) {
  struct Case {
    const char* name;
    Price price;
    int coins;
    bool videoReady;
    const char* shown;
  };
  // A balance equal to the price is enough, so 100 of 100 gives "buy" even with a video ready.
  // Coins do not help with a video price: 500 coins and no video still give "loading", as does a
  // price type outside the known ones.
  const Case cases[] = {
      {"coins enough", {PriceType::Coins, 100}, 150, false, "buy"},
      {"coins exactly", {PriceType::Coins, 100}, 100, true, "buy"},
      {"coins short, video", {PriceType::Coins, 100}, 40, true, "coins"},
      {"coins short, no video", {PriceType::Coins, 100}, 40, false, "loading"},
      {"videos, ready", {PriceType::Ads, 3}, 0, true, "watch"},
      {"videos, none", {PriceType::Ads, 3}, 500, false, "loading"},
      {"unknown type", {static_cast<PriceType>(7), 3}, 500, true, "loading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCoins(c.coins);
    ads.video.SetReady(kRewarded, c.videoReady);
    // SetPrice makes the choice, so balance and readiness must be in place before it. One button
    // serves all rows, and a control left on from an earlier row would turn the result into
    // "several".
    button->SetPrice("Item", c.price);
    EXPECT_EQ(Shown(*button), c.shown);
  }
}

TEST_F(MonetizeButtonTest, BuyingPaysOnceAndLeavesTheRest) {
  SetCoins(150);
  button->SetPrice("Item", {PriceType::Coins, 100});
  ASSERT_EQ(Shown(*button), "buy");
  button->buy->Press();
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(completed, 1);
}

TEST_F(MonetizeButtonTest, BuyingWithCoinsSpentElsewhereOnlyRefreshesTheControls) {
  SetCoins(150);
  // With a video ready, the refresh after the refused purchase ends on "coins"; without one it
  // would be "loading".
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  ASSERT_EQ(Shown(*button), "buy");
  SetCoins(40);  // spent in another panel; the control is still the one chosen before
  // The press checks the balance again: 40 does not cover 100, so nothing is taken and no
  // completion is raised.
  button->buy->Press();
  EXPECT_EQ(Coins(), 40);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Shown(*button), "coins");
}

TEST_F(MonetizeButtonTest, GetCoinsVideosAddTheRewardUntilBuyingIsPossible) {
  SetCoins(40);
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  // Each finished video adds 25, so 40 becomes 65, 90 and then 115, the first balance that covers
  // the price of 100.
  const std::vector<std::pair<int, const char*>> afterEachVideo = {{65, "coins"}, {90, "coins"}, {115, "buy"}};
  for (const auto& [coins, shown] : afterEachVideo) {
    SCOPED_TRACE(coins);
    ASSERT_EQ(Shown(*button), "coins");
    button->getCoins->Press();
    ASSERT_EQ(ads.video.shows.back(), kRewarded);
    EXPECT_TRUE(button->isGetCoinsClicked);
    PlayVideo(ShowResult::Finished);
    EXPECT_EQ(Coins(), coins);
    EXPECT_FALSE(button->isGetCoinsClicked);
    EXPECT_EQ(Shown(*button), shown);
  }
  EXPECT_EQ(completed, 0) << "earning coins pays nothing by itself";
  button->buy->Press();
  EXPECT_EQ(Coins(), 15);
  EXPECT_EQ(completed, 1);
}

TEST_F(MonetizeButtonTest, AVideoRewardStopsAtTheLargestBalance) {
  constexpr std::int32_t kMaxCoins = std::numeric_limits<std::int32_t>::max();
  // Ten below the limit, a reward of 25 would overshoot by 15, so the sum has to be capped before
  // it overflows a signed 32-bit value.
  SetCoins(kMaxCoins - 10);
  ads.video.SetReady(kRewarded, true);
  // The price is the limit itself, which leaves the balance 10 short and keeps the get-coins
  // control on offer.
  button->SetPrice("Item", {PriceType::Coins, kMaxCoins});
  ASSERT_EQ(Shown(*button), "coins");
  button->getCoins->Press();
  PlayVideo(ShowResult::Finished);
  EXPECT_EQ(Coins(), kMaxCoins);
}

TEST_F(MonetizeButtonTest, AVideoPriceCountsDownToCompletion) {
  // Label and button are joined by nothing but the item name "Theme": the label learns of each
  // video through the stored progress and shows price minus progress, 3 - 1 = 2 after the first.
  auto* label = BuildPriceLabel(canvas, "Label", {120, 40});
  ads.video.SetReady(kRewarded, true);
  label->SetPrice("Theme", {PriceType::Ads, 3});
  button->SetPrice("Theme", {PriceType::Ads, 3});
  EXPECT_EQ(label->priceText->text, "3");
  EXPECT_TRUE(label->adsIcon->activeSelf());
  EXPECT_FALSE(label->coinIcon->activeSelf());
  for (const char* left : {"2", "1", "0"}) {
    SCOPED_TRACE(left);
    EXPECT_EQ(completed, 0);
    button->watchAds->Press();
    PlayVideo(ShowResult::Finished);
    EXPECT_EQ(label->priceText->text, left) << "the label follows the progress update";
  }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Theme"), 3);
}

TEST_F(MonetizeButtonTest, APriceAlreadyCoveredCompletesDuringSetPrice) {
  struct Case {
    const char* name;
    int recorded;
    Price price;
    int completions;
  };
  // Completion is raised inside SetPrice when the recorded videos reach the price, 5 of 3
  // included, or when the coin price is zero. Two of three is still short.
  const Case cases[] = {
      {"progress covers the videos", 3, {PriceType::Ads, 3}, 1},
      {"progress beyond the videos", 5, {PriceType::Ads, 3}, 1},
      {"a free coin price", 0, {PriceType::Coins, 0}, 1},
      {"one video short", 2, {PriceType::Ads, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one item name, so each must overwrite the progress left by the row before.
    UserProgress::Current().SetItemPurchaseProgress("Pack", c.recorded);
    completed = 0;
    button->SetPrice("Pack", c.price);
    EXPECT_EQ(completed, c.completions);
  }
}

TEST_F(MonetizeButtonTest, VideosThatWereNotWatchedToTheEndOrNotOursChangeNothing) {
  struct Case {
    const char* name;
    const char* placement;
    ShowResult result;
  };
  const Case cases[] = {
      {"skipped", kRewarded, ShowResult::Skipped},
      {"failed", kRewarded, ShowResult::Failed},
      {"other placement", "Interstitial_Android", ShowResult::Finished},
  };
  SetCoins(40);
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From the second row on, this press comes while the request of the row before is still
    // pending.
    button->getCoins->Press();
    PlayVideo(c.result, c.placement);
    EXPECT_EQ(Coins(), 40);
    EXPECT_TRUE(button->isGetCoinsClicked) << "the request stays pending";
    EXPECT_FALSE(controller->recentRewardedAdWatched);
  }
}

TEST_F(MonetizeButtonTest, ACreditedVideoBlocksInterstitialsFor120Seconds) {
  SetCoins(0);
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  button->getCoins->Press();
  PlayVideo(ShowResult::Finished);
  EXPECT_TRUE(controller->recentRewardedAdWatched);
  Step(119.5F);
  EXPECT_TRUE(controller->recentRewardedAdWatched);
  // Together the steps make 120.5 seconds, just past the end of the window.
  Step(1);
  EXPECT_FALSE(controller->recentRewardedAdWatched);
}

TEST_F(MonetizeButtonTest, TheWindowStaysOpenWhenThePanelCloses) {
  SetCoins(0);
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  button->getCoins->Press();
  PlayVideo(ShowResult::Finished);
  // Switching the parent off makes the button inactive as well, so the countdown must not depend
  // on the button still being active.
  button->gameObject()->parent()->SetActive(false);  // the panel closes at once
  Step(121);
  EXPECT_FALSE(controller->recentRewardedAdWatched) << "the 120 s end is not lost with the panel";
}

TEST_F(MonetizeButtonTest, OneVideoPaysOnlyTheButtonThatAskedForIt) {
  MonetizeButton* other = MakeButton("OtherContent");
  SetCoins(0);
  ads.video.SetReady(kRewarded, true);
  other->SetPrice("Other", {PriceType::Coins, 100});
  button->SetPrice("Item", {PriceType::Ads, 3});

  // Both buttons hear the same SDK, so a finished report alone does not say whom to pay. The
  // skipped video leaves this request open, and the later press on the other button has to take
  // over the claim.
  other->getCoins->Press();
  PlayVideo(ShowResult::Skipped);  // the other request stays pending
  button->watchAds->Press();
  PlayVideo(ShowResult::Finished);
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Item"), 1);
  EXPECT_EQ(Coins(), 0) << "the skipped request of the other button is not paid by this video";

  // The first report used up the request, so the second finds nothing to credit and progress stays
  // at 1.
  PlayVideo(ShowResult::Finished);  // a stray second report of the same video
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Item"), 1);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(MonetizeButtonTest, ANewRequestReplacesAnUncreditedOne) {
  SetCoins(0);
  ads.video.SetReady(kRewarded, true);
  button->SetPrice("Item", {PriceType::Coins, 100});
  button->getCoins->Press();
  PlayVideo(ShowResult::Skipped);
  button->SetPrice("Item", {PriceType::Ads, 2});
  // Asking for a video toward the price drops the open get-coins request. The next finished video
  // therefore counts as 1 of 2 for the item and adds no coins.
  button->watchAds->Press();
  EXPECT_FALSE(button->isGetCoinsClicked);
  PlayVideo(ShowResult::Finished);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(UserProgress::Current().GetItemPurchaseProgress("Item"), 1);
}

TEST_F(MonetizeButtonTest, VideoAdsReadinessAndErrors) {
  SetCoins(0);
  button->SetPrice("Item", {PriceType::Ads, 1});
  EXPECT_EQ(Shown(*button), "loading");
  ads.video.FireReady("Interstitial_Android");
  EXPECT_EQ(Shown(*button), "loading") << "another placement's readiness is not ours";
  // The ready event alone changes the control; no new SetPrice is needed.
  ads.video.FireReady(kRewarded);
  EXPECT_EQ(Shown(*button), "watch");
  ads.video.FireError("Placement Rewarded_Android failed");
  EXPECT_TRUE(log.Contains("Placement Rewarded_Android failed"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(MonetizeButtonTest, PrefersTheMainNetworkWhenItsVideoIsLoaded) {
  SetCoins(0);
  // No video-ads placement is made ready here, so the offered control comes from the main
  // network's loaded video, and the press must show that one.
  ads.network.Rewarded()->CompleteLoad();
  button->SetPrice("Item", {PriceType::Coins, 100});
  ASSERT_EQ(Shown(*button), "coins") << "a loaded main-network video is available";
  button->getCoins->Press();
  EXPECT_EQ(ads.network.Rewarded()->showCount, 1);
  EXPECT_TRUE(ads.video.shows.empty());
}

TEST_F(MonetizeButtonTest, ListensToTheVideoAdsSdkForItsLifetime) {
  EXPECT_TRUE(ads.video.HasListener(button));
  DestroyImmediate(button->gameObject());
  // A count of zero also shows that the button was the last listener, so none stays registered
  // after it is destroyed.
  EXPECT_EQ(ads.video.ListenerCount(), 0U);
}

}  // namespace
}  // namespace quarrow::test
