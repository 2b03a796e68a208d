// The boosters as the player meets them in the real game scene: the bar under the board,
// arming and cancelling, the buy panel, and a use that settles the board.
#include "app/BoostersScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/GameScreen.h"
#include "board/GameController_Quarrow.h"
#include "boosters/BoostersController.h"
#include "boosters/BoostersPanel.h"
#include "common/GameSceneFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "shell/GameSelector.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

namespace B = BoosterNames;
// Serves both as the storage key of the game and as the prefix of its booster items, as in
// "CorvaneUndo".
constexpr const char* kGameId = "Corvane";

// Tests call Store first and Load second, because the scene picks up its board and holdings from
// the preferences as it loads. Afterwards the helpers look at two different things: CountOf, Shown
// and Board read the live scene, while StoredField and StoredBottomRow read the saved record and
// so also show that a save took place.
class BoostersScreenTest : public test::GameSceneFixture {
 protected:
  // A stored game whose bottom row is `bottom` (left to right, 0 for empty), and the
  // player's holdings: one entry per unit.
  static void Store(const std::vector<std::int64_t>& bottom, const std::vector<std::string>& units, int coins = 0) {
    GameStateQuarrow record;
    // The field runs column by column, eight cells each, so the bottom cell of column x is x * 8:
    // a bottom row of 2, 4, 8 fills indexes 0, 8 and 16.
    std::vector<std::int64_t> field(5 * 8, 0);
    for (std::size_t x = 0; x < bottom.size(); ++x) {
      field[x * 8] = bottom[x];
    }
    record.SetField(field);
    // Column 2, top row: the current brick starts above the stored bottom row and has room to
    // fall.
    record.SetCurrentBrickCoords({2, 7});
    record.SetCurrentBrick(2);
    record.SetNextBrick(4);
    record.SetStartIndex(1);
    record.SetEndIndex(3);
    ASSERT_EQ(PlayerPrefs::SetString(kGameId, record.ToJson()), SaveResult::Saved);
    // Builds the inside of a JSON array. Two Undo units become "CorvaneUndo","CorvaneUndo": the
    // number held is the number of repeats, with no count stored.
    std::string items;
    for (const std::string& u : units) {
      items += (items.empty() ? "\"" : ",\"") + std::string(kGameId) + u + "\"";
    }
    ASSERT_EQ(PlayerPrefs::SetString(kUserProgressKey, R"({"currentGameId":"Corvane","coins":)" +
                                                           std::to_string(coins) + R"(,"purchasedItems":[)" + items +
                                                           "]}"),
              SaveResult::Saved);
  }

  void Load() { LoadGameScene(); }

  // A tap on the centre of a board cell, wherever the layout put the board.
  void TapCell(Vector2Int cell) {
    GameObject* field = Active("Field");
    ASSERT_NE(field, nullptr);
    Vector3 c[4];
    field->transform().GetWorldCorners(c);
    // Corners 0 and 2 are opposite, so their difference is the board's size. On a board 500 wide a
    // column is 100, and the centre of column 1 lies 150 from the left edge.
    const float w = (c[2].x - c[0].x) / 5;
    const float h = (c[2].y - c[0].y) / 8;
    ClickAt({c[0].x + w * (static_cast<float>(cell.x) + 0.5F), c[0].y + h * (static_cast<float>(cell.y) + 0.5F)});
  }
  [[nodiscard]] static std::string CountOf(const std::string& booster) {
    GameObject* button = Active(std::string(B::ButtonPrefix) + booster);
    GameObject* count = button != nullptr ? button->FindChild(B::Count) : nullptr;
    // A button that is absent, one without a count and one with a hidden count all give the same
    // text, so a test that needs the button itself must also check Shown.
    if (count == nullptr || !count->activeInHierarchy()) {
      return "(empty)";
    }
    return count->GetComponent<Text>()->text;
  }
  [[nodiscard]] static bool Shown(const char* name) { return Active(name) != nullptr; }
  [[nodiscard]] static GameController_Quarrow* Board() { return FindObjectOfType<GameController_Quarrow>(); }
  [[nodiscard]] static std::vector<std::int64_t> StoredField() {
    GameStateQuarrow stored;
    std::string error;
    // A record that does not parse is reported here, but the helper still returns, so the
    // comparison in the test may fail as well.
    EXPECT_TRUE(stored.FromJson(PlayerPrefs::GetString(kGameId, ""), error)) << error;
    return stored.GetField();
  }
  [[nodiscard]] static std::vector<std::int64_t> StoredBottomRow() {
    GameStateQuarrow stored;
    std::string error;
    EXPECT_TRUE(stored.FromJson(PlayerPrefs::GetString(kGameId, ""), error)) << error;
    std::vector<std::int64_t> row;
    for (int x = 0; x < 5; ++x) {
      row.push_back(stored.GetField()[static_cast<std::size_t>(x * 8)]);
    }
    return row;
  }
  static void Buy() {
    auto* panel = FindObjectOfType<BoostersPanel>();
    ASSERT_NE(panel, nullptr);
    // Calls the completion handler directly, which spares the test the payment or video that would
    // lead to it.
    panel->OnPurchaseComplete();
  }
};

