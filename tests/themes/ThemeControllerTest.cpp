// The theme controller: which collection and theme it picks, when it reloads, copies,
// purchases and the stored choice.
#include "themes/ThemeController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "progress/GameIds.h"
#include "progress/UserProgress.h"
#include "themes/ThemeFixture.h"

namespace quarrow {
namespace {

using test::ThemeFixture;

// Checks which collection and theme the controller loads, when it reloads and announces a change,
// and what survives a restart. The first call to Instance does the loading, so the tests prepare
// the progress and the store before it. Forget drops the loaded objects but keeps the store, which
// plays a restart, while FirstRun empties the store too. Names turns a list of themes into
// strings, so that whole collections can be compared in order.
std::vector<std::string> Names(const std::vector<ThemePtr>& themes) {
  std::vector<std::string> out;
  for (const ThemePtr& t : themes) {
    out.push_back(t->name);
  }
  return out;
}

class ThemeControllerTest : public ThemeFixture {};

TEST_F(ThemeControllerTest, FirstRunLoadsTheDefaultGamesCollectionAndItsFirstTheme) {
  ThemeController& controller = ThemeController::Instance();
  EXPECT_EQ(controller.LoadedGameId(), kDefaultGameId);
  EXPECT_EQ(Names(controller.GetThemes()), (std::vector<std::string>{"Slate", "Ember"}));
  EXPECT_EQ(controller.CurrentTheme().name, "Slate");
}

TEST_F(ThemeControllerTest, PicksTheStoredThemeOrFallsBackToTheFirst) {
  struct Case {
    const char* what;
    const char* game;
    const char* stored;  // null: the game has no record at all
    const char* expected;
  };
  // The choice must match a theme name of the loaded collection exactly. "Fern" exists only in
  // Tarn's and "ember" differs in case, so both give Corvane's first theme.
  const Case cases[] = {
      {"no record for the game", "Corvane", nullptr, "Slate"},
      {"record without a choice", "Corvane", "", "Slate"},
      {"choice not in this collection", "Corvane", "Fern", "Slate"},
      {"choice differs only in case", "Corvane", "ember", "Slate"},
      {"stored choice", "Corvane", "Ember", "Ember"},
      {"stored choice of another game", "Tarn", "Fern", "Fern"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the store for each case, so that a choice stored by an earlier one cannot satisfy a
    // later one.
    FirstRun();
    // Setting the id alone names the game without creating a record. StoreGame creates one, so an
    // empty string stands for a record that has no choice yet.
    if (c.stored == nullptr) {
      UserProgress::Current().SetCurrentGameId(c.game);
    } else {
      StoreGame(c.game, c.stored);
    }
    ThemeController& controller = ThemeController::Instance();
    EXPECT_EQ(controller.LoadedGameId(), c.game);
    EXPECT_EQ(controller.CurrentTheme().name, c.expected);
  }
}

TEST_F(ThemeControllerTest, AGameWithoutACollectionNamesTheMissingFile) {
  UserProgress::Current().SetCurrentGameId("Nowhere");
  // Caught by hand because the message matters as well as the type: it has to name the file that
  // could not be found.
  try {
    (void)ThemeController::Instance();
    FAIL() << "no AssetError";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("Themes/ThemesCollectionNowhere.json"), std::string::npos) << e.what();
  }
  // Nothing half-made was kept: with the game fixed, the next access succeeds.
  UserProgress::Current().SetCurrentGameId("Tarn");
  EXPECT_EQ(ThemeController::Instance().LoadedGameId(), "Tarn");
}

TEST_F(ThemeControllerTest, AStoredGameIdOfNoKnownGameShowsTheDefaultGamesThemes) {
  struct Case {
    const char* what;
    std::vector<std::string> registered;
    const char* stored;
    const char* expected;
  };
  // Once games are registered, the id must be one of them. With none registered a plain name is
  // accepted, but an id that contains a path is still refused, so stored text cannot lead the
  // loader to another folder.
  const Case cases[] = {
      {"a registered game", {"Corvane", "Tarn"}, "Tarn", "Tarn"},
      {"a game this build does not have", {"Corvane"}, "Tarn", "Corvane"},
      {"a path", {"Corvane", "Tarn"}, "/../Tarn", "Corvane"},
      {"a path before any game is registered", {}, "../../Themes/ThemesCollectionTarn", "Corvane"},
      {"a plain name before any game is registered", {}, "Tarn", "Tarn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstRun();
    // The list of ids is process-wide, so each case starts from an empty one and registers just
    // its own.
    GameIds::ClearForTests();
    for (const std::string& id : c.registered) {
      GameIds::Register(id);
    }
    // Written as raw JSON, such as {"currentGameId":"Tarn"}, so the id arrives as stored text and
    // does not pass through SetCurrentGameId.
    EXPECT_EQ(PlayerPrefs::SetString(kUserProgressKey, std::string(R"({"currentGameId":")") + c.stored + R"("})"),
              SaveResult::Saved);
    Forget();
    // The capture must start before the first access, since that is where the refusal is logged.
    LogCapture log;
    EXPECT_EQ(ThemeController::Instance().LoadedGameId(), c.expected);
    // Refusal shows as a loaded game that differs from the stored one. The plain name with no
    // registered games is loaded as it stands and must log no warning.
    const bool refused = std::string(c.stored) != c.expected;
    EXPECT_EQ(log.Count(LogLevel::Warning), refused ? 1 : 0);
    if (refused) {
      EXPECT_TRUE(log.Contains(std::string("\"") + c.stored + "\" names no known game"));
      UserProgress::Current().SetCoins(3);
      EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "reported once, not at every progress update";
    }
  }
  // Leaves no ids behind for tests that run later in the same process.
  GameIds::ClearForTests();
}

TEST_F(ThemeControllerTest, ProgressUpdatesReloadOnlyWhenTheGameChanges) {
  struct Case {
    const char* what;
    const char* startGame;  // "" : no game id ever stored
    std::function<void()> update;
    int expectedChanges;
    const char* expectedGame;
    const char* expectedTheme;
  };
  // What counts is the game in effect, not the stored text. An empty id and the default id both
  // mean Corvane, so writing one over the other announces nothing, while clearing the id from Tarn
  // is a real switch.
  const Case cases[] = {
      {"coins change", "Corvane", [] { UserProgress::Current().SetCoins(40); }, 0, "Corvane", "Slate"},
      {"a purchase", "Corvane", [] { UserProgress::Current().OnItemPurchased("Ember"); }, 0, "Corvane", "Slate"},
      {"the same game id written again", "Corvane", [] { UserProgress::Current().SetCurrentGameId("Corvane"); }, 0,
       "Corvane", "Slate"},
      {"the default id written over no id", "", [] { UserProgress::Current().SetCurrentGameId(kDefaultGameId); }, 0,
       "Corvane", "Slate"},
      {"coins change with no id stored", "", [] { UserProgress::Current().SetCoins(3); }, 0, "Corvane", "Slate"},
      {"storing the choice", "Corvane", [] { ThemeController::Instance().SaveCurrentTheme(); }, 0, "Corvane", "Slate"},
      {"switching games", "Corvane", [] { UserProgress::Current().SetCurrentGameId("Tarn"); }, 1, "Tarn", "Moss"},
      {"switching back to the default by clearing the id", "Tarn", [] { UserProgress::Current().SetCurrentGameId(""); },
       1, "Corvane", "Slate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstRun();
    // An empty start game skips StoreGame altogether, which leaves the progress without any id.
    if (*c.startGame != '\0') {
      StoreGame(c.startGame, "");
    }
    (void)ThemeController::Instance();
    // Subscribes after the first access, so the initial load is not counted and only the update
    // can raise the number.
    ChangeCounter changes;
    c.update();
    EXPECT_EQ(changes.raised, c.expectedChanges);
    EXPECT_EQ(ThemeController::Instance().LoadedGameId(), c.expectedGame);
    EXPECT_EQ(ThemeController::Instance().CurrentTheme().name, c.expectedTheme);
    if (c.expectedChanges > 0) {
      EXPECT_EQ(changes.last, c.expectedTheme);
    }
  }
}

TEST_F(ThemeControllerTest, SwitchingGamesPicksThatGamesStoredTheme) {
  StoreGame("Tarn", "Fern");
  // Stored last on purpose: StoreGame also makes its game the current one, so the controller
  // starts with Corvane.
  StoreGame("Corvane", "Ember");
  ThemeController& controller = ThemeController::Instance();
  ASSERT_EQ(controller.CurrentTheme().name, "Ember");

  // No call to the controller is needed. It listens to progress updates and reloads itself, and
  // the reference taken above stays valid.
  UserProgress::Current().SetCurrentGameId("Tarn");
  EXPECT_EQ(controller.CurrentTheme().name, "Fern");
  EXPECT_EQ(Names(controller.GetThemes()), (std::vector<std::string>{"Moss", "Fern"}));
}

TEST_F(ThemeControllerTest, SettingTheCurrentThemeAlwaysAnnouncesIt) {
  ThemeController& controller = ThemeController::Instance();
  const std::vector<ThemePtr> themes = controller.GetThemes();
  ChangeCounter changes;

  // Setting the theme that is already current still raises the event; there is no shortcut for
  // equal themes.
  controller.SetCurrentTheme(controller.CurrentThemePtr());
  EXPECT_EQ(changes.raised, 1);
  EXPECT_EQ(changes.last, "Slate");

  controller.SetCurrentTheme(themes[1]);
  EXPECT_EQ(changes.raised, 2);
  EXPECT_EQ(changes.last, "Ember");
  EXPECT_EQ(controller.CurrentTheme().name, "Ember");
  // Setting is not storing.
  EXPECT_EQ(UserProgress::Current().CurrentThemeId(), "");
}

TEST_F(ThemeControllerTest, GetThemesHandsOutIndependentCopies) {
  ThemeController& controller = ThemeController::Instance();
  std::vector<ThemePtr> first = controller.GetThemes();
  const std::vector<ThemePtr> second = controller.GetThemes();
  // Changes only the caller's list. Neither the second copy nor the controller's own list may
  // follow.
  first.clear();
  first.push_back(second[1]);
  EXPECT_EQ(Names(second), (std::vector<std::string>{"Slate", "Ember"}));
  EXPECT_EQ(Names(controller.GetThemes()), (std::vector<std::string>{"Slate", "Ember"}));
}

TEST_F(ThemeControllerTest, PurchasesAreRecordedUnderTheThemeNameAndAnnounced) {
  ThemeController& controller = ThemeController::Instance();
  const std::vector<ThemePtr> themes = controller.GetThemes();
  // The free first theme counts as bought only once it was bought.
  EXPECT_FALSE(controller.IsThemePurchased(*themes[0]));

  std::vector<std::string> announced;
  {
    // The subscription lives until the closing brace, so it covers exactly this one purchase.
    const auto sub = controller.SubscribeThemePurchased([&](const ThemePreset& t) { announced.push_back(t.name); });
    controller.OnThemePurchased(themes[1]);
  }

  EXPECT_TRUE(controller.IsThemePurchased(*themes[1]));
  EXPECT_FALSE(controller.IsThemePurchased(*themes[0]));
  EXPECT_TRUE(UserProgress::Current().IsItemPurchased("Ember"));
  EXPECT_EQ(announced, (std::vector<std::string>{"Ember"}));
}

TEST_F(ThemeControllerTest, TheSavedChoiceIsPickedAfterARestart) {
  // Gives the game a record first, since that is where its chosen theme is kept.
  StoreGame("Corvane", "");
  ThemeController& controller = ThemeController::Instance();
  controller.SetCurrentTheme(controller.GetThemes()[1]);
  controller.SaveCurrentTheme();

  Forget();  // a new run: only the store remains
  UserProgress::Current().SetCurrentGameId("Corvane");
  EXPECT_EQ(ThemeController::Instance().CurrentTheme().name, "Ember");
}

TEST_F(ThemeControllerTest, AForgottenInstanceKeepsNoSubscriptions) {
  // Taken before the controller exists, so an equal count after the reset proves that the
  // controller removed its own listener.
  const std::size_t progressListeners = UserProgress::Current().ProgressUpdate.Count();
  ThemeController& first = ThemeController::Instance();
  int calls = 0;
  // The old listener adds 1 and the new one 10. A total of exactly 10 means that the new one ran
  // once and the old one not at all.
  auto stale = first.SubscribeThemeChanged([&](const ThemePreset&) { ++calls; });
  ThemeController::ResetInstance();
  EXPECT_EQ(UserProgress::Current().ProgressUpdate.Count(), progressListeners);

  ThemeController& second = ThemeController::Instance();
  auto fresh = second.SubscribeThemeChanged([&](const ThemePreset&) { calls += 10; });
  // Dropping the old subscription must not remove the new one, which may carry the same id.
  EXPECT_FALSE(stale.Connected());
  stale.Disconnect();
  second.SetCurrentTheme(second.CurrentThemePtr());
  EXPECT_EQ(calls, 10);
  fresh.Disconnect();

  // The progress no longer calls into the forgotten instance.
  UserProgress::Current().SetCurrentGameId("Tarn");
  EXPECT_EQ(second.LoadedGameId(), "Tarn");
}

}  // namespace
}  // namespace quarrow
