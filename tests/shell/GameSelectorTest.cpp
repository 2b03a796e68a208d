// The game selector's booster duties on a small board: the bar it builds, arming and
// disarming, and a Booker entry that has no target.
#include "shell/GameSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "boosters/BoosterButton.h"
#include "boosters/BoostersController.h"
#include "boosters/BoostersPanel.h"
#include "shell/SortingOrderApplier.h"

namespace quarrow::test {
namespace {

// Builds a game selector with two booster presets over a small board and works its bar the way a
// player does. Each test calls Build first: it makes the blocker, bar and panel, instantiates the
// selector from a template and runs a frame, after which the board and the buttons exist. Boosters
// are then handed out through the controller or directly through UserProgress, armed by pressing a
// bar button, and used or put down by a click. The presets are members because the selector's
// preset holds pointers to them.
class GameSelectorTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // The name ends up in the button's object name, so this preset's button is called
    // BoosterClearBrick.
    clear_.name = "ClearBrick";
    clear_.Type = BoosterType::ClearBrick;
    booker_.name = "Booker";
    booker_.Type = BoosterType::Booker;
  }

  // The bar's button: child 0 the icon, child 1 the count, child 2 the empty look.
  static Template ButtonTemplate() {
    // The order in which the children are created fixes their indexes, and the tests fetch them
    // with GetChild, so a new child belongs at the end.
    return [](GameObject* parent) {
      GameObject* root = GameObject::Create("Booster", parent);
      root->AddComponent<Image>();
      auto* booster = root->AddComponent<BoosterButton>();
      booster->button = root->AddComponent<Button>();
      booster->icon = GameObject::Create("Icon", root)->AddComponent<Image>();
      GameObject* counter = GameObject::Create("Counter", root);
      booster->countText = counter->AddComponent<Text>();
      booster->counter = counter;
      booster->counterEmpty = GameObject::Create("CounterEmpty", root);
      return root;
    };
  }

  // The rows run from top to bottom, so the last one is y 0: "2 4 . . ." puts bricks at {0, 0} and
  // {1, 0}.
  GameSelector* Build(std::vector<std::string> rows) {
    BoardSetup s;
    s.rows = std::move(rows);
    GameObject* blockerObject = GameObject::Create("BoostersBlocker", canvas);
    blockerObject->transform().StretchToParent();
    blockerObject->AddComponent<Image>();
    auto* blocker = blockerObject->AddComponent<Button>();
    // The blocker starts hidden; arming a booster shows it and disarming hides it again.
    blockerObject->SetActive(false);
    GameObject* bar = GameObject::Create("Bar", canvas);
    GameObject* panelObject = GameObject::Create("Panel", canvas);
    auto* panel = panelObject->AddComponent<BoostersPanel>();
    panel->content = GameObject::Create("Content", panelObject);
    panel->content->SetActive(false);

    // The fields are filled inside the template so that the selector has them all before its first
    // frame.
    GameObject* obj = Instantiate(
        [&](GameObject* parent) {
          GameObject* root = GameObject::Create("GameSelector", parent);
          auto* selector = root->AddComponent<GameSelector>();
          GamePreset preset;
          preset.name = kGameId;
          // The board setup is captured by value, because the template object outlives the local
          // variable it came from.
          preset.gameTemplate = [this, s](GameObject* /*parent*/) { return BuildBoard(s)->gameObject(); };
          preset.boosters = {&clear_, &booker_};
          selector->presets = {std::move(preset)};
          selector->boosterTemplate = ButtonTemplate();
          selector->boostersParent = bar;
          selector->boostersBlocker = blocker;
          selector->boostersPanel = panel;
          selector->boardParent = canvas;
          selector->highlightSortingOrder = 40;
          return root;
        },
        canvas);
    Frame();
    // This has to follow the frame, since the board comes into being when the selector uses its
    // gameTemplate.
    board->executeBoosters = true;
    blocker_ = blockerObject;
    return obj->GetComponent<GameSelector>();
  }