TEST_F(BoostersScreenTest, TheBarShowsOneButtonPerBoosterWithTheUnitsHeld) {
  Store({2, 4, 8, 0, 0}, {"Undo", "Undo", "Explosion"});
  Load();
  EXPECT_EQ(CountOf("Undo"), "2");
  EXPECT_EQ(CountOf("Explosion"), "1");
  // Boosters with no units keep their buttons, since these are the way into the buy panel.
  for (const char* empty : {"ClearBrick", "ClearNumber", "ClearHorizontalLine", "ClearVerticalLine"}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(CountOf(empty), "(empty)");
    EXPECT_TRUE(Shown((std::string(B::ButtonPrefix) + empty).c_str()));
  }
  EXPECT_FALSE(Shown(B::Blocker));
  EXPECT_FALSE(Shown(B::Panel));
}

TEST_F(BoostersScreenTest, AnArmedBoosterIsCancelledByTheBlockerAndByEscapeWithoutOpeningTheMenu) {
  Store({2, 4, 8, 0, 0}, {"ClearBrick"});
  Load();
  struct Way {
    const char* name;
    bool key;
  };
  // Both ways run in one scene, so the second pass also shows that the first cancel left the
  // booster ready to be armed again.
  for (const Way way : {Way{"Blocker", false}, Way{"Escape", true}}) {
    SCOPED_TRACE(way.name);
    Click("BoosterClearBrick");
    ASSERT_TRUE(Shown(B::Blocker));
    ASSERT_TRUE(Board()->isBoosterSelected);
    if (way.key) {
      Key(KeyCode::Escape);
    } else {
      // Away from the board and the bar: only the blocker is there.
      ClickAt({270, 860});
    }
    EXPECT_FALSE(Shown(B::Blocker));
    EXPECT_FALSE(Board()->isBoosterSelected);
    // Escape must be used up by the cancel. If it also reached the menu, the player would leave
    // the board by dropping a booster.
    EXPECT_FALSE(Shown(GameScreenNames::Menu));
    // Arming spends nothing; the unit is still held after a cancel.
    EXPECT_EQ(CountOf("ClearBrick"), "1");
    EXPECT_EQ(Time::timeScale(), 1.0F);
  }
  // With nothing armed the key opens the menu again.
  Key(KeyCode::Escape);
  EXPECT_TRUE(Shown(GameScreenNames::Menu));
}

TEST_F(BoostersScreenTest, OnlyTheLiftedBricksAnswerWhileArmedAndAUseSettlesAndSaves) {
  Store({2, 4, 8, 0, 16}, {"ClearBrick", "ClearBrick"});
  Load();
  Click("BoosterClearBrick");
  // A tap on an empty cell hits the blocker: the booster is cancelled, nothing dropped.
  TapCell({3, 0});
  EXPECT_FALSE(Board()->isBoosterSelected);
  EXPECT_EQ(StoredBottomRow(), (std::vector<std::int64_t>{2, 4, 8, 0, 16}));
  Click("BoosterClearBrick");
  TapCell({1, 0});
  // Gives the removal time to finish and be saved before the stored row is read.
  Step(1.5F);
  // Only the 4 in column 1 has gone, and of two units one is left.
  EXPECT_EQ(StoredBottomRow(), (std::vector<std::int64_t>{2, 0, 8, 0, 16}));
  EXPECT_EQ(CountOf("ClearBrick"), "1");
  EXPECT_FALSE(Shown(B::Blocker));
  EXPECT_FALSE(Board()->isBoosterSelected);
}

