// The theme picker on a small scene of its own: tiles and check marks, what a tile shows for
// each kind of price, trying on, keeping and buying themes, what closing stores, and a
// theme kept before the board has claimed its record.
#include "themes/ThemePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/AdsController.h"
#include "economy/EconomyFixture.h"
#include "economy/MonetizeButton.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "themes/ThemeController.h"
#include "themes/ThemePreview.h"

namespace quarrow {
namespace {

// Drives the theme picker through its toggle, tiles and purchase buttons, and checks the current
// theme, the stored record and the purchases. SetUp writes two small collections and starts a game
// without a choice; BuildPanel then makes the scene, and Open, ClickTile and Close each let a
// frame pass. Current asks the live controller while StoredThemeId parses the stored text, which
// tells a theme being tried on from one that is kept. Restart drops the loaded objects, so later
// reads come from the store.
constexpr const char* kGameId = "Corvane";

// Builds the JSON of one theme. The price is inserted as raw JSON, and extra follows the last
// property, so it must be empty or begin with a comma. Slate gets a field colour of its own, which
// lets a tile that shows the wrong theme stand out.
std::string Theme(const std::string& name, int key, const std::string& price, const char* extra = "") {
  return R"({"name": ")" + name + R"(", "key": )" + std::to_string(key) + R"(, "price": )" + price +
         R"(, "label": {"labelType": "Text"}, "labelColors": ["#FFFFFF"],
      "spriteColors": ["#102030", "#203040"], "buttonColors": ["#110000", "#220000"],
      "emptyColor": "#000000", "fieldColor": "#)" +
         std::string(name == "Slate" ? "333333" : "444444") + R"(", "text": "#EEEEEE",
      "backgroundColor": "#101010")" +
         extra + "}";
}

// Covers each kind of price: free, videos, coins, and a video price of 0. The order matters,
// because Slate comes first and is both the default and the fallback. Keys 0 and 8 lie just
// outside the range that unlocks achievements.
const std::string kCollection = R"({"themes": [)" + Theme("Slate", 0, R"({"type": "Coins", "value": 0})") + "," +
                                Theme("Beacon", 2, R"({"type": "Coins", "value": 0})", R"(, "colorBlindSafe": true)") +
                                "," + Theme("Ember", 3, R"({"type": "Ads", "value": 5})") + "," +
                                Theme("Fern", 8, R"({"type": "Coins", "value": 300})") + "," +
                                Theme("Dusk", 7, R"({"type": "Ads", "value": 0})") + "]}";

class ThemePanelTest : public test::EconomyFixture {
 protected:
  void SetUp() override {
    // The collections are written first, so they are in place before anything loads a theme.
    assets_.Write("Themes/ThemesCollectionCorvane.json", kCollection);
    assets_.Write("Themes/ThemesCollectionTarn.json", R"({"themes": [)" +
                                                          Theme("Moss", 0, R"({"type": "Coins", "value": 0})") + "," +
                                                          Theme("Fjord", 4, R"({"type": "Coins", "value": 0})") + "]}");
    EconomyFixture::SetUp();
    StartGame("");
  }

  // The current game with a record of the board's own class choosing themeId (none: "").
  static void StartGame(const std::string& themeId, const std::string& gameId = kGameId) {
    UserProgress& progress = UserProgress::Current();
    progress.SetCurrentGameId(gameId);
    // Puts a fresh record in place of whatever the game had, and saves it so that a restart finds
    // it. The progress takes ownership of the record.
    auto record = std::make_unique<GameStateQuarrow>();
    record->SetThemeId(themeId);
    progress.SetGameState(gameId, std::move(record));
    progress.SaveGameState(gameId);
  }

