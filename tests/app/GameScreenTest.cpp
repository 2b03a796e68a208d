// The game screen as the player meets it: the real scene with the real board, driven by
// taps on the named controls and by keys.
#include "app/GameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/StatisticsPanel.h"
#include "board/GameController_Quarrow.h"
#include "common/FakeRenderBackend.h"
#include "common/GameSceneFixture.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/HouseAds.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/SavedGameManager.h"
#include "progress/Statistics.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "shell/ReduceMotion.h"
#include "shell/Sound.h"
#include "themes/ThemeController.h"
#include "themes/ThemedViews.h"

namespace quarrow {
namespace {

namespace N = GameScreenNames;
// Plays the loaded game scene through named controls and keys, then checks what is shown against
// what is stored. Tests load the scene, act with clicks or keys, let time pass with Frame or Step,
// and look up active objects by name. The game record, the preferences and the time scale are the
// shared state behind the screen. A restart reloads the scene, so objects and the record are
// looked up again after it. Values a scene should find at its start are stored before the load.
constexpr const char* kGameId = "Corvane";

// Adds lookups that tolerate a missing object, so a failed expectation prints a readable value
// instead of crashing the run.
class GameScreenTest : public test::GameSceneFixture {
 protected:
  // The opener is a static setting that the About test replaces, so it is put back after each
  // test.
  void TearDown() override {
    GameSceneFixture::TearDown();
    Application::SetUrlOpener("xdg-open");
  }

  void Load() { LoadGameScene(1); }

