// The games of the real game scene: choosing, stepping between and unlocking games, and the
// game-over dialog with its last-chance offer, as the player meets them.
#include "app/GamesScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/BoostersScreen.h"
#include "app/GameScene.h"
#include "app/GameScreen.h"
#include "board/GameController_Quarrow.h"
#include "boosters/BoostersController.h"
#include "boosters/GameOverAds.h"
#include "common/GameSceneFixture.h"
#include "economy/MonetizeButton.h"
#include "platform/Animator.h"
#include "platform/HouseAds.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/ReviewPromptSystem.h"
#include "shell/GameSelector.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

namespace G = GamesNames;
// Each test writes progress into PlayerPrefs, builds the scene from it, then drives it with keys,
// clicks, stepped time or direct calls, and reads back what is shown and what the progress holds.
// The stored state has to be in place before the scene loads, and a test that loads several times
// calls Forget first so that the next load reads the store instead of progress already in memory.
// Game-over tests start one landing short of the end and let EndGame play that landing. The
// helpers look objects up again at each call, because stepping between games or paying for one
// replaces the board.
const std::vector<std::string> kGames = {"Corvane", "Lumbra", "Fennick", "Tobrin"};

class GamesScreenTest : public test::GameSceneFixture {
 protected:
  // The arguments are pasted into the JSON unescaped, so items must already be a comma-separated
  // list of quoted ids. A failed ASSERT here returns from this helper only; the calling test
  // carries on.
  static void StoreProgress(const std::string& gameId, int coins, const std::string& items = "") {
    ASSERT_EQ(PlayerPrefs::SetString(kUserProgressKey, R"({"currentGameId":")" + gameId + R"(","coins":)" +
                                                           std::to_string(coins) + R"(,"purchasedItems":[)" + items +
                                                           "]}"),
              SaveResult::Saved);
  }
  // A Corvane game whose centre column stands up to row 6: the next landing ends it.
  static void StoreAlmostOver(int coins, std::int64_t score = 0, std::int64_t topScoreInfinite = 0) {
    GameStateQuarrow record;
    record.SetTopScoreInfinite(topScoreInfinite);
    // Cells are stored column by column, x * 8 + y on a board of 5 columns and 8 rows, and 0 is an
    // empty cell.
    std::vector<std::int64_t> field(5 * 8, 0);
    // The numbers alternate so that no two neighbours match and merge.
    const std::int64_t column[] = {2, 4, 2, 4, 2, 4, 2};
    for (int y = 0; y < 7; ++y) {
      // Column 2 starts at index 16, so rows 0 to 6 fill indices 16 to 22 and leave 23, the top
      // cell, empty.
      field[static_cast<std::size_t>(2 * 8 + y)] = column[y];
    }
    record.SetField(field);
    // The waiting brick sits in the column's one free cell. Its 8 does not match the 2 in row 6,
    // so it lands without a merge and the column is full.
    record.SetCurrentBrickCoords({2, 7});
    record.SetCurrentBrick(8);
    record.SetHighestBrick(8);
    record.SetNextBrick(2);
    record.SetStartIndex(1);
    record.SetEndIndex(3);
    // A score of 0 skips SetScore, so nothing has been loaded and there is nothing to forget.
    if (score != 0) {
      // Setting a score posts it through the progress, which loads it: forget that load.
      record.SetScore(score);
      Forget();
      // The best as given, also below the score (as a game state from the cloud leaves it).
      record.SetTopScoreInfinite(topScoreInfinite);
    }
    // A game's record is stored under its own id, apart from the progress entry that names the
    // current game.
    ASSERT_EQ(PlayerPrefs::SetString("Corvane", record.ToJson()), SaveResult::Saved);
    StoreProgress("Corvane", coins);
  }

  void Load() { LoadGameScene(); }
  // Drops the brick onto the full column and lets the dialog open.
  void EndGame() {
    // The brick already waits above the centre column, so no sideways move is needed before the
    // drop.
    Key(KeyCode::DownArrow);
    // Frames run one by one and stop as soon as the dialog is up, so little of the offer's time
    // has passed on return; the limit of 120 keeps a dialog that never opens from hanging the
    // test.
    for (int i = 0; i < 120 && Active(G::Dialog) == nullptr; ++i) {
      Frame();
    }
    ASSERT_NE(Active(G::Dialog), nullptr);
    // The board still counts as animating while the dialog waits for an answer; a revive is what
    // sets it free again.
    ASSERT_TRUE(Board()->IsAnimating());
  }

