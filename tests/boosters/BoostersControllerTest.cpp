// The booster catalogue as authored, and the holdings kept in the player's progress.
#include "boosters/BoostersController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "boosters/BoosterPreset.h"
#include "common/WorldFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::test {
namespace {

// Runs against the real asset directory, so a wrong preset file or a missing sprite fails here and
// not only in the game.
TEST(BoosterCatalogueTest, CorvaneOffersTheSixBoostersInOrderWithAVideoPriceAndAPack) {
  const char* assets = std::getenv("QUARROW_ASSETS_DIR");
  ASSERT_NE(assets, nullptr) << "the tests run with QUARROW_ASSETS_DIR set";
  // The resource root is shared by the whole process, so the old one is kept and put back at the
  // end for the tests that follow.
  const std::string previous = Resources::Root();
  Resources::SetRoot(assets);
  const std::vector<const BoosterPreset*> boosters = LoadGameBoosters("Corvane");
  const std::vector<std::pair<std::string, BoosterType>> expected = {
      {"Undo", BoosterType::Undo},
      {"ClearBrick", BoosterType::ClearBrick},
      {"ClearNumber", BoosterType::ClearNumber},
      {"Explosion", BoosterType::Explosion},
      {"ClearHorizontalLine", BoosterType::ClearHorizontalLine},
      {"ClearVerticalLine", BoosterType::ClearVerticalLine}};
  // This has to be fatal: the loop indexes both vectors with the same i and would read past the
  // shorter one.
  ASSERT_EQ(boosters.size(), expected.size());
  bool videoPrice = false;
  bool pack = false;
  for (std::size_t i = 0; i < boosters.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    const BoosterPreset& b = *boosters[i];
    EXPECT_EQ(b.name, expected[i].first);
    EXPECT_EQ(b.Type, expected[i].second);
    // The icon is tied to the preset name: "Undo" needs the icon "BoosterUndo" and the file
    // Sprites/BoosterUndo.png.
    EXPECT_EQ(b.Icon, "Booster" + b.name);
    EXPECT_TRUE(Resources::Exists("Sprites/" + b.Icon + ".png"));
    EXPECT_FALSE(b.Description.empty());
    EXPECT_GT(b.Price.value, 0);
    // Both flags gather over the whole loop, since one booster with a video price and one sold as
    // a pack are enough; they need not be the same booster.
    videoPrice = videoPrice || b.Price.type == PriceType::Ads;
    pack = pack || b.CountToBuy > 1;
  }
  EXPECT_TRUE(videoPrice);
  EXPECT_TRUE(pack);
  // One preset per asset for the whole process: the bar and the controller compare them.
  EXPECT_EQ(&LoadBoosterPreset("Undo"), boosters[0]);
  Resources::SetRoot(previous);
}

TEST(BoosterCatalogueTest, MalformedPresetsNameTheFileAndTheField) {
  // A valid preset that each case spoils in one place, so a rejection can be put down to that one
  // change.
  const std::string good =
      R"({"Type": "Explosion", "Icon": "I", "Description": "D", "Price": {"type": "Coins", "value": 5}, "CountToBuy": 2})";
  struct Case {
    const char* from;
    const char* to;
    // The start of the message expected right after "Boosters/X.json: "; an entry such as
    // "Price.type:" leaves the rest of the wording open.
    const char* field;
  };
  const Case cases[] = {
      {"\"Explosion\"", "\"Fireworks\"", "Type: \"Fireworks\" is no booster type"},
      {"\"Explosion\"", "3", "Type: expected a string"},
      {"\"Coins\"", "\"Gems\"", "Price.type:"},
      {"\"value\": 5", "\"value\": -5", "Price.value: must lie in"},
      {"\"CountToBuy\": 2", "\"CountToBuy\": 0", "CountToBuy: must lie in"},
      {"\"Icon\": \"I\", ", "", "Icon: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // Guards the table itself: if the base text is edited and a case no longer matches, the test
    // stops here instead of calling replace with npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    try {
      (void)ParseBoosterPreset(text, "Boosters/X.json", "X");
      // Reached only when the parser returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted " << text;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Boosters/X.json: ") + c.field), std::string::npos) << e.what();
    }
  }
  // Without CountToBuy a purchase adds one unit.
  const BoosterPreset one = ParseBoosterPreset(
      R"({"Type": "Undo", "Icon": "I", "Description": "D", "Price": {"type": "Ads", "value": 1}})", "f", "Undo");
  EXPECT_EQ(one.CountToBuy, 1);
  EXPECT_EQ(one.Price.type, PriceType::Ads);
}

class BoostersControllerTest : public WorldFixture {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }
  // Runs before and after each test because these objects outlive a single test. Once the current
  // progress is dropped, the next use reads it from PlayerPrefs again.
  static void Forget() {
    BoostersController::ResetInstance();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }
  // The type is ClearBrick whatever the name, so a preset named "Explosion" is told apart here by
  // its name alone, which is what the item keys are built from.
  static BoosterPreset Preset(const std::string& name, int count) {
    BoosterPreset p;
    p.name = name;
    p.Type = BoosterType::ClearBrick;
    p.CountToBuy = count;
    return p;
  }
  static UserProgress& Progress() { return UserProgress::Current(); }
  static BoostersController& Boosters() { return BoostersController::Instance(); }
};