  [[nodiscard]] static bool MenuShown() { return Active(N::Menu) != nullptr; }
  // A missing object and an object without a text both give "(none)", which differs from the
  // captions expected here.
  [[nodiscard]] static std::string TextOf(const std::string& name) {
    GameObject* obj = Active(name);
    const Text* text = obj != nullptr ? obj->GetComponentInChildren<Text>() : nullptr;
    return text != nullptr ? text->text : "(none)";
  }
  // The caption is a sibling of the score value, not a child, so the search goes up to the parent
  // first.
  [[nodiscard]] static std::string TopScoreCaption() {
    GameObject* value = Active(N::TopScore);
    if (value == nullptr) {
      return "(none)";
    }
    GameObject* caption = value->parent()->FindChild("Caption");
    return caption != nullptr ? caption->GetComponent<Text>()->text : "(none)";
  }
  // Fetched anew on each call because the board replaces the stored record with its own copy when
  // it starts. A pointer kept across a restart would refer to the earlier game.
  [[nodiscard]] static GameStateQuarrow* Record() {
    return UserProgress::Current().GetGameState<GameStateQuarrow>(kGameId);
  }
  // Counts the non-zero cells of the stored field. The brick waiting to be dropped is not among
  // them, so a fresh board gives 0.
  [[nodiscard]] static int BricksOnBoard() {
    const std::vector<std::int64_t> field = Record()->GetField();
    return static_cast<int>(std::count_if(field.begin(), field.end(), [](std::int64_t n) { return n != 0; }));
  }
};

TEST_F(GameScreenTest, NothingOfTheGameLiesUnderTheAdBannersStrip) {
  // Covers portrait, tall, nearly square, landscape and very wide screens, since the layout scales
  // differently with each shape. The scene is loaded anew for each size.
  for (const Vector2Int size :
       {Vector2Int{540, 960}, Vector2Int{1080, 1920}, Vector2Int{540, 1300}, Vector2Int{700, 960}, Vector2Int{405, 720},
        Vector2Int{960, 540}, Vector2Int{720, 540}, Vector2Int{1280, 720}, Vector2Int{1920, 1080},
        Vector2Int{2560, 1080}, Vector2Int{1000, 960}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    Screen::Set(size.x, size.y);
    Screen::SetSafeArea({0, 0, static_cast<float>(size.x), static_cast<float>(size.y)});
    Load();
    Frame();
    // The banner height is in layout units while world corners are in pixels, so it is multiplied
    // by the canvas scale.
    const float stripTop = HouseAds::kBannerHeight * Canvas::ScaleFactor();
    GameObject* frame = Active(N::PlayFrame);
    ASSERT_NE(frame, nullptr);
    int graphics = 0;
    // Depth-first walk with an explicit stack. An inactive object is dropped before its children
    // are pushed, so a hidden subtree is left out as a whole.
    std::vector<GameObject*> open{frame};
    while (!open.empty()) {
      GameObject* o = open.back();
      open.pop_back();
      if (!o->activeInHierarchy()) {
        continue;
      }
      if (o->GetComponent<Graphic>() != nullptr) {
        ++graphics;
        Vector3 c[4];
        o->transform().GetWorldCorners(c);
        // The lowest of the four corners counts, so a rotated graphic is measured correctly too.
        // The 0.01 absorbs rounding.
        EXPECT_GE(std::min({c[0].y, c[1].y, c[2].y, c[3].y}), stripTop - 0.01F) << o->name;
      }
      for (const auto& child : o->children()) {
        open.push_back(child.get());
      }
    }
    // Without a minimum count the test would pass on an empty frame.
    EXPECT_GT(graphics, 20) << "the board and the bars were looked at";
  }
  // Screen size and safe area are static, so later tests get the usual 540 by 960 back.
  Screen::Set(540, 960);
  Screen::SetSafeArea({0, 0, 540, 960});
}

TEST_F(GameScreenTest, RestartFromTheMenuStartsAFreshGameWithoutUndo) {
  Load();
  // Three drops with two seconds each to land, so that there are bricks and undo snapshots for the
  // restart to clear.
  for (int i = 0; i < 3; ++i) {
    Key(KeyCode::DownArrow);
    Step(2);
  }
  ASSERT_GT(BricksOnBoard(), 0);
  ASSERT_GT(Record()->SnapshotCount(), 0U);
  // Points make Restart ask first, and 30 is the value that must turn up as the best score after
  // the reload.
  Record()->SetScore(30);

  Click(N::MenuToggle);
  Click(N::RestartButton);
  Click(N::ConfirmRestartButton);
  Frame();
  // The scene was reloaded, so the record is fetched again and not reused from before.
  GameStateQuarrow* record = Record();
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->IsGameOver()) << "the reloaded board started a new game";
  EXPECT_EQ(record->Score(), 0);
  EXPECT_EQ(record->SnapshotCount(), 0U);
  // With no snapshots left, undo must report failure instead of bringing back the game that was
  // given up.
  EXPECT_FALSE(record->UndoGameState());
  EXPECT_EQ(BricksOnBoard(), 0);
  // The menu had set the time scale to 0; a restart that left it there would start a frozen game.
  EXPECT_EQ(Time::timeScale(), 1.0F);
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(TextOf(N::Score), "0");
  EXPECT_EQ(TextOf(N::TopScore), "30");
}

TEST_F(GameScreenTest, RestartAsksOnceOverAGameInProgressAndAtOnceOverANewOne) {
  Load();
  // Points alone decide whether Restart asks; no brick has been dropped here.
  Record()->SetScore(30);
  Click(N::MenuToggle);
  Click(N::RestartButton);
  ASSERT_TRUE(Active(N::RestartConfirm) != nullptr) << "a game with points asks first";
  EXPECT_EQ(Record()->Score(), 30);

  // Keep playing closes the question and keeps the game; Enter presses it too.
  Click(N::CancelRestartButton);
  EXPECT_EQ(Active(N::RestartConfirm), nullptr);
  EXPECT_TRUE(MenuShown());
  Click(N::RestartButton);
  // Enter on the open question must choose the harmless answer, which the unchanged score of 30
  // shows.
  Key(KeyCode::Return);
  EXPECT_EQ(Active(N::RestartConfirm), nullptr);
  EXPECT_EQ(Record()->Score(), 30);

  // Escape cancels like Keep playing; the menu closes with a second one and opens without
  // the question.
  Click(N::RestartButton);
  Key(KeyCode::Escape);
  EXPECT_EQ(Active(N::RestartConfirm), nullptr);
  EXPECT_TRUE(MenuShown());
  EXPECT_EQ(Record()->Score(), 30);
  Click(N::RestartButton);
  // The first Escape takes away the question, the second the menu. Opening the menu again must not
  // bring the question back.
  Key(KeyCode::Escape);
  Key(KeyCode::Escape);
  EXPECT_FALSE(MenuShown());
  Click(N::MenuToggle);
  EXPECT_EQ(Active(N::RestartConfirm), nullptr);

  Click(N::RestartButton);
  Click(N::ConfirmRestartButton);
  Frame();
  EXPECT_EQ(Record()->Score(), 0);
  EXPECT_FALSE(MenuShown());

  // A new game (no points yet) restarts at once.
  Click(N::MenuToggle);
  // The confirmed restart left the score at 0, so this click reloads without a question in
  // between.
  Click(N::RestartButton);
  Frame();
  EXPECT_EQ(Active(N::RestartConfirm), nullptr);
  EXPECT_FALSE(MenuShown()) << "the scene reloaded with the menu closed";
}

// The frame drawn right after the tap on Restart already shows the new game as it stands
// a frame later: themed background, the waiting and the next brick, the captions.
TEST_F(GameScreenTest, TheFirstFrameAfterARestartIsFinished) {
  Load();
  Record()->SetScore(30);
  Click(N::MenuToggle);
  Click(N::RestartButton);
  Click(N::ConfirmRestartButton);
  // Renders the world as it stands, without advancing a frame. The first recorded call supplies
  // the background colour, and the texts are sorted so that only their content is compared, not
  // their drawing order.
  const auto drawn = [this] {
    test::FakeRenderBackend backend;
    world.Render(backend);
    std::vector<std::string> texts;
    for (const auto& call : backend.Of(test::FakeRenderBackend::Kind::Text)) {
      texts.push_back(call.text);
    }
    std::sort(texts.begin(), texts.end());
    const Color clear = backend.calls.front().color;
    return std::make_pair(std::vector<float>{clear.r, clear.g, clear.b}, texts);
  };
  // No Frame() may come between the confirming click and this call, or the unfinished first
  // picture would go unseen.
  const auto first = drawn();
  Frame();
  const auto next = drawn();
  EXPECT_EQ(first.first, next.first) << "background";
  EXPECT_EQ(first.second, next.second) << "texts";
  // Two equal but blank pictures would pass the comparison, so the best-score caption and the old
  // score of 30 are looked for by name.
  EXPECT_NE(std::find(first.second.begin(), first.second.end(), "BEST · INFINITE"), first.second.end());
  EXPECT_NE(std::find(first.second.begin(), first.second.end(), "30"), first.second.end());
}

TEST_F(GameScreenTest, MenuOpensAndClosesByToggleResumeAndBackKeyAndFreezesPlay) {
  Load();
  struct Way {
    const char* name;
    bool key;  // escape rather than a tap on `control`
    const char* control;
  };
  // Two ways to open and three to close give six rounds, all on the same loaded scene.
  const Way opens[] = {{"toggle", false, N::MenuToggle}, {"back key", true, nullptr}};
  const Way closes[] = {
      {"resume", false, N::ResumeButton}, {"back key", true, nullptr}, {"tap beside the card", false, N::MenuToggle}};
  const auto use = [&](const Way& w) {
    if (w.key) {
      Key(KeyCode::Escape);
    } else {
      Click(w.control);
    }
  };
  for (const Way& open : opens) {
    for (const Way& close : closes) {
      SCOPED_TRACE(std::string(open.name) + " / " + close.name);
      // Something has to be moving when the menu opens, otherwise an unchanged record would prove
      // little about the freeze.
      Key(KeyCode::DownArrow);  // the brick starts to fall
      use(open);
      ASSERT_TRUE(MenuShown());
      EXPECT_EQ(Time::timeScale(), 0.0F);
      // Taken after the menu has opened. Neither the keys nor a second of stepping may change the
      // serialised record.
      const std::string before = Record()->ToJson();
      Key(KeyCode::LeftArrow);
      Key(KeyCode::DownArrow);
      Step(1);
      EXPECT_EQ(Record()->ToJson(), before) << "play, keys included, is frozen while the menu shows";
      use(close);
      EXPECT_FALSE(MenuShown());
      EXPECT_EQ(Time::timeScale(), 1.0F);
      // Gives the interrupted brick time to land before the next round drops another.
      Step(2);
    }
  }
}

// Escape over a panel of the menu closes the panel and leaves the menu open and play frozen;
// a second Escape closes the menu.
TEST_F(GameScreenTest, EscapeClosesThePanelOverTheMenuBeforeTheMenu) {
  Load();
  Record()->SetScore(30);  // so that Restart asks first
  struct Case {
    const char* opener;
    const char* panel;
  };
  // The three panels share one scene and one score. A panel whose Escape restarted the game would
  // lose the 30 points and be noticed at the end of its round.
  for (const Case& c :
       {Case{N::SettingsButton, N::SettingsPanel}, Case{StatisticsNames::Button, StatisticsNames::Panel},
        Case{N::RestartButton, N::RestartConfirm}}) {
    SCOPED_TRACE(c.panel);
    Click(N::MenuToggle);
    Click(c.opener);
    ASSERT_NE(Active(c.panel), nullptr);
    Key(KeyCode::Escape);
    EXPECT_EQ(Active(c.panel), nullptr);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(Time::timeScale(), 0.0F);
    Key(KeyCode::Escape);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(Time::timeScale(), 1.0F);
    EXPECT_EQ(Record()->Score(), 30) << "the game is kept";
  }
}

TEST_F(GameScreenTest, TheChosenLevelShowsSelectedAndTaggedWhileTheRunningOneIsNamed) {
  Load();
  ASSERT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Infinite);
  Click(N::MenuToggle);
  Frame();
  // Selection shows only as a theme colour role: the chosen button carries the Button role. The
  // named button must be active, as the result of the lookup is used directly.
  const auto selected = [](const char* name) {
    return Active(name)->GetComponent<SetThemeColor>()->colorType == SetThemeColor::ColorType::Button;
  };
  struct Case {
    const char* click;
    bool simpleSelected;
    const char* shownTag;  // null: neither tag shows
  };
  // Nothing clicked, then Simple, Infinite and Simple again. The tag must come, go and come back,
  // and the last round leaves Simple pending for the checks after the loop.
  for (const Case& c : {Case{nullptr, false, nullptr}, Case{N::SimpleButton, true, N::SimpleNextTag},
                        Case{N::InfiniteButton, false, nullptr}, Case{N::SimpleButton, true, N::SimpleNextTag}}) {
    SCOPED_TRACE(c.click != nullptr ? c.click : "as opened");
    if (c.click != nullptr) {
      Click(c.click);
    }
    Frame();
    EXPECT_EQ(selected(N::SimpleButton), c.simpleSelected);
    EXPECT_EQ(selected(N::InfiniteButton), !c.simpleSelected);
    // Compares pointers, not characters, which works because the case holds the very same
    // constant.
    EXPECT_EQ(Active(N::SimpleNextTag) != nullptr, c.shownTag == N::SimpleNextTag);
    EXPECT_EQ(Active(N::InfiniteNextTag), nullptr) << "the running type is never tagged";
    EXPECT_EQ(TextOf(N::LevelCaption), "LEVEL · PLAYING INFINITE");
  }
  // Closed and opened again, the menu keeps the choice in view.
  Key(KeyCode::Escape);
  Click(N::MenuToggle);
  Frame();
  EXPECT_TRUE(selected(N::SimpleButton));
  EXPECT_NE(Active(N::SimpleNextTag), nullptr);
  // After the restart the choice is the running type: selected, untagged, named above.
  Click(N::RestartButton);
  Frame();
  Click(N::MenuToggle);
  Frame();
  EXPECT_TRUE(selected(N::SimpleButton));
  EXPECT_EQ(Active(N::SimpleNextTag), nullptr);
  EXPECT_EQ(TextOf(N::LevelCaption), "LEVEL · PLAYING SIMPLE");
}

TEST_F(GameScreenTest, LevelChoiceIsStoredAndTakesEffectOnRestart) {
  Load();
  ASSERT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Infinite);
  Click(N::MenuToggle);
  // Kept as the wording for "nothing pending": the hint must differ from it after the choice and
  // return to it after the restart.
  const std::string quietHint = TextOf(N::LevelHint);
  Click(N::SimpleButton);
  // The stored choice changes at once while the running type does not; the two meet only when the
  // scene reloads.
  EXPECT_EQ(PlayerPrefs::GetString(kLevelTypeKey), "SIMPLE");
  EXPECT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Infinite) << "the running game keeps its level";
  EXPECT_EQ(TopScoreCaption(), "BEST · INFINITE");
  EXPECT_NE(TextOf(N::LevelHint), quietHint) << "the player is told the choice waits for a restart";
  EXPECT_NE(TextOf(N::LevelHint).find("Simple"), std::string::npos);
  EXPECT_TRUE(MenuShown()) << "choosing does not reload";

  // Again no points have been scored, so a single click reloads and the stored choice becomes the
  // running type.
  Click(N::RestartButton);
  Frame();
  EXPECT_EQ(DifficultyManager::CurrentLevelType(), LevelType::Simple);
  EXPECT_EQ(TopScoreCaption(), "BEST · SIMPLE");
  Click(N::MenuToggle);
  EXPECT_EQ(TextOf(N::LevelHint), quietHint);
  Click(N::InfiniteButton);
  EXPECT_EQ(PlayerPrefs::GetString(kLevelTypeKey), "INFINITE");
}

