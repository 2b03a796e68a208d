// The services' screens drawn by the game: the leaderboards with the player's row marked,
// the achievements with their dates, the unlock toast, the review dialog of the Rate
// control, and the catalog asset they are built from.
#include "app/ServicesScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SignedInServices.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Review.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/ProgressFixture.h"
#include "progress/UserProgress.h"
#include "services/ServicesCatalog.h"
#include "services/UIController.h"
#include "shell/ScreenUtilities.h"

namespace quarrow {
namespace {

namespace N = ServicesScreenNames;

// Runs the screens against signed-in test services whose answers wait until DispatchCallbacks is
// called. A test can therefore look at the screens before an answer arrives, then dispatch and run
// a frame to see the result.
class ServicesScreensTest : public test::ProgressFixture {
 protected:
  // The order matters here. The old assets root is saved before it is replaced, the catalog is
  // loaded from the new root, and the canvas and menu exist before BuildServicesScreens puts the
  // screens over them. The last Frame lets the new objects settle before a test looks at them.
  void SetUp() override {
    previousRoot_ = Resources::Root();
    Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
    ServicesCatalog::Set(LoadServicesCatalog());
    ProgressFixture::SetUp();
    ReviewManager::Use(&review);
    services->playerName = "Ann";
    GameObject::Create("UIController")->AddComponent<UIController>();
    canvas = CreateCanvas();
    menu = GameObject::Create("Menu", canvas);
    BuildServicesScreens(canvas, menu);
    Frame();
  }
  void TearDown() override {
    // The manager holds a pointer to this fixture's own review member, so it is cleared before the
    // fixture goes away. The assets root is put back last, so that later tests read from where
    // they did before.
    ReviewManager::Use(nullptr);
    ProgressFixture::TearDown();
    Resources::SetRoot(previousRoot_);
  }
  // Walks the whole world, switched-off objects included, because many checks ask whether a hidden
  // screen or row is inactive. Of several objects with the same name the first one met is
  // returned, and null if there is none.
  [[nodiscard]] static GameObject* Find(const std::string& name) {
    GameObject* found = nullptr;
    World::Current().ForEachObject(
        [&](GameObject& o) {
          if (found == nullptr && o.name == name) {
            found = &o;
          }
        },
        true);
    return found;
  }
  [[nodiscard]] static std::string TextOf(GameObject* obj, const char* child) {
    GameObject* c = obj != nullptr ? obj->FindChild(child) : nullptr;
    const Text* t = c != nullptr ? c->GetComponent<Text>() : nullptr;
    return t != nullptr ? t->text : "<none>";
  }
  // Presses a button that must exist and be visible, then delivers the services' answers and runs
  // a frame, so the caller sees the finished result. A failed ASSERT here leaves only Press, and
  // the calling test goes on.
  void Press(const std::string& name) {
    GameObject* obj = Find(name);
    ASSERT_NE(obj, nullptr) << name;
    ASSERT_TRUE(obj->activeInHierarchy()) << name;
    obj->GetComponent<Button>()->Press();
    services->DispatchCallbacks();
    Frame();
  }

  // Asks for the leaderboards or achievements screen, as its menu button does.
  static void Show(const std::string& screen) {
    if (screen == N::LeaderboardsScreen) {
      UIController::Instance()->ButtonShowLeaderboards();
    } else {
      UIController::Instance()->ButtonShowAchievements();
    }
  }