TEST_F(BoostersControllerTest, APackOfThreeIsHeldThreeTimesAndOneUseLeavesTwo) {
  Progress().SetCurrentGameId("Corvane");
  const BoosterPreset pack = Preset("ClearBrick", 3);
  std::vector<std::string> seen;
  // Both connections are declared after the vector their callbacks capture by reference, so they
  // are destroyed before it.
  ScopedConnection<> updates(Progress().ProgressUpdate, [&] { seen.push_back("update"); });
  ScopedConnection<const BoosterPreset&> bought(Boosters().BoosterPurchased,
                                                [&](const BoosterPreset& p) { seen.push_back("bought " + p.name); });
  Boosters().OnBoosterPurchased(pack);
  // Each of the three units raises its own progress update, and the purchase is announced once,
  // after the last unit is stored.
  EXPECT_EQ(seen, (std::vector<std::string>{"update", "update", "update", "bought ClearBrick"}));
  EXPECT_EQ(Boosters().GetBoosterPurchaseCount(pack), 3);
  // A holding is a repeated entry, game id followed by preset name, and the count is the number of
  // repeats.
  EXPECT_EQ(Progress().PurchasedItems(), std::vector<std::string>(3, "CorvaneClearBrick"));

  // The controller is given the preset's address and later announces that same object, so the
  // preset must outlive the use.
  Boosters().SetCurrentBooster(&pack);
  std::vector<bool> uses;
  ScopedConnection<const BoosterPreset&, bool> used(Boosters().BoosterProceeded, [&](const BoosterPreset& p, bool ok) {
    EXPECT_EQ(&p, &pack);
    uses.push_back(ok);
  });
  // The call names no booster: it acts on the one set as current, and success takes one entry
  // away, 3 to 2.
  Boosters().OnBoosterProceeded(true);
  EXPECT_EQ(uses, std::vector<bool>{true});
  EXPECT_EQ(Boosters().GetBoosterPurchaseCount(pack), 2);
  // The removal is stored, with the video progress of the key reset to 0.
  const std::string stored = PlayerPrefs::GetString(kUserProgressKey, "");
  EXPECT_NE(stored.find(R"("purchasedItems":["CorvaneClearBrick","CorvaneClearBrick"])"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"({"item":"CorvaneClearBrick","value":0})"), std::string::npos) << stored;
}

TEST_F(BoostersControllerTest, AFailedUseKeepsItsUnitAndIsStillAnnounced) {
  Progress().SetCurrentGameId("Corvane");
  const BoosterPreset undo = Preset("Undo", 1);
  Boosters().OnBoosterPurchased(undo);
  Boosters().SetCurrentBooster(&undo);
  int failures = 0;
  ScopedConnection<const BoosterPreset&, bool> used(Boosters().BoosterProceeded,
                                                    [&](const BoosterPreset&, bool ok) { failures += ok ? 0 : 1; });
  Boosters().OnBoosterProceeded(false);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Boosters().GetBoosterPurchaseCount(undo), 1);
  // Taking a unit would leave a zero entry here, so an empty list shows that the failed use never
  // reached the removal.
  EXPECT_TRUE(Progress().PurchaseInProgress().empty());
}

TEST_F(BoostersControllerTest, HoldingsAreKeptApartPerGameAndFollowTheCurrentGame) {
  const BoosterPreset booster = Preset("Explosion", 1);
  Progress().SetCurrentGameId("Corvane");
  Boosters().OnBoosterPurchased(booster);
  EXPECT_EQ(Boosters().ItemName(booster), "CorvaneExplosion");
  Progress().SetCurrentGameId("Tarn");
  // The same preset now maps to another key, so Corvane's unit is out of sight but not deleted, as
  // the last check confirms.
  EXPECT_EQ(Boosters().ItemName(booster), "TarnExplosion");
  EXPECT_FALSE(Boosters().IsBoosterPurchased(booster));
  Boosters().OnBoosterPurchased(booster);
  Boosters().OnBoosterPurchased(booster);
  EXPECT_EQ(Boosters().GetBoosterPurchaseCount(booster), 2);
  Progress().SetCurrentGameId("Corvane");
  EXPECT_EQ(Boosters().GetBoosterPurchaseCount(booster), 1);
}

TEST_F(BoostersControllerTest, TakingAUnitThatIsNotHeldStillStoresAZeroProgress) {
  Progress().SetCurrentGameId("Corvane");
  const BoosterPreset booster = Preset("ClearNumber", 1);
  // Starts from 1 so that the 0 read below must come from the removal.
  Progress().SetItemPurchaseProgress("CorvaneClearNumber", 1);
  Boosters().RemoveBoosterPurchase(booster);
  // The entry has to exist: the size check tells a stored zero apart from a key with no progress
  // at all.
  ASSERT_EQ(Progress().PurchaseInProgress().size(), 1U);
  EXPECT_EQ(Progress().GetItemPurchaseProgress("CorvaneClearNumber"), 0);
  EXPECT_TRUE(Progress().PurchasedItems().empty());
}

TEST_F(BoostersControllerTest, FollowsAProgressLoadedAfresh) {
  Progress().SetCurrentGameId("Corvane");
  // Makes the controller work with the first progress object, so that the later checks prove it
  // moves on to the new one.
  EXPECT_EQ(Boosters().CurrentGameId(), "Corvane");
  UserProgress::ResetCurrent();
  // Written after the reset and before the next access; a progress already in memory would not
  // show the new text.
  ASSERT_EQ(PlayerPrefs::SetString(kUserProgressKey, R"({"currentGameId":"Tarn"})"), SaveResult::Saved);
  EXPECT_EQ(Boosters().CurrentGameId(), "Tarn");
  // Changes made to the reloaded progress must reach the controller too, not just the value it was
  // loaded with.
  Progress().SetCurrentGameId("Corvane");
  EXPECT_EQ(Boosters().CurrentGameId(), "Corvane");
}

}  // namespace
}  // namespace quarrow::test