TEST_F(GameScreenTest, SoundButtonSwitchesTheStoredSettingMixerAndIcon) {
  Load();
  const Image* icon = Active(N::SoundButton)->FindChild("Icon")->GetComponent<Image>();
  // The stored value is reversed from what one might expect: "0" means sound on and "1" means
  // sound off.
  EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), "0");
  EXPECT_EQ(icon->sprite, "SoundOn");
  Click(N::SoundButton);
  EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), "1");
  EXPECT_EQ(icon->sprite, "SoundOff");
  EXPECT_EQ(AudioMixer::MasterVolume(), 0.0F);
  Click(N::SoundButton);
  EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), "0");
  EXPECT_EQ(icon->sprite, "SoundOn");
  EXPECT_EQ(AudioMixer::MasterVolume(), 1.0F);
}

TEST_F(GameScreenTest, SettingsSwitchSoundAndReduceMotionAndCloseWithTheMenu) {
  Load();
  const Image* icon = Active(N::SoundButton)->FindChild("Icon")->GetComponent<Image>();
  Click(N::MenuToggle);
  EXPECT_EQ(Active(N::SettingsPanel), nullptr);
  Click(N::SettingsButton);
  ASSERT_NE(Active(N::SettingsPanel), nullptr);
  // Read instead of assumed, so the test holds whichever way the setting starts. The expectations
  // below are derived from it.
  const bool reducedBefore = ReduceMotion::IsOn();
  EXPECT_EQ(TextOf(N::ReduceMotionToggle), reducedBefore ? "Reduce motion: On" : "Reduce motion: Off");
  EXPECT_EQ(TextOf(N::SettingsSoundToggle), "Sound: On");

  Click(N::SettingsSoundToggle);
  EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), "1") << "the sound button's own stored value";
  // The top bar's icon was looked up before the menu opened and stays valid, as nothing here
  // reloads the scene.
  EXPECT_EQ(icon->sprite, "SoundOff") << "and the top bar's icon follows";
  EXPECT_EQ(TextOf(N::SettingsSoundToggle), "Sound: Off");
  Click(N::ReduceMotionToggle);
  EXPECT_EQ(PlayerPrefs::GetString(ReduceMotion::kSaveKey), reducedBefore ? "0" : "1");
  EXPECT_EQ(TextOf(N::ReduceMotionToggle), reducedBefore ? "Reduce motion: Off" : "Reduce motion: On");

  Key(KeyCode::Return);
  EXPECT_EQ(Active(N::SettingsPanel), nullptr) << "Enter presses Done";
  EXPECT_TRUE(MenuShown());
  Click(N::SettingsButton);
  // One Escape for the panel and one for the menu, after which the menu must reopen without the
  // panel.
  Key(KeyCode::Escape);
  Key(KeyCode::Escape);
  EXPECT_FALSE(MenuShown());
  Click(N::MenuToggle);
  EXPECT_EQ(Active(N::SettingsPanel), nullptr) << "the menu opens on its own card";
}