  [[nodiscard]] static bool Shown(const std::string& name) { return Active(name) != nullptr; }
  [[nodiscard]] static GameController_Quarrow* Board() { return FindObjectOfType<GameController_Quarrow>(); }
  [[nodiscard]] static GameSelector* Selector() { return FindObjectOfType<GameSelector>(); }
  // Goes through the selector's reference, which lets a test call the dialog's methods directly
  // instead of clicking.
  [[nodiscard]] static GameOverAds* Dialog() { return Selector()->gameOver.Get(); }
  [[nodiscard]] static std::string NameShown() { return Active(G::GameName)->GetComponent<Text>()->text; }
  [[nodiscard]] static std::string Layout() { return Board()->fieldAnimator->CurrentClip(); }
  [[nodiscard]] static int Coins() { return UserProgress::Current().Coins(); }
  [[nodiscard]] static GameStateQuarrow* Record(const std::string& id) {
    return UserProgress::Current().GetGameState<GameStateQuarrow>(id);
  }
  // Indices of the page indicators that are on.
  [[nodiscard]] static std::vector<int> IndicatorsOn() {
    // Collects every lit index rather than the first, so comparing with a one-element list also
    // proves that no second indicator is on.
    std::vector<int> on;
    const std::vector<Ref<Toggle>>& toggles = Selector()->Toggles();
    for (std::size_t i = 0; i < toggles.size(); ++i) {
      if (toggles[i]->isOn()) {
        on.push_back(static_cast<int>(i));
      }
    }
    return on;
  }
};