  // A restart: the next read of progress and themes comes from the store.
  static void Restart() {
    // The controller goes first, while the progress it listens to still exists.
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  // Reads the text stored under the game's id and parses it into a separate record, so a change
  // that was made in memory but not saved does not show.
  static std::string StoredThemeId() {
    GameStateQuarrow record;
    std::string error;
    EXPECT_TRUE(record.FromJson(PlayerPrefs::GetString(kGameId), error)) << error;
    return record.ThemeId();
  }

  // Searches the collection of the current game only, so a theme of the other game is reported as
  // a failure.
  static ThemePtr ThemeNamed(const std::string& name) {
    for (const ThemePtr& t : ThemeController::Instance().GetThemes()) {
      if (t->name == name) {
        return t;
      }
    }
    ADD_FAILURE() << "no theme " << name;
    return nullptr;
  }
  static std::string Current() { return ThemeController::Instance().CurrentTheme().name; }

  // The panel with tiles of three sample bricks, one background, a price, a video icon, a
  // coin icon and two check marks; opened and closed through its toggle.
  void BuildPanel() {
    // Built as a template, so that the panel wakes with its fields set.
    Instantiate(
        [this](GameObject* root) {
          GameObject* layer = GameObject::Create("Layer", root);
          GameObject* toggleObject = GameObject::Create("Toggle", root);
          toggle_ = toggleObject->AddComponent<Toggle>();
          GameObject* content = GameObject::Create("Content", layer);
          // Starts hidden, so the panel is closed until the toggle is switched on.
          content->SetActive(false);
          GameObject* tiles = GameObject::Create("Tiles", content);
          play_ = GameObject::Create("Play", content);
          pay_ = BuildMonetizeButton(content, {300, 72});
          monetize_ = pay_->gameObject();

          // The panel sits on the layer and not on the content it hides, so it stays active while
          // closed.
          panel_ = layer->AddComponent<ThemePanel>();
          panel_->showToggle = toggle_;
          panel_->content = content;
          panel_->themePreviewParent = tiles;
          panel_->playButton = play_;
          panel_->monetizeButton = pay_;
          // The panel calls this for each tile it makes, then renames the tile after its theme;
          // the name given here does not last.
          panel_->themePreviewTemplate = [](GameObject* parent) {
            GameObject* tile = GameObject::Create("Tile", parent);
            auto* preview = tile->AddComponent<ThemePreview>();
            tile->AddComponent<Image>();
            preview->button = tile->AddComponent<Button>();
            // Three bricks against palettes of two colours, so that the last brick runs past the
            // end of the palette.
            for (int i = 0; i < 3; ++i) {
              preview->bricks.emplace_back(GameObject::Create("Brick", tile)->AddComponent<Image>());
            }
            preview->background.emplace_back(GameObject::Create("Board", tile)->AddComponent<Image>());
            preview->price = GameObject::Create("Price", tile)->AddComponent<Text>();
            preview->ads = GameObject::Create("Video", tile)->AddComponent<Image>();
            preview->coinIcon = GameObject::Create("Coin", tile);
            preview->kind = GameObject::Create("Kind", tile)->AddComponent<Text>();
            // Two marks, so that Checked can tell whether they are switched together.
            preview->checkMarks = {GameObject::Create("Ring", tile), GameObject::Create("Badge", tile)};
            return tile;
          };
          return layer;
        },
        canvas);
    Frame();
  }

  void Open() {
    toggle_->SetIsOn(true);
    Frame();
  }
  void Close() {
    toggle_->SetIsOn(false);
    Frame();
  }
  // Finds a tile by the name the panel gives it. The result is null when no tile currently carries
  // that theme.
  [[nodiscard]] ThemePreview* Tile(const std::string& theme) const {
    for (const Ref<ThemePreview>& p : panel_->previews) {
      if (p->gameObject()->name == "ThemeTile" + theme) {
        return p.Get();
      }
    }
    return nullptr;
  }
  void ClickTile(const std::string& theme) {
    ThemePreview* tile = Tile(theme);
    // A failed ASSERT in a helper ends only the helper; the calling test goes on with its next
    // line.
    ASSERT_NE(tile, nullptr) << theme;
    tile->button->Press();
    Frame();
  }
  [[nodiscard]] std::vector<std::string> ActiveTiles() const {
    std::vector<std::string> names;
    for (const Ref<ThemePreview>& p : panel_->previews) {
      // Looks at the whole hierarchy, so tiles under the hidden content count as inactive whatever
      // their own flag says.
      if (p->gameObject()->activeInHierarchy()) {
        names.push_back(p->gameObject()->name);
      }
    }
    return names;
  }
  static bool Checked(const ThemePreview* tile) {
    const bool ring = tile->checkMarks[0]->activeSelf();
    EXPECT_EQ(ring, tile->checkMarks[1]->activeSelf());
    return ring;
  }
  // The theme counts as locked when the monetize button is shown. The check that it and the play
  // button differ runs at each call, so both or neither showing fails any test that asks.
  [[nodiscard]] bool Locked() const {
    EXPECT_NE(play_->activeSelf(), monetize_->activeSelf()) << "exactly one of play and monetize";
    return monetize_->activeSelf();
  }

  test::TempAssets assets_;
  MonetizeButton* pay_ = nullptr;
  ThemePanel* panel_ = nullptr;
  Toggle* toggle_ = nullptr;
  GameObject* play_ = nullptr;
  GameObject* monetize_ = nullptr;
};

TEST_F(ThemePanelTest, OpensWithOneTilePerThemeAndTheCheckMarksOnTheCurrentOne) {
  BuildPanel();
  // More tiles than the five themes of this collection; the three spare ones stay hidden after
  // opening.
  EXPECT_EQ(panel_->previews.size(), 8U) << "maxPresetsCount tiles, hidden until opened";
  EXPECT_TRUE(ActiveTiles().empty());
  Open();
  EXPECT_EQ(ActiveTiles(), (std::vector<std::string>{"ThemeTileSlate", "ThemeTileBeacon", "ThemeTileEmber",
                                                     "ThemeTileFern", "ThemeTileDusk"}));
  for (const char* name : {"Slate", "Beacon", "Ember", "Fern", "Dusk"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Checked(Tile(name)), std::string(name) == "Slate");
  }
  // Fern costs 300 coins and is not bought, yet a click makes it current straight away.
  ClickTile("Fern");
  EXPECT_EQ(Current(), "Fern") << "current at once";
  EXPECT_FALSE(Checked(Tile("Slate")));
  EXPECT_TRUE(Checked(Tile("Fern")));
  Close();
  EXPECT_TRUE(ActiveTiles().empty());
  EXPECT_FALSE(panel_->content->activeSelf());
}

TEST_F(ThemePanelTest, ATileShowsThePriceStillDueAndTheVideoIconOnlyForAVideoPrice) {
  UserProgress& progress = UserProgress::Current();
  // Credited before the panel is built, so the first display already has to subtract: 5 views less
  // 2 leaves 3.
  progress.SetItemPurchaseProgress("Ember", 2);
  BuildPanel();
  Open();
  struct Case {
    const char* theme;
    const char* price;
    bool video;
    bool coin;
    const char* kind;
  };
  const Case cases[] = {
      {"Slate", "", false, false, ""},  // free
      {"Beacon", "", false, false, "Colour-blind safe"},
      {"Ember", "3", true, false, ""},  // 2 of 5 views credited
      {"Fern", "300", false, true, ""},
      {"Dusk", "", false, false, ""},  // a video price of 0 is free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    const ThemePreview* tile = Tile(c.theme);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->price->text, c.price);
    EXPECT_EQ(tile->ads->gameObject()->activeSelf(), c.video);
    EXPECT_EQ(tile->coinIcon->activeSelf(), c.coin);
    EXPECT_EQ(tile->kind->text, c.kind);
    // Sample bricks past the palette's end repeat its last colour; the board takes the field colour.
    const ThemePtr theme = ThemeNamed(c.theme);
    EXPECT_EQ(tile->bricks[0]->color, theme->buttonColors[0]);
    EXPECT_EQ(tile->bricks[2]->color, theme->buttonColors[1]);
    EXPECT_EQ(tile->background[0]->color, theme->fieldColor);
  }
  // A bought theme shows nothing due, as soon as the purchase is announced.
  ThemeController::Instance().OnThemePurchased(ThemeNamed("Fern"));
  // No frame runs between the purchase and this check, so the tile must update during the
  // announcement itself.
  EXPECT_EQ(Tile("Fern")->price->text, "");
  EXPECT_FALSE(Tile("Fern")->coinIcon->activeSelf());
}

TEST_F(ThemePanelTest, ANegativePriceShowsNothingDueButIsLockedForThePanel) {
  BuildPanel();
  Open();
  // Works on a copy, because changing the name and price of the shared preset would alter the
  // controller's own collection.
  auto odd = std::make_shared<ThemePreset>(*ThemeNamed("Fern"));
  odd->name = "Odd";
  odd->price = {PriceType::Coins, -2};
  ThemePreview* tile = Tile("Fern");
  tile->SetTheme(odd);
  EXPECT_EQ(tile->price->text, "");
  EXPECT_FALSE(tile->coinIcon->activeSelf());
  // The tile hides a price below zero, but the panel does not treat it as free, so the theme still
  // goes through the monetize button.
  EXPECT_FALSE(ThemePanel::IsAvailable(*odd));
  tile->button->Press();
  // Handed to the monetize button as a price to pay (which a price below zero covers).
  EXPECT_EQ(pay_->Item(), "Odd");
  EXPECT_EQ(pay_->Price().value, -2);
}

TEST_F(ThemePanelTest, ALockedThemeIsTriedOnUntilThePanelClosesAndTheLastAvailableOneIsStored) {
  BuildPanel();
  Open();
  // Beacon is free, so it becomes the theme to return to. Ember needs five videos and is only
  // tried on.
  ClickTile("Beacon");
  EXPECT_FALSE(Locked());
  ClickTile("Ember");
  EXPECT_EQ(Current(), "Ember");
  EXPECT_TRUE(Locked());
  EXPECT_EQ(StoredThemeId(), "") << "nothing is stored while trying on";
  Close();
  // Closing puts the current theme back and stores that same theme, so the live state and the
  // record agree again.
  EXPECT_EQ(Current(), "Beacon");
  EXPECT_EQ(StoredThemeId(), "Beacon");
  Restart();
  EXPECT_EQ(Current(), "Beacon");
}

TEST_F(ThemePanelTest, AnAvailableThemeClickedIsKeptOnClosingAndAfterARestart) {
  BuildPanel();
  Open();
  // Dusk has a video price of 0, so it is available without any purchase being recorded.
  ClickTile("Dusk");
  EXPECT_FALSE(Locked());
  Close();
  EXPECT_EQ(StoredThemeId(), "Dusk");
  Restart();
  EXPECT_EQ(Current(), "Dusk");
}

TEST_F(ThemePanelTest, ClosingWithoutAnAvailableThemeFallsBackToTheFirstFreeOne) {
  // The stored choice is priced and was never bought (a cloud copy, or a hand-edited store).
  StartGame("Fern");
  // Makes the controller load the stored choice afresh, as it would at the next start.
  Restart();
  ASSERT_EQ(Current(), "Fern");
  BuildPanel();
  Open();
  EXPECT_TRUE(Locked());
  // Ember is locked as well, so no available theme has been picked since opening. Closing then
  // takes Slate, the first free one in the collection.
  ClickTile("Ember");
  Close();
  EXPECT_EQ(Current(), "Slate");
  EXPECT_EQ(StoredThemeId(), "Slate");
}

TEST_F(ThemePanelTest, AVideoPurchaseAfterSeveralOpeningsIsRecordedOnceWithItsAchievementOnce) {
  ads.video.SetReady(kRewarded, true);
  BuildPanel();
  // If each opening added another purchase listener, the purchase and its achievement would be
  // counted several times below.
  for (int i = 0; i < 3; ++i) {
    Open();
    ClickTile("Ember");
    Close();
  }
  Open();
  ClickTile("Ember");
  ASSERT_EQ(Shown(*pay_), "watch");
  // Drops earlier lines, so that only achievements unlocked by the videos are counted.
  log.Clear();
  for (int video = 1; video <= 5; ++video) {
    SCOPED_TRACE(video);
    // Asked before each video, the fifth included: four credited views out of five must still
    // leave the theme locked.
    EXPECT_TRUE(Locked());
    pay_->watchAds->Press();
    ads.video.FireFinished(kRewarded, ShowResult::Finished);
    Frame();
    // The price counts down 4, 3, 2, 1 and is empty after the fifth video.
    EXPECT_EQ(Tile("Ember")->price->text, video < 5 ? std::to_string(5 - video) : "");
  }
  EXPECT_EQ(UserProgress::Current().GetItemsPurchasedCount("Ember"), 1);
  int unlocks = 0;
  for (const LogLine& line : log.Lines()) {
    unlocks += line.text.find("UnlockAchievement") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(unlocks, 1);
  // The number follows Ember's key, 3, and not its place in the list.
  EXPECT_TRUE(log.Contains(std::string("UnlockAchievement ") + ServiceIds::AchievementTheme3));
  EXPECT_FALSE(Locked());
  EXPECT_EQ(StoredThemeId(), "Ember") << "stored at the purchase";
  Close();
  Restart();
  EXPECT_EQ(Current(), "Ember");
  EXPECT_TRUE(UserProgress::Current().IsItemPurchased("Ember"));
}

TEST_F(ThemePanelTest, ACoinPurchasePaysOnceAndAKeyOutsideOneToSevenUnlocksNothing) {
  SetCoins(500);
  BuildPanel();
  Open();
  ClickTile("Fern");
  ASSERT_EQ(Shown(*pay_), "buy");
  log.Clear();
  pay_->buy->Press();
  Frame();
  // 500 coins less the price of 300.
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(UserProgress::Current().GetItemsPurchasedCount("Fern"), 1);
  // Fern's key is 8, one past the last that has an achievement.
  EXPECT_FALSE(log.Contains("UnlockAchievement"));
  EXPECT_FALSE(Locked());
  EXPECT_FALSE(Tile("Fern")->coinIcon->activeSelf());
  // Back to a free theme and to the bought one: nothing is paid again.
  ClickTile("Slate");
  // Selecting the bought theme again must neither lock it nor take another 300 coins from the 200
  // left.
  ClickTile("Fern");
  EXPECT_FALSE(Locked());
  EXPECT_EQ(Coins(), 200);
  Close();
  EXPECT_EQ(StoredThemeId(), "Fern");
}

TEST_F(ThemePanelTest, VideosThatAlreadyCoverThePriceCompleteThePurchaseOnTheClick) {
  // All five videos were credited but the purchase was never recorded (the process ended
  // between the two writes).
  UserProgress::Current().SetItemPurchaseProgress("Ember", 5);
  BuildPanel();
  Open();
  // With 5 of 5 views credited nothing is due, so the click itself has to record the purchase
  // without another video.
  ClickTile("Ember");
  EXPECT_TRUE(UserProgress::Current().IsItemPurchased("Ember"));
  EXPECT_FALSE(Locked()) << "only the play button shows";
  Close();
  EXPECT_EQ(StoredThemeId(), "Ember");
}

TEST_F(ThemePanelTest, WhileShownThePanelIsTheAdsControllersThemePanel) {
  AdsController* controller = MakeController();
  BuildPanel();
  Open();
  EXPECT_EQ(controller->GetActiveMonetizeButton(), pay_);
  Close();
  // Closing has to clear the controller's reference as well, or it would go on pointing at the
  // button of a hidden panel.
  EXPECT_EQ(controller->GetActiveMonetizeButton(), nullptr);
  EXPECT_EQ(controller->themeMonetizeButton.Get(), nullptr);
}

TEST_F(ThemePanelTest, OnlyKeysOneToSevenUnlockAnAchievement) {
  struct Case {
    int key;
    const char* achievement;
  };
  // Checks both sides of each limit: 0 against 1 and 7 against 8, with a negative key as well.
  const Case cases[] = {{-1, nullptr},
                        {0, nullptr},
                        {1, ServiceIds::AchievementTheme1},
                        {3, ServiceIds::AchievementTheme3},
                        {7, ServiceIds::AchievementTheme7},
                        {8, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const char* got = ThemeAchievement(c.key);
    // Null is turned into "none" because std::string must not be built from a null pointer, and
    // comparing two char pointers directly would compare addresses instead of text.
    EXPECT_EQ(got == nullptr ? std::string("none") : std::string(got),
              c.achievement == nullptr ? std::string("none") : std::string(c.achievement));
  }
}

TEST_F(ThemePanelTest, EachGameKeepsItsOwnTheme) {
  BuildPanel();
  Open();
  ClickTile("Beacon");
  Close();
  // The same panel object is used for both games, so the tiles filled for Corvane must be filled
  // again with Tarn's two themes.
  StartGame("", "Tarn");  // switching games reloads the picker's collection
  Open();
  EXPECT_EQ(ActiveTiles(), (std::vector<std::string>{"ThemeTileMoss", "ThemeTileFjord"}));
  ClickTile("Fjord");
  Close();
  // Goes back without a restart first, then checks the same choice again from the store.
  UserProgress::Current().SetCurrentGameId(kGameId);
  EXPECT_EQ(Current(), "Beacon");
  Restart();
  EXPECT_EQ(Current(), "Beacon");
  UserProgress::Current().SetCurrentGameId("Tarn");
  EXPECT_EQ(Current(), "Fjord");
}

TEST_F(ThemePanelTest, AThemeKeptBeforeTheBoardClaimsItsRecordKeepsTheBoard) {
  // A stored game in progress; the controller's first read caches it as a plain record.
  GameStateQuarrow game;
  // The values differ from one another, so a field that is lost or swapped on the way shows up in
  // the comparisons below.
  game.SetField({2, 4, 8, 0});
  game.SetCurrentBrick(16);
  game.SetNextBrick(32);
  game.SetHighestBrick(64);
  game.SetStartIndex(2);
  game.SetEndIndex(5);
  // Written straight to the store and not through the progress, so the next read meets a record
  // that no board has claimed.
  ASSERT_EQ(PlayerPrefs::SetString(kGameId, game.ToJson()), SaveResult::Saved);
  Restart();
  // This read is part of the setup: it loads the controller, and with it the game's record, before
  // the board asks for it.
  ASSERT_EQ(Current(), "Slate");
  BuildPanel();
  Open();
  ClickTile("Beacon");
  Close();

  // Parsed with the board's own class, so the check fails if keeping the theme wrote back a record
  // without the board's fields.
  GameStateQuarrow stored;
  std::string error;
  ASSERT_TRUE(stored.FromJson(PlayerPrefs::GetString(kGameId), error)) << error;
  EXPECT_EQ(stored.ThemeId(), "Beacon");
  EXPECT_EQ(stored.GetField(), game.GetField());
  EXPECT_EQ(stored.CurrentBrick(), 16);
  EXPECT_EQ(stored.NextBrick(), 32);
  EXPECT_EQ(stored.HighestBrick(), 64);
  EXPECT_EQ(stored.StartIndex(), 2);
  EXPECT_EQ(stored.EndIndex(), 5);
  // The board then claims its record from the store, theme included.
  auto* claimed = UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
  ASSERT_NE(claimed, nullptr);
  EXPECT_EQ(claimed->NextBrick(), 32);
  EXPECT_EQ(claimed->ThemeId(), "Beacon");
}

}  // namespace
}  // namespace quarrow