TEST_F(GameScreenTest, StatisticsOpenOnTheRunningGameAndSwitchGamesAndLevelTypes) {
  namespace S = StatisticsNames;
  // Stored before the scene loads. The Simple entry for Corvane leaves out several fields on
  // purpose, and some games have no entry at all.
  EXPECT_EQ(
      PlayerPrefs::SetString(
          kStatisticsKey,
          R"({"games":{"Corvane":{"Infinite":{"gamesPlayed":3,"scoreSum":100,"bestScore":60,"highestBrick":256,)"
          R"("longestCascade":4,"merges":40,"coins":5,"lastScores":[10,30,60]},)"
          R"("Simple":{"gamesPlayed":1,"scoreSum":7,"bestScore":7,"lastScores":[7]}},)"
          R"("Lumbra":{"Infinite":{"gamesPlayed":1,"scoreSum":12,"bestScore":12,"merges":6,"lastScores":[12]}}}})"),
      SaveResult::Saved);
  Load();
  Click(N::MenuToggle);
  Click(S::Button);
  ASSERT_NE(Active(S::Panel), nullptr);
  // The order of names here is the order of the values in the expected lists below.
  const auto shown = [] {
    std::vector<std::string> texts;
    for (const char* name : {S::GameName, S::GamesPlayed, S::BestScore, S::AverageScore, S::HighestBrick,
                             S::LongestCascade, S::TotalMerges, S::CoinsEarned}) {
      texts.push_back(TextOf(name));
    }
    return texts;
  };
  // Counts only active children named PlotBar, so hidden bars do not count, and a plot that is not
  // shown gives 0.
  const auto bars = [] {
    const GameObject* plot = Active(S::Plot);
    int n = 0;
    for (int i = 0; plot != nullptr && i < plot->childCount(); ++i) {
      const GameObject* bar = plot->GetChild(i);
      n += bar->name == "PlotBar" && bar->activeSelf() ? 1 : 0;
    }
    return n;
  };
  using Texts = std::vector<std::string>;
  // The average is 100 / 3, shown as 33 without decimals. The three stored last scores give the
  // three bars.
  EXPECT_EQ(shown(), (Texts{"Corvane", "3", "60", "33", "256", "4", "40", "5"})) << "the running game and level";
  EXPECT_EQ(bars(), 3);
  EXPECT_EQ(Active(S::Empty), nullptr);

  Click(S::Simple);
  // Fields missing from the stored entry, such as merges and coins, read as 0.
  EXPECT_EQ(shown(), (Texts{"Corvane", "1", "7", "7", "0", "0", "0", "0"}));
  EXPECT_EQ(bars(), 1);
  Click(S::Infinite);
  Click(S::NextGame);
  // Changing the game keeps the chosen level type, so Lumbra's Infinite entry is shown.
  EXPECT_EQ(shown(), (Texts{"Lumbra", "1", "12", "12", "0", "0", "6", "0"}));
  Click(S::NextGame);
  EXPECT_EQ(shown(), (Texts{"Fennick", "0", "0", "0", "0", "0", "0", "0"})) << "zeros, and no division";
  EXPECT_EQ(bars(), 0);
  EXPECT_NE(Active(S::Empty), nullptr) << "No games yet";
  // From Fennick the three steps back lead to Lumbra, then Corvane, then past the first game to
  // the last one, Tobrin.
  Click(S::PreviousGame);
  Click(S::PreviousGame);
  Click(S::PreviousGame);
  EXPECT_EQ(TextOf(S::GameName), "Tobrin") << "the games wrap around";

  Key(KeyCode::Return);
  EXPECT_EQ(Active(S::Panel), nullptr) << "Enter presses Done";
  EXPECT_TRUE(MenuShown());
  // The panel was closed on Tobrin, so opening on Corvane shows that the last viewed game is not
  // remembered.
  Click(S::Button);
  EXPECT_EQ(TextOf(S::GameName), "Corvane") << "it opens on the running game again";
  Key(KeyCode::Escape);
  Key(KeyCode::Escape);
  EXPECT_FALSE(MenuShown());
  Click(N::MenuToggle);
  EXPECT_EQ(Active(S::Panel), nullptr) << "the menu opens on its own card";
}