TEST_F(GamesScreenTest, TheStoredGameIsBuiltAndAnIdOfNoGameFallsBackToTheFirst) {
  struct Case {
    const char* stored;
    int index;
  };
  // An empty id and an unknown one both end at index 0, while known ids keep their place in
  // kGames.
  for (const Case& c : {Case{"", 0}, Case{"Nowhere", 0}, Case{"Lumbra", 1}, Case{"Tobrin", 3}}) {
    SCOPED_TRACE(c.stored);
    Forget();
    StoreProgress(c.stored, 0);
    Load();
    const std::string& id = kGames[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(Selector()->currentGameIndex, c.index);
    EXPECT_EQ(NameShown(), id);
    EXPECT_EQ(Board()->gameObject()->name, id);
    // The fallback is written back too: after "Nowhere" the progress names "Corvane".
    EXPECT_EQ(UserProgress::Current().CurrentGameId(), id);
    EXPECT_EQ(Selector()->Toggles().size(), kGames.size());
    EXPECT_EQ(IndicatorsOn(), std::vector<int>{c.index});
    EXPECT_TRUE(Shown(G::Next));
    EXPECT_TRUE(Shown(G::Previous));
  }
}

TEST_F(GamesScreenTest, OneGameHasNoIndicatorsAndNoSteps) {
  // Lumbra is not among the games built below, so the selector has to fall back to its only one.
  StoreProgress("Lumbra", 0);
  {
    BuildScope scope;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* frame = GameObject::Create("PlayFrame", canvas);
    frame->transform().StretchToParent();
    const GamePresetValues corvane = LoadGamePreset("Corvane");
    BuildGameSelector(canvas, frame, corvane, "Corvane", MakeCorvaneBoardTemplate(corvane));
  }
  Frame();
  EXPECT_EQ(Selector()->currentGameIndex, 0);
  EXPECT_EQ(UserProgress::Current().CurrentGameId(), "Corvane");
  EXPECT_TRUE(Selector()->Toggles().empty());
  // The indicator container itself stays active, as Active finds it; it just holds no children.
  EXPECT_EQ(Active(G::Indicators)->childCount(), 0);
  EXPECT_FALSE(Shown(G::Next));
  EXPECT_FALSE(Shown(G::Previous));
  EXPECT_EQ(NameShown(), "Corvane");
}

TEST_F(GamesScreenTest, NextAndPreviousWrapAroundAndEveryGameKeepsItsOwnGameAndThemes) {
  StoreProgress("Corvane", 0);
  Load();
  // One step left, then a drop, gives this game a field that differs from a fresh one.
  Key(KeyCode::LeftArrow);
  Key(KeyCode::DownArrow);
  Step(2);
  const std::vector<std::int64_t> corvane = Record("Corvane")->GetField();
  // An empty field would make the comparison at the end pass even if the game had been lost.
  ASSERT_NE(corvane, std::vector<std::int64_t>(corvane.size(), 0));
  EXPECT_EQ(ThemeController::Instance().CurrentTheme().name, "Midnight");

  // From index 0 the step back wraps to 3, and the next step forward wraps from 3 to 0.
  Click(G::Previous);
  EXPECT_EQ(NameShown(), "Tobrin");
  EXPECT_EQ(IndicatorsOn(), std::vector<int>{3});
  Click(G::Next);
  EXPECT_EQ(NameShown(), "Corvane");
  Click(G::Next);
  EXPECT_EQ(NameShown(), "Lumbra");
  // Lumbra has its own board size, 4 x 6, against Corvane's 5 x 8.
  EXPECT_EQ(Board()->bricksCount, (Vector2Int{4, 6}));
  EXPECT_EQ(ThemeController::Instance().CurrentTheme().name, "Moss");
  EXPECT_EQ(Time::timeScale(), 1);
  Click(G::Previous);
  Step(0.5F);
  EXPECT_EQ(NameShown(), "Corvane");
  EXPECT_EQ(ThemeController::Instance().CurrentTheme().name, "Midnight");
  EXPECT_EQ(Record("Corvane")->GetField(), corvane);
  // One board at a time: the one left behind was destroyed at once.
  EXPECT_EQ(FindObjectsOfType<GameController_Quarrow>().size(), 1U);
}

TEST_F(GamesScreenTest, ALockedGameIsFrozenBehindItsPriceAndPaymentBuildsItAnew) {
  // The coins equal the price exactly, so the purchase must succeed at the boundary and leave 0.
  StoreProgress("Fennick", 300);
  Load();
  Step(0.5F);
  GameController_Quarrow* locked = Board();
  EXPECT_EQ(NameShown(), "Fennick");
  // A time scale of 0 stops play, yet the layout animation below still has to advance during the
  // half second stepped above.
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(Layout(), GameSelector::kMiddle);
  EXPECT_LT(locked->transform().localScale.x, 1) << "the layout animates with play frozen";
  EXPECT_TRUE(Shown(G::Cover));
  EXPECT_TRUE(Shown(G::Locked));
  EXPECT_EQ(Active("GamePrice")->GetComponentInChildren<Text>()->text, "300");
  // The selector does not listen to a locked board; the review prompt's own listener may.
  EXPECT_EQ(locked->GameOver.Count(), FindObjectsOfType<ReviewPromptSystem>().size());
  EXPECT_FALSE(Shown("BoostersBar"));

  // The handle is kept because the old board is destroyed by the purchase; a pointer could not
  // tell the boards apart, since a new object may reuse the address.
  const ObjectHandle before = locked->gameObject()->Handle();
  Click(MonetizeButtonNames::Buy);
  Step(0.5F);
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(UserProgress::Current().IsItemPurchased("Fennick"));
  ASSERT_NE(Board(), nullptr);
  EXPECT_NE(Board()->gameObject()->Handle(), before);
  // The full 6 x 10 board is there at once, without loading the scene again.
  EXPECT_EQ(Board()->bricksCount, (Vector2Int{6, 10}));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Layout(), GameSelector::kBig);
  EXPECT_EQ(Board()->GameOver.Count(), 1U);
  EXPECT_FALSE(Shown(G::Cover));
  EXPECT_FALSE(Shown(G::Locked));
  EXPECT_TRUE(Shown("BoostersBar"));
}

TEST_F(GamesScreenTest, TheOfferIsCoinsFromOneHundredElseAVideo) {
  struct Case {
    int coins;
    const char* offer;
    const char* other;
  };
  // The two cases sit on either side of the price. The case with 100 coins has to stay last,
  // because the code after the loop clicks the offer that its scene leaves open.
  for (const Case& c :
       {Case{99, G::ReviveWithVideo, G::ReviveWithCoins}, Case{100, G::ReviveWithCoins, G::ReviveWithVideo}}) {
    SCOPED_TRACE(c.coins);
    Forget();
    StoreAlmostOver(c.coins);
    Load();
    EndGame();
    EXPECT_TRUE(Shown(c.offer));
    EXPECT_FALSE(Shown(c.other));
    EXPECT_FALSE(Shown(G::Restart));
    EXPECT_FALSE(Shown("BoostersBar"));
    EXPECT_TRUE(Shown(G::Cover));
    EXPECT_TRUE(Shown("TopBar")) << "the coins, the sound and the menu stay at hand";
  }
  // 100 coins pay the revive and leave none; play goes on.
  Click(G::ReviveWithCoins);
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(Shown(G::Dialog));
  // Gives the revive a second to finish before the board is expected to be idle and back in its
  // large layout.
  Step(1);
  EXPECT_FALSE(Record("Corvane")->IsGameOver());
  EXPECT_FALSE(Board()->IsAnimating());
  EXPECT_EQ(Layout(), GameSelector::kBig);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Shown("BoostersBar"));
}