TEST_F(BoostersScreenTest, AnArmedUndoTakesATapOnTheBoardAndRestoresTheBoardOfBeforeTheDrop) {
  Store({2, 4, 8, 0, 16}, {"Undo"});
  Load();
  const std::vector<std::int64_t> before = StoredField();
  // Drops the current brick, so that there is a move to take back.
  Key(KeyCode::DownArrow);
  Step(2);
  ASSERT_TRUE(Board()->IsSettled());
  // Without this check the test could pass with an Undo that does nothing, because the board would
  // equal the earlier one anyway.
  ASSERT_NE(StoredField(), before);
  Click("BoosterUndo");
  // The lifted background takes the tap: the board's own input issues the down command.
  TapCell({0, 5});
  // A single frame is enough, unlike the timed steps after a drop: the old board is put back
  // without an animation, as the last check confirms.
  Frame();
  EXPECT_EQ(StoredField(), before);
  EXPECT_EQ(CountOf("Undo"), "(empty)");
  EXPECT_FALSE(Shown(B::Blocker));
  EXPECT_FALSE(Board()->isBoosterSelected);
  EXPECT_FALSE(Board()->IsAnimating());
}

TEST_F(BoostersScreenTest, ABoosterNotHeldOpensThePanelAndClosingItBuysNothing) {
  Store({2, 4, 8, 0, 0}, {});
  Load();
  Click("BoosterClearNumber");
  ASSERT_TRUE(Shown(B::Panel));
  // The game stands still while the panel is open, so a falling brick cannot land behind it.
  EXPECT_EQ(Time::timeScale(), 0.0F);
  EXPECT_FALSE(Shown(B::Bar));
  GameObject* pack = Active("PackSize");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->GetComponent<Text>()->text, "x 1");
  Click(B::PanelClose);
  EXPECT_FALSE(Shown(B::Panel));
  EXPECT_TRUE(Shown(B::Bar));
  EXPECT_EQ(Time::timeScale(), 1.0F);
  EXPECT_EQ(CountOf("ClearNumber"), "(empty)");
  // The count on the button could be empty for display reasons; this checks the holdings
  // themselves.
  EXPECT_TRUE(UserProgress::Current().PurchasedItems().empty());
  // Escape closes it too.
  Click("BoosterUndo");
  ASSERT_TRUE(Shown(B::Panel));
  Key(KeyCode::Escape);
  EXPECT_FALSE(Shown(B::Panel));
  EXPECT_FALSE(Shown(GameScreenNames::Menu));
}

TEST_F(BoostersScreenTest, APurchaseAddsThePackAndArmsTheBoosterAtOnce) {
  Store({2, 4, 8, 0, 0}, {});
  Load();
  Click("BoosterUndo");
  GameObject* pack = Active("PackSize");
  ASSERT_NE(pack, nullptr);
  // Pack sizes differ by booster: three units for Undo, one for ClearNumber in the test above.
  EXPECT_EQ(pack->GetComponent<Text>()->text, "x 3");
  Buy();
  Frame();
  EXPECT_FALSE(Shown(B::Panel));
  EXPECT_TRUE(Shown(B::Blocker));
  EXPECT_TRUE(Board()->isBoosterSelected);
  // All three units are still there although the booster is armed: a unit is spent by the use.
  EXPECT_EQ(CountOf("Undo"), "3");
  EXPECT_EQ(Time::timeScale(), 1.0F);
}

TEST_F(BoostersScreenTest, ABoosterChosenWhileABrickFallsTakesTheBoardOnceItHasSettled) {
  Store({2, 4, 8, 0, 0}, {"Explosion"});
  Load();
  Key(KeyCode::DownArrow);
  Frame();
  // The case depends on the brick still being in the air after one frame; if it had landed, the
  // wait below would prove nothing.
  ASSERT_FALSE(Board()->IsSettled());
  Click("BoosterExplosion");
  EXPECT_TRUE(Shown(B::Blocker));
  // The choice is shown at once through the blocker, but the board takes it up only when the fall
  // is over.
  EXPECT_FALSE(Board()->isBoosterSelected);
  Step(2);
  EXPECT_TRUE(Board()->IsSettled());
  EXPECT_TRUE(Board()->isBoosterSelected);
  // The delayed arming has not cost the unit.
  EXPECT_EQ(CountOf("Explosion"), "1");
}

}  // namespace
}  // namespace quarrow