TEST_F(GameScreenTest, CountersShowTheStoredGameAndFollowIt) {
  // A returning player: the counters start before the board and read the stored record,
  // which the board then replaces with its own copy.
  EXPECT_EQ(PlayerPrefs::SetString(kGameId, R"({"score":7,"topScoreSimple":50,"topScoreInfinite":60})"),
            SaveResult::Saved);
  UserProgress::Current().SetCoins(25);
  Load();
  EXPECT_EQ(TextOf(N::Coins), "25");
  // The running level is Infinite, so the stored 60 is shown and not the 50 kept for Simple.
  EXPECT_EQ(TextOf(N::TopScore), "60");
  // 61 beats the stored best of 60, so both counters must rise. No frame is run in between: they
  // follow the change itself.
  Record()->SetScore(61);
  EXPECT_EQ(TextOf(N::Score), "61");
  EXPECT_EQ(TextOf(N::TopScore), "61");
  UserProgress::Current().SetCoins(26);
  EXPECT_EQ(TextOf(N::Coins), "26");
}

TEST_F(GameScreenTest, AboutButtonOpensTheAuthoredLink) {
  // The Unix command `true` does nothing and succeeds, so no browser opens during the test.
  Application::SetUrlOpener("true");
  Load();
  Click(N::MenuToggle);
  // Capturing starts after the menu is open, so that only the messages of the About tap are
  // counted.
  LogCapture log;
  Click(N::AboutButton);
  EXPECT_TRUE(log.Contains(std::string("Achievement Not Authenticated EDITOR ") + ServiceIds::AchievementOpenLink));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(LoadAboutUrl().empty());
}