TEST_F(GamesScreenTest, TheDialogAccountsForTheGameAndANewGameStartsTheCoinTallyAgain) {
  struct Case {
    std::int64_t score;
    std::int64_t best;
    bool newBest;
  };
  // Reaching the old best counts as a new best, as 200 against 200 shows, but a score of 0 does
  // not, even when the best is 0 as well.
  for (const Case& c : {Case{120, 200, false}, Case{200, 200, true}, Case{250, 200, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.score << " against a best of " << c.best);
    Forget();
    StoreAlmostOver(0, c.score, c.best);
    Load();
    // Coins won by merges in this game count; coins spent or given elsewhere do not.
    UserProgress::Current().EarnCoins("Corvane", 3);
    // The balance becomes 43 here, while the dialog must still report only the 3 earned by play.
    UserProgress::Current().SetCoins(UserProgress::Current().Coins() + 40);
    EndGame();
    EXPECT_EQ(Active(G::FinalScore)->GetComponent<Text>()->text, "Score " + std::to_string(c.score));
    EXPECT_EQ(Shown(G::NewBest), c.newBest);
    EXPECT_EQ(Active(GameScreenNames::TopScore)->GetComponent<Text>()->text, std::to_string(std::max(c.score, c.best)))
        << "the best card agrees with the dialog";
    // The 8 is the stored highest brick; the bricks in the column go no higher than 4.
    EXPECT_EQ(Active(G::GameDetails)->GetComponent<Text>()->text, "Highest brick 8   ·   Coins +3");
  }
  // Ends the offer without waiting for its timer, which brings up the restart button clicked next.
  Dialog()->Skip();
  Frame();
  Click(G::Restart);
  Frame();
  EXPECT_FALSE(Shown(G::Dialog));
  EXPECT_EQ(UserProgress::Current().CoinsEarnedInGame("Corvane"), 0);
}

TEST_F(GamesScreenTest, EscapeOverAFinishedGameOpensAMenuThatOffersNoResume) {
  namespace M = GameScreenNames;
  StoreAlmostOver(0, 40);
  Load();
  struct Case {
    const char* when;
    const char* title;
    const char* first;
  };
  // Both cases run in one scene without a reload, so "running" must come first: the second case
  // ends the game that the first left in play.
  for (const Case& c : {Case{"running", "Paused", "Resume"}, Case{"over", "Game over", "Back to the result"}}) {
    SCOPED_TRACE(c.when);
    if (std::string(c.when) == "over") {
      EndGame();
    }
    Key(KeyCode::Escape);
    ASSERT_TRUE(Shown(M::Menu));
    EXPECT_EQ(Active(M::MenuTitle)->GetComponent<Text>()->text, c.title);
    EXPECT_EQ(Active(M::ResumeButton)->GetComponentInChildren<Text>()->text, c.first);
    EXPECT_TRUE(Shown(M::RestartButton));
    Key(KeyCode::Escape);
    EXPECT_FALSE(Shown(M::Menu));
  }
  // The first button closes the menu over the result, as Enter presses it.
  Key(KeyCode::Escape);
  Key(KeyCode::Return);
  EXPECT_FALSE(Shown(M::Menu));
  EXPECT_TRUE(Shown(G::Dialog)) << "closing the menu leaves the game-over dialog up";
}

TEST_F(GamesScreenTest, TheOfferRunsOutAfterTenSecondsAndATenthThenPlayAgainRestarts) {
  StoreAlmostOver(0);
  Load();
  EndGame();
  GameObject* bar = Active(G::TimeBar);
  // The full width is read before time is stepped, as the bar shrinks with the time left.
  const float full = bar->transform().sizeDelta.x;
  Step(5);
  // Half of ten seconds is gone. The tolerance of 2% covers the frames that pass around the
  // opening of the dialog.
  EXPECT_NEAR(bar->transform().sizeDelta.x, full / 2, full * 0.02F);
  // Brings the total to 9.95 s, just short of an empty bar.
  Step(4.95F);
  EXPECT_TRUE(Shown(G::ReviveWithVideo));
  Step(0.1F);  // 10.05 s: the bar is empty, the offer still stands
  EXPECT_TRUE(Shown(G::ReviveWithVideo));
  EXPECT_FALSE(Shown(G::Restart));
  // The total is now 10.15 s, past the limit of 10.1 s, so the offer gives way to the restart
  // button.
  Step(0.1F);
  EXPECT_FALSE(Shown(G::ReviveWithVideo));
  EXPECT_TRUE(Shown(G::Restart));
  EXPECT_TRUE(Shown(G::Dialog));
  Click(G::Restart);
  Frame();
  EXPECT_FALSE(Shown(G::Dialog));
  EXPECT_FALSE(Record("Corvane")->IsGameOver());
}

TEST_F(GamesScreenTest, ACoinsClickInTheFrameTheOfferEndsTakesNoCoinsWithoutARevive) {
  StoreAlmostOver(150);
  Load();
  EndGame();
  GameOverAds* dialog = Dialog();
  // Both handlers are called directly with no frame between them, which puts the timeout and the
  // click in the same frame, timeout first. With 150 coins the revive could be afforded, so only
  // the ended offer can stop the payment.
  dialog->OnTimerOver();
  dialog->OnWithCoinsClick();
  EXPECT_EQ(Coins(), 150);
  EXPECT_TRUE(Record("Corvane")->IsGameOver());
  EXPECT_TRUE(Shown(G::Restart));
}

TEST_F(GamesScreenTest, MaximizingWhileTheDialogShowsKeepsTheBoardBehindIt) {
  StoreAlmostOver(0);
  Load();
  EndGame();
  // Minimizing freezes time, which the next assertion confirms, so the later check shows that
  // maximizing did not start it again.
  Selector()->MinimizeCurrentGame(true);
  ASSERT_EQ(Time::timeScale(), 0);
  Selector()->MaximizeCurrentGame();
  Frame();
  EXPECT_EQ(Layout(), GameSelector::kMiddle);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Shown(G::Cover));
  EXPECT_FALSE(Shown("BoostersBar"));
  EXPECT_TRUE(Shown(G::Navigation));
  // The board stays frozen, but the offer still runs out.
  Step(10.2F);
  EXPECT_TRUE(Shown(G::Restart));
  // Stepping to another game closes the dialog.
  Click(G::Next);
  EXPECT_FALSE(Shown(G::Dialog));
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(GamesScreenTest, AWatchedHouseVideoRevivesAndTheNextGameOverOffersAgain) {
  // Registers the house ads for this test only. The destructor also runs when an ASSERT leaves the
  // test early, so later tests do not find a pointer to a destroyed object.
  struct HouseScope {
    // As a member, it is constructed before the constructor body registers it and destroyed after
    // the destructor body has unregistered it.
    HouseAds house{HouseAds::Mode::House, HouseAds::Placements{{"Rewarded_Android"}, {"Interstitial_Android"}}};
    HouseScope() {
      AdNetworks::Use(&house);
      VideoAdsSdk::Use(&house);
    }
    ~HouseScope() {
      AdNetworks::Use(nullptr);
      VideoAdsSdk::Use(nullptr);
    }
    // A copy would clear the registration when destroyed, while the first object was still in use.
    HouseScope(const HouseScope&) = delete;
    HouseScope& operator=(const HouseScope&) = delete;
  } scope;
  HouseAds& house = scope.house;
  StoreAlmostOver(0);
  Load();
  Step(0.5F);
  EndGame();
  Click(G::ReviveWithVideo);
  ASSERT_TRUE(house.IsShowing());
  // Runs half a second past the video's length, so that its end and the reward are both handled.
  Step(HouseAds::kVideoSeconds + 0.5F);
  EXPECT_FALSE(Shown(G::Dialog));
  Step(1);
  EXPECT_FALSE(Record("Corvane")->IsGameOver());
  // No snapshots remain after the revive.
  EXPECT_EQ(Record("Corvane")->SnapshotCount(), 0U);
  // Bricks dropped into the centre column until the game ends again.
  for (int i = 0; i < 80 && !Shown(G::Dialog); ++i) {
    Key(KeyCode::DownArrow);
    Step(1.2F);
  }
  EXPECT_TRUE(Shown(G::Dialog));
  EXPECT_TRUE(Shown(G::ReviveWithVideo));
}

}  // namespace
}  // namespace quarrow
