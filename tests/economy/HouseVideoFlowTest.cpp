// A player short of coins meets a monetize button in a scene with the house ads: get
// coins, watch the video to the end, 25 coins arrive; a skipped video pays nothing. Every
// press is a pointer event at the control on screen.
#include <gtest/gtest.h>

#include <string>

#include "EconomyFixture.h"
#include "economy/VideoAdsController.h"
#include "platform/HouseAds.h"
#include "platform/Time.h"

namespace quarrow::test {
namespace {

class HouseVideoFlowTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    AdNetworks::Use(&house);
    VideoAdsSdk::Use(&house);
    {
      BuildScope scope;
      GameObject* adsObject = GameObject::Create("Ads");
      controller = adsObject->AddComponent<AdsController>();
      adsObject->AddComponent<VideoAdsController>()->GameId = "game";
    }
    panel = MakeButton("BoostersContent");
    controller->SetBoostersPanel(panel->gameObject()->parent(), panel);
    panel->SetPrice("CorvaneBomb", {PriceType::Coins, 100});
    SetCoins(40);
    Step(0.2F);  // the house ads load
  }
  void TearDown() override {
    EconomyFixture::TearDown();
    AdNetworks::Use(&ads.network);
    VideoAdsSdk::Use(&ads.video);
  }

  // Clicks the centre of the first active object named name, as a player would.
  void Press(const std::string& name) {
    GameObject* obj = GameObject::Find(name);
    ASSERT_NE(obj, nullptr) << name;
    Vector3 c[4];
    obj->transform().GetWorldCorners(c);
    ClickAt({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }

  HouseAds house{HouseAds::Mode::House, HouseAds::Placements{{"Rewarded_Android"}, {"Interstitial_Android"}}};
  AdsController* controller = nullptr;
  MonetizeButton* panel = nullptr;
};

TEST_F(HouseVideoFlowTest, AWatchedVideoBringsTwentyFiveCoins) {
  ASSERT_EQ(Shown(*panel), "coins");
  Press(MonetizeButtonNames::GetCoins);
  ASSERT_TRUE(house.IsShowing());
  EXPECT_EQ(Time::timeScale(), 0) << "the game is frozen below the video";
  Step(HouseAds::kVideoSeconds - 0.5F);
  EXPECT_EQ(Coins(), 40) << "nothing before the end";
  Step(1);
  EXPECT_FALSE(house.IsShowing());
  EXPECT_EQ(Coins(), 65);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(controller->recentRewardedAdWatched);
}

TEST_F(HouseVideoFlowTest, ASkippedVideoGivesNothing) {
  Press(MonetizeButtonNames::GetCoins);
  ASSERT_TRUE(house.IsShowing());
  Step(2);
  Press(HouseAdsNames::Skip);
  EXPECT_FALSE(house.IsShowing());
  EXPECT_EQ(Coins(), 40);
  Step(1);
  ASSERT_EQ(Shown(*panel), "coins") << "another video is on its way";
  Press(MonetizeButtonNames::GetCoins);
  Step(HouseAds::kVideoSeconds + 0.5F);
  EXPECT_EQ(Coins(), 65) << "the next video watched to the end pays once";
}

TEST_F(HouseVideoFlowTest, EnoughVideosMakeTheBuyControlAppearAndPay) {
  int bought = 0;
  panel->PurchaseComplete.Add([&bought] { ++bought; });
  for (int video = 0; video < 3; ++video) {
    SCOPED_TRACE(video);
    Step(0.2F);
    ASSERT_EQ(Shown(*panel), "coins");
    Press(MonetizeButtonNames::GetCoins);
    Step(HouseAds::kVideoSeconds + 0.5F);
  }
  EXPECT_EQ(Coins(), 115);
  ASSERT_EQ(Shown(*panel), "buy");
  Press(MonetizeButtonNames::Buy);
  EXPECT_EQ(Coins(), 15);
  EXPECT_EQ(bought, 1);
}

}  // namespace
}  // namespace quarrow::test