TEST_F(GameScreenTest, GameOverKeepsTheTopBarAtHandAndOffersAFreshGame) {
  Load();
  // Bricks dropped into the centre column until the spawn cell stays blocked.
  for (int i = 0; i < 80 && Active("GameOverDialog") == nullptr; ++i) {
    Key(KeyCode::DownArrow);
    Step(1.2F);
  }
  ASSERT_NE(Active("GameOverDialog"), nullptr);
  EXPECT_TRUE(Record()->IsGameOver());
  // The dialog covers the board, not the sound button and the menu toggle.
  const bool soundWasOn = SfxButton::IsOn();
  Click(N::SoundButton);
  EXPECT_NE(SfxButton::IsOn(), soundWasOn);
  Click(N::MenuToggle);
  Frame();
  EXPECT_TRUE(MenuShown());
  Key(KeyCode::Escape);
  EXPECT_FALSE(MenuShown());
  // The revive offer runs out (the menu held it while open), then Play again restarts.
  Step(10.5F);
  // The menu is closed by now, so this name leads to the button of the dialog.
  Click("RestartButton");
  Frame();
  EXPECT_EQ(Active("GameOverDialog"), nullptr);
  EXPECT_FALSE(Record()->IsGameOver());
  // The bricks that blocked the column must be gone from the stored field too, not just from the
  // screen.
  EXPECT_EQ(BricksOnBoard(), 0);
}

}  // namespace
}  // namespace quarrow