  // Adds one held piece through the controller, which also refreshes that booster's own button.
  // The Booker test below contrasts this with a purchase recorded directly in UserProgress.
  void Hold(const BoosterPreset& p) { BoostersController::Instance().OnBoosterPurchased(p); }

  BoosterPreset clear_;
  BoosterPreset booker_;
  GameObject* blocker_ = nullptr;
};

TEST_F(GameSelectorTest, BuildsOneButtonPerBoosterAndABookerShowsNeitherIconNorCount) {
  GameSelector* selector =
      Build({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 . . ."});
  ASSERT_EQ(selector->Boosters().size(), 2U);
  BoosterButton* clear = selector->Boosters()[0].Get();
  BoosterButton* booker = selector->Boosters()[1].Get();
  EXPECT_EQ(clear->gameObject()->name, "BoosterClearBrick");
  EXPECT_EQ(booker->gameObject()->name, "BoosterBooker");
  // The icon shows although no piece is held, so its absence on the Booker comes from the
  // booster's type and not from an empty stock.
  EXPECT_TRUE(clear->gameObject()->GetChild(0)->activeSelf());
  EXPECT_FALSE(booker->gameObject()->GetChild(0)->activeSelf());
  EXPECT_FALSE(booker->gameObject()->GetChild(1)->activeSelf());
  EXPECT_TRUE(booker->gameObject()->GetChild(2)->activeSelf()) << "not held: the empty look";
}

TEST_F(GameSelectorTest, AnArmedBookerLiftsNothingAndOnlyTheBlockerAnswers) {
  GameSelector* selector =
      Build({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 . . ."});
  Hold(booker_);
  // The piece was handed out first, so this press arms the Booker.
  selector->Boosters()[1]->button->Press();
  EXPECT_TRUE(blocker_->activeSelf());
  EXPECT_TRUE(board->isBoosterSelected);
  // A lifted brick would carry a SortingOrderApplier; its absence shows that no brick was raised
  // as a target.
  EXPECT_EQ(board->BrickAt({0, 0})->GetComponent<SortingOrderApplier>(), nullptr);
  // A brick's click and the down command do nothing with a Booker armed.
  board->OnHighlightedTargetClick(board->BrickAt({0, 0}));
  InputDown();
  Step(1);
  EXPECT_EQ(board->targetClicks, 0);
  // The piece is still held, so neither the click nor the down command used it up.
  EXPECT_EQ(BoostersController::Instance().GetBoosterPurchaseCount(booker_), 1);
  // Pressing the blocker is the way to put an armed Booker down again.
  blocker_->GetComponent<Button>()->Press();
  EXPECT_FALSE(blocker_->activeSelf());
  EXPECT_FALSE(board->isBoosterSelected);
}

TEST_F(GameSelectorTest, AUseRefreshesEveryButtonAndAPurchaseOnlyTheBoughtOne) {
  GameSelector* selector =
      Build({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", "2 4 . . ."});
  Hold(clear_);
  BoosterButton* clear = selector->Boosters()[0].Get();
  BoosterButton* booker = selector->Boosters()[1].Get();
  EXPECT_EQ(clear->countText->text, "1");
  // Bought behind the bar's back: the Booker's look changes only on the next refresh.
  UserProgress::Current().OnItemPurchased(BoostersController::Instance().ItemName(booker_));
  EXPECT_TRUE(booker->counterEmpty->activeSelf());
  clear->button->Press();
  ASSERT_TRUE(board->isBoosterSelected);
  // Clicks the right-hand brick of the bottom row by its position on the screen, which spends the
  // single piece held.
  ClickAt(CellCentre({1, 0}));
  Step(1);
  EXPECT_FALSE(board->isBoosterSelected);
  EXPECT_TRUE(clear->counterEmpty->activeSelf());
  EXPECT_FALSE(booker->counterEmpty->activeSelf()) << "every button follows a use";
  // The applier component stays on the button after the use; what has gone is the canvas it made
  // for the raised layer.
  EXPECT_EQ(clear->gameObject()->GetComponent<SortingOrderApplier>()->canvas.Get(), nullptr)
      << "the armed button's layer is gone";
}

}  // namespace
}  // namespace quarrow::test