  test::SignedInServices services;
  DesktopReviewManager review;
  GameObject* canvas = nullptr;
  GameObject* menu = nullptr;  // the screens are opened over it
  std::string previousRoot_;
};

TEST_F(ServicesScreensTest, TheLeaderboardsShowTheBestEntriesInRankOrderWithThePlayersRowMarked) {
  // The player's 1200 lies between Bob's 1500 and Cy's 300, so Ann has to appear as rank 2
  // although her score is stored apart from the others.
  const std::string board = ServiceIds::LeaderboardTopScoreInfinite;
  services->otherScores[board] = {{"Bob", 1500}, {"Cy", 300}};
  services->playerScores[board] = 1200;
  UIController::Instance()->ButtonShowLeaderboards();
  services->DispatchCallbacks();
  Frame();
  ASSERT_TRUE(Find(N::LeaderboardsScreen)->activeInHierarchy());
  // The list must hold exactly one board: opening the screen asks for the scores of the tab in
  // front and not for those of the other tabs.
  EXPECT_EQ(services->scoreRequests, std::vector<std::string>{board}) << "the running level type's tab first";
  const char* want[] = {"1.  Bob", "2.  Ann  (you)", "3.  Cy"};
  const char* values[] = {"1500", "1200", "300"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    GameObject* row = Find(LeaderboardRowName(i + 1));
    ASSERT_TRUE(row->activeInHierarchy());
    EXPECT_EQ(TextOf(row, "Name"), want[i]);
    EXPECT_EQ(TextOf(row, "Value"), values[i]);
  }
  // The row object exists even with no entry to show; three entries leave the fourth row switched
  // off.
  EXPECT_FALSE(Find(LeaderboardRowName(4))->activeInHierarchy());
  EXPECT_FALSE(Find(N::EmptyBoard)->activeInHierarchy());

  Press(LeaderboardTabName(1));  // the Simple top scores: none yet
  EXPECT_FALSE(Find(LeaderboardRowName(1))->activeInHierarchy());
  EXPECT_TRUE(Find(N::EmptyBoard)->activeInHierarchy());

  // The same button starts and ends the edit: the first press opens it, the posted text arrives in
  // the next frame, and the second press stores the name. The result is "Dee" and not "AnnDee", so
  // the typed text replaces the old name.
  Press(N::ChangeNameButton);
  world.PostText("Dee");
  Frame();
  Press(N::ChangeNameButton);
  EXPECT_EQ(services->playerName, "Dee");
  EXPECT_EQ(Find(N::PlayerName)->GetComponent<Text>()->text, "You play as Dee");

  // The close button is reached through this screen's own card, because Find would return the
  // first object of that name anywhere in the world.
  Find(N::LeaderboardsScreen)->FindChild("Card")->FindChild(N::CloseButton)->GetComponent<Button>()->Press();
  Frame();
  EXPECT_FALSE(Find(N::LeaderboardsScreen)->activeInHierarchy());
}

TEST_F(ServicesScreensTest, TheAchievementsShowEveryOneLockedOrWithItsDateAndAnUnlockShowsAToast) {
  UIController::UnlockAchievement(ServiceIds::AchievementOpenLink);
  GameObject* toast = Find(N::AchievementToast);
  EXPECT_FALSE(toast->activeInHierarchy()) << "the toast waits for the services' answer";
  services->DispatchCallbacks();
  Frame();
  ASSERT_TRUE(toast->activeInHierarchy());
  const ServicesCatalog& catalog = ServicesCatalog::Current();
  EXPECT_EQ(TextOf(toast, "Label"),
            "Achievement unlocked: " + catalog.Achievement(ServiceIds::AchievementOpenLink)->title);
  // Play goes on under it: a click on the toast reaches what lies below.
  GameObject* below = GameObject::Create("Below", canvas);
  // The button fills the canvas and comes first among its siblings, so it lies under the toast
  // wherever the toast is placed. It gets the click only if the toast lets it through.
  below->transform().StretchToParent();
  below->SetSiblingIndex(0);
  below->AddComponent<Image>();
  int clicks = 0;
  below->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  Vector3 corners[4];
  toast->transform().GetWorldCorners(corners);
  // Corners 0 and 2 are opposite each other, so their average is the centre: (10, 20) and (110,
  // 60) would give (60, 40).
  ClickAt({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  EXPECT_EQ(clicks, 1);
  // Nothing closes the toast here; it has to go away by itself within this step.
  Step(3);
  EXPECT_FALSE(toast->activeInHierarchy());

  // The date is set by hand so that the row has one to show. The check below reads only the start
  // of the status text and so does not depend on how a date is written.
  services->achievements[ServiceIds::AchievementOpenLink].date = 1'766'570'000;
  UIController::Instance()->ButtonShowAchievements();
  services->DispatchCallbacks();
  Frame();
  ASSERT_TRUE(Find(N::AchievementsScreen)->activeInHierarchy());
  // The count is asserted first, since the loop would pass without checking anything if the
  // catalog were empty.
  ASSERT_EQ(catalog.achievements.size(), 13U);
  for (std::size_t i = 0; i < catalog.achievements.size(); ++i) {
    SCOPED_TRACE(catalog.achievements[i].id);
    // Row names count from 1 while the catalog counts from 0, so entry 0 is shown in row 1.
    GameObject* row = Find(AchievementRowName(static_cast<int>(i) + 1));
    EXPECT_EQ(TextOf(row, "AchievementTitle"), catalog.achievements[i].title);
    EXPECT_EQ(TextOf(row, "Description"), catalog.achievements[i].description);
    const bool open = catalog.achievements[i].id == ServiceIds::AchievementOpenLink;
    // rfind with position 0 tests only the start of the text, so "Locked" is not found inside
    // "Unlocked".
    EXPECT_EQ(TextOf(row, "Status").rfind(open ? "Unlocked " : "Locked", 0), 0U) << TextOf(row, "Status");
  }
}

TEST_F(ServicesScreensTest, AScreenClosesWithTheMenuBelowIt) {
  for (const char* screen : {N::LeaderboardsScreen, N::AchievementsScreen}) {
    SCOPED_TRACE(screen);
    // The previous pass left the menu switched off, so it is switched on again before the next
    // screen is opened over it.
    menu->SetActive(true);
    Show(screen);
    Frame();
    ASSERT_TRUE(Find(screen)->activeInHierarchy());
    menu->SetActive(false);  // the back key closed the menu
    Frame();
    EXPECT_FALSE(Find(screen)->activeInHierarchy());
  }
}

// The back key over a screen opened from the menu closes the screen and leaves the menu
// open; the next one closes the menu.
TEST_F(ServicesScreensTest, TheBackKeyClosesTheScreenBeforeTheMenu) {
  auto* toggle = menu->AddComponent<Toggle>();
  auto* back = menu->AddComponent<QuitToggle>();
  // Press and release go into separate frames, so each call is one complete key stroke and the
  // next call counts as a new press.
  auto escape = [&] {
    world.PostKey(KeyCode::Escape, true);
    Frame();
    world.PostKey(KeyCode::Escape, false);
    Frame();
  };
  for (const char* screen : {N::LeaderboardsScreen, N::AchievementsScreen}) {
    SCOPED_TRACE(screen);
    // Turns on the Toggle of the same object, which stands for the open menu. Each pass ends with
    // it off, so it has to be opened again here.
    back->OnEscap(true);
    ASSERT_TRUE(toggle->isOn());
    Show(screen);
    Frame();
    ASSERT_TRUE(Find(screen)->activeInHierarchy());
    escape();
    EXPECT_FALSE(Find(screen)->activeInHierarchy());
    EXPECT_TRUE(toggle->isOn()) << "the menu stays open";
    escape();
    EXPECT_FALSE(toggle->isOn());
  }
}

TEST_F(ServicesScreensTest, TheRateControlOpensTheReviewDialogWhichCanBeDismissed) {
  GameObject* rate = CreateCanvas("Menu");
  GameObject* obj = GameObject::Create(N::RateButton, rate);
  obj->AddComponent<Image>();
  WireRateButton(obj->AddComponent<Button>());
  Frame();
  obj->GetComponent<Button>()->Press();
  Step(0.1F);
  ASSERT_TRUE(Find(N::ReviewDialog)->activeInHierarchy());
  // Only the presence of the link component is checked; the button is not pressed, so the test
  // opens no page.
  EXPECT_NE(Find(N::ReviewPageButton)->GetComponent<OpenUrlButton>(), nullptr);
  Press(N::ReviewDismissButton);
  EXPECT_FALSE(Find(N::ReviewDialog)->activeInHierarchy());
}

TEST_F(ServicesScreensTest, TheProfileRowShowsTheNameOnlyWhileSignedIn) {
  for (const bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn);
    services->SetSignedIn(signedIn);
    GameObject* card = GameObject::Create("SettingsCard", canvas);
    // The card is off while the row is added and wired, and is switched on only afterwards, as
    // when a player opens the settings. The row also starts off, so in the signed-in pass
    // something has to turn it on.
    card->SetActive(false);
    GameObject* row = GameObject::Create("ProfileNameRow", card);
    row->AddComponent<Text>();
    row->SetActive(false);
    WireProfileNameRow(row);
    card->SetActive(true);
    EXPECT_EQ(row->activeSelf(), signedIn);
    EXPECT_EQ(row->GetComponent<Text>()->text, signedIn ? "On the leaderboards as Ann" : "");
    // Removed at once, so the second pass does not share the canvas with the first pass's card and
    // row.
    DestroyImmediate(card);
  }
}

TEST(ServicesCatalogTest, AMalformedCatalogNamesItsField) {
  const std::string good = Resources::LoadText(kServicesCatalogAsset);
  struct Case {
    const char* name;
    std::string from;
    std::string to;
    const char* want;
  };
  // Each case changes one piece of the good asset. Turning the id achievement_theme_7 into
  // achievement_theme_6 makes two equal ids while the roles, spelled differently, stay distinct,
  // so the message must be about the id.
  const Case cases[] = {
      {"a role given twice", R"({"role": "AchievementTheme7")", R"({"role": "AchievementTheme6")", "is given twice"},
      {"an unknown role", R"("role": "AchievementTheme7")", R"("role": "AchievementTheme8")", "not a role"},
      {"an id used twice", "achievement_theme_7", "achievement_theme_6", "used twice"},
      {"an id that is a path", "achievement_theme_7", "../x", "id: expected"},
      {"an empty title", R"("title": "Full Spectrum")", R"("title": "")", "title: expected"},
      {"a game page that is no web link", "https://quarrow.example/", "file:///etc", "gamePage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy, so that the change of one case cannot cause the error
    // expected in the next.
    std::string text = good;
    const auto at = text.find(c.from);
    // If the asset no longer holds the text to replace, the case would test nothing, so it stops
    // here.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    try {
      (void)ParseServicesCatalog(text, "GameServices.json");
      // Reached only when the parser threw nothing, which means that it took the malformed text.
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.want), std::string::npos) << e.what();
    }
  }
  // The unchanged text must parse. Without this, a parser that refused everything could pass many
  // of the cases above.
  const ServicesCatalog catalog = ParseServicesCatalog(good, "GameServices.json");
  for (const char* id : {ServiceIds::LeaderboardTopScoreSimple, ServiceIds::LeaderboardTopScoreInfinite,
                         ServiceIds::LeaderboardHighestBrickSimple, ServiceIds::LeaderboardHighestBrickInfinite}) {
    EXPECT_NE(catalog.Leaderboard(id), nullptr) << id << ": the code's id is the asset's";
  }
  for (const char* id : {ServiceIds::AchievementSimpleLevel, ServiceIds::AchievementOpenLink}) {
    EXPECT_NE(catalog.Achievement(id), nullptr) << id << ": the code's id is the asset's";
  }
}

}  // namespace
}  // namespace quarrow
