// The small screen components: panel, pause, back-key toggle, restart, link button, safe
// area, blinking text and spinning objects.
#include "shell/ScreenUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ShellSceneFixture.h"
#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"

namespace quarrow {
namespace {

// Runs the small screen components in a bare scene, feeding them keys, taps and frames through the
// world and reading back the state they change. Much of that state belongs to the whole process,
// such as the time scale, the screen size and the link opener, so the tests set it themselves
// before the component under test is created or enabled. Two derived fixtures add what their
// components need: a registered scene that can be reloaded, and a text whose blinking begins at a
// known moment.
class ScreenUtilitiesTest : public ShellSceneFixture {
 protected:
  // Press and release arrive in the same frame. The release is what switches a QuitToggle, so one
  // call means one switch.
  void PressEscape() {
    world.PostKey(KeyCode::Escape, true);
    world.PostKey(KeyCode::Escape, false);
    Frame();
  }
};

// ---------------------------------------------------------------- Panel

TEST_F(ScreenUtilitiesTest, PanelFollowsItsToggleAndHideButtons) {
  GameObject* toggleObject = GameObject::Create("Toggle");
  auto* toggle = toggleObject->AddComponent<Toggle>();
  GameObject* content = GameObject::Create("Content");
  content->SetActive(false);
  auto* close = GameObject::Create("Close", content)->AddComponent<Button>();

  // The references are set inside the template so that the panel has them by the time it
  // subscribes. The toggle and the close button live outside the panel and therefore outlast it,
  // which lets the test count their listeners afterwards.
  auto build = [&](GameObject*) {
    GameObject* obj = GameObject::Create("Panel");
    auto* panel = obj->AddComponent<Panel>();
    panel->showToggle = toggle;
    panel->content = content;
    panel->hideButtons = {close};
    return obj;
  };
  GameObject* panelObject = Instantiate(build, nullptr);
  Frame();

  toggle->SetIsOn(true);
  EXPECT_TRUE(content->activeSelf());
  // The close button also leaves the toggle off, so the toggle and the content agree and the next
  // switch-on opens the panel again.
  close->Press();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(content->activeSelf());

  DestroyImmediate(panelObject);
  // The toggle and the button are still alive, so a handler left behind would be counted here and
  // would reach a destroyed panel on the next change.
  EXPECT_EQ(toggle->onValueChanged.Count(), 0U);
  EXPECT_EQ(close->onClick.Count(), 0U);
  toggle->SetIsOn(true);
  EXPECT_FALSE(content->activeSelf()) << "a destroyed panel no longer follows the toggle";
}

// ---------------------------------------------------------------- Pause

TEST_F(ScreenUtilitiesTest, PauseFreezesWhileEnabledAndRestoresScaleOne) {
  // Leaving the pause sets the scale to 1 and does not bring back the earlier value: 0.5 becomes 0
  // while paused and then 1.
  for (const float before : {1.0F, 0.5F, 0.0F, 2.0F}) {
    SCOPED_TRACE(before);
    Time::SetTimeScale(before);
    GameObject* obj = GameObject::Create("Pause");
    // Inactive while the component is added, so the freeze starts with the SetActive below and not
    // with AddComponent.
    obj->SetActive(false);
    obj->AddComponent<Pause>();
    obj->SetActive(true);
    EXPECT_EQ(Time::timeScale(), 0.0F);
    obj->SetActive(false);
    EXPECT_EQ(Time::timeScale(), 1.0F);
    obj->SetActive(true);
    // Destroying the object while the pause is in force must also lift it, or the game would stay
    // frozen with nothing left to release it.
    DestroyImmediate(obj);
    EXPECT_EQ(Time::timeScale(), 1.0F);
  }
}

// ---------------------------------------------------------------- QuitToggle

TEST_F(ScreenUtilitiesTest, BackKeySwitchesTheToggleOnAndOff) {
  GameObject* obj = GameObject::Create("MenuToggle");
  auto* toggle = obj->AddComponent<Toggle>();
  obj->AddComponent<QuitToggle>();
  std::vector<bool> changes;
  toggle->onValueChanged.Add([&](bool v) { changes.push_back(v); });
  Frame();

  PressEscape();
  EXPECT_TRUE(toggle->isOn());
  PressEscape();
  EXPECT_FALSE(toggle->isOn());
  PressEscape();
  EXPECT_TRUE(toggle->isOn());
  // Three key strokes give exactly three changes, so no stroke switches the toggle twice.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));

  // The key is held down across two frames to separate the press from the release.
  world.PostKey(KeyCode::Escape, true);
  Frame();
  EXPECT_TRUE(toggle->isOn()) << "the release switches, not the press";
  Frame();
  world.PostKey(KeyCode::Escape, false);
  Frame();
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(ScreenUtilitiesTest, BackKeyClosesAToggleOpenedByAClick) {
  GameObject* obj = GameObject::Create("MenuToggle");
  auto* toggle = obj->AddComponent<Toggle>();
  obj->AddComponent<QuitToggle>();
  Frame();
  // The toggle is changed behind the component's back. The back key must go by the toggle's
  // present state; a count of its own key strokes would leave the menu open.
  toggle->SetIsOn(true);  // the player clicked the menu open
  PressEscape();
  EXPECT_FALSE(toggle->isOn());
}

// ---------------------------------------------------------------- RestartButton

class RestartTest : public ScreenUtilitiesTest {
 protected:
  void SetUp() override {
    ScreenUtilitiesTest::SetUp();
    // The builder runs on each load of the scene, so the counter tells how often it was built, the
    // first load in SetUp included.
    SceneManager::Register("Restartable", [this](Scene&) {
      ++builds;
      GameObject* canvas = GameObject::Create("Canvas");
      canvas->AddComponent<Canvas>();
      // The tap is a real pointer event, so the button needs a raycaster on its canvas and an
      // image to be hit.
      canvas->AddComponent<GraphicRaycaster>();
      GameObject* button = GameObject::Create("RestartButton", canvas);
      button->transform().StretchToParent();
      button->AddComponent<Image>();
      button->AddComponent<Button>();
      button->AddComponent<RestartButton>();
    });
    SceneManager::LoadScene("Restartable");
    // Completes the load, so each test begins with builds at 1 and a button that has started.
    Frame();
  }
  // Taps the full-screen restart button as the player would.
  void TapRestart() {
    // The button fills the screen, so the exact point is not critical; this one is the middle of a
    // 540 by 960 screen. Down and up on the same spot make a click.
    world.PostPointer(PointerAction::Down, {270, 480});
    world.PostPointer(PointerAction::Up, {270, 480});
    Frame();
  }
  int builds = 0;
};

TEST_F(RestartTest, EndsTheGameClearsUndoAndReloadsTheScene) {
  UserProgress& progress = UserProgress::Current();
  progress.SetCurrentGameId("Corvane");
  // The cast holds because the object handed over on this very line is a GameStateQuarrow. It is
  // needed for the snapshot calls, and the pointer stays usable after the reload because
  // UserProgress, not the scene, owns the record.
  auto* record = static_cast<GameStateQuarrow*>(progress.SetGameState("Corvane", std::make_unique<GameStateQuarrow>()));
  record->SetScore(40);
  // Two snapshots are taken so that the test can tell clearing the undo history from undoing a
  // single step.
  record->SaveGameState();
  record->SaveGameState();
  ASSERT_EQ(record->SnapshotCount(), 2U);
  ASSERT_EQ(builds, 1);

  TapRestart();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name, "Restartable");
  EXPECT_TRUE(record->IsGameOver());
  EXPECT_EQ(record->SnapshotCount(), 0U);
  EXPECT_FALSE(record->UndoGameState()) << "nothing left to undo";

  // Reads the stored text into a fresh record, which shows that the restart was saved and not just
  // made in memory.
  GameStateQuarrow stored;
  std::string error;
  ASSERT_TRUE(stored.FromJson(PlayerPrefs::GetString("Corvane"), error)) << error;
  EXPECT_TRUE(stored.IsGameOver());
  EXPECT_EQ(stored.SnapshotCount(), 0U);
  EXPECT_EQ(stored.Score(), 40) << "the board, not the button, starts the new game";
  // The progress text is saved as well, so the current game is still known after the program is
  // started again.
  EXPECT_NE(PlayerPrefs::GetString(kUserProgressKey).find(R"("currentGameId":"Corvane")"), std::string::npos);

  // Gives the reloaded scene's button a frame of its own before it is tapped.
  Frame();
  TapRestart();
  EXPECT_EQ(builds, 3) << "the reloaded scene's button works too";
}

TEST_F(RestartTest, WithoutARecordStillReloads) {
  UserProgress::Current().SetCurrentGameId("Corvane");
  TapRestart();
  EXPECT_EQ(builds, 2);
  // The restart must not create or store a record for a game that had none.
  EXPECT_FALSE(PlayerPrefs::HasKey("Corvane"));
}

// ---------------------------------------------------------------- OpenUrlButton

TEST_F(ScreenUtilitiesTest, LinkButtonOpensItsLinkAndUnlocksTheAchievement) {
  // The accepted rows are http and https links with something after the slashes, whatever the case
  // of the scheme. The refused rows include texts that start with a dash, which a handler would
  // read as an option, and schemes that lead to files or scripts. Each refusal costs one warning
  // and starts no process.
  const struct {
    const char* name;
    const char* opener;
    const char* url;
    int warnings;
    bool started;
  } cases[] = {
      // `true` stands in for the system's link handler: it starts and accepts any argument.
      {"opened", "true", "https://example.invalid/about?a=1&b=2", 0, true},
      {"plain http, scheme in capitals", "true", "HTTP://example.invalid/", 0, true},
      {"no handler", "/nonexistent/quarrow-link-opener", "https://example.invalid/about", 1, false},
      {"no link authored", "true", "", 1, false},
      {"an option for the handler", "true", "--help", 1, false},
      {"an option that looks like a link", "true", "-https://example.invalid/", 1, false},
      {"a local file", "true", "file:///etc/passwd", 1, false},
      {"another program's scheme", "true", "javascript:alert(1)", 1, false},
      {"a scheme alone", "true", "https://", 1, false},
      {"no scheme", "true", "example.invalid/about", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Application::SetUrlOpener(c.opener);
    GameObject* obj = GameObject::Create("AboutButton");
    auto* button = obj->AddComponent<Button>();
    // The link is set before the frame, so the button has it when it starts.
    obj->AddComponent<OpenUrlButton>()->url = c.url;
    Frame();
    LogCapture log;
    // A child started by an earlier case may still be listed, so the check compares with this
    // count and not with zero.
    const std::size_t running = Application::RunningChildren().size();
    button->Press();
    EXPECT_EQ(Application::RunningChildren().size(), running + (c.started ? 1 : 0));
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    // The click earns the achievement also when the link could not be opened.
    EXPECT_TRUE(log.Contains(std::string("Achievement Not Authenticated EDITOR ") + ServiceIds::AchievementOpenLink));
    DestroyImmediate(obj);
  }
  // The opener is shared by the whole process, so the usual one is put back for later tests.
  Application::SetUrlOpener("xdg-open");
}

// ---------------------------------------------------------------- SafeArea

TEST_F(ScreenUtilitiesTest, SafeAreaAnchorsSpanTheSafeShareOfTheScreen) {
  // A Rect is x, y, width and height, and the anchors are its edges as shares of the screen. For
  // the notch row 96 / 1920 = 0.05 and (96 + 1728) / 1920 = 0.95; for the side insets 100 / 2000 =
  // 0.05 and (100 + 1700) / 2000 = 0.9.
  const struct {
    const char* name;
    int width, height;
    Rect safe;
    Vector2 min, max;
  } cases[] = {
      {"no cut-outs", 540, 960, {0, 0, 540, 960}, {0, 0}, {1, 1}},
      {"notch and home bar", 1080, 1920, {0, 96, 1080, 1728}, {0, 0.05F}, {1, 0.95F}},
      {"side insets", 2000, 1000, {100, 0, 1700, 1000}, {0.05F, 0}, {0.9F, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen must be set before the component is added, because the anchors are computed at
    // that moment; the checks below run without a frame in between.
    Screen::Set(c.width, c.height);
    Screen::SetSafeArea(c.safe);
    GameObject* obj = GameObject::Create("SafeArea");
    obj->transform().StretchToParent();
    auto* area = obj->AddComponent<SafeArea>();
    EXPECT_NEAR(obj->transform().anchorMin.x, c.min.x, 1e-6);
    EXPECT_NEAR(obj->transform().anchorMin.y, c.min.y, 1e-6);
    EXPECT_NEAR(obj->transform().anchorMax.x, c.max.x, 1e-6);
    EXPECT_NEAR(obj->transform().anchorMax.y, c.max.y, 1e-6);
    // With no rectangle assigned, the component takes its own object's transform.
    EXPECT_EQ(area->rectangle, &obj->transform());

    // Halves the safe height. A fresh computation would bring the upper anchor down to 0.5, so an
    // unchanged value shows that there is none.
    Screen::SetSafeArea({0, 0, static_cast<float>(c.width), static_cast<float>(c.height) / 2});
    Frame();
    EXPECT_NEAR(obj->transform().anchorMax.y, c.max.y, 1e-6) << "computed once, on creation";
    DestroyImmediate(obj);
  }
}

// ---------------------------------------------------------------- SetCameraToCanvas

TEST_F(ScreenUtilitiesTest, BoardCanvasGetsTheMainCameraAndIsCached) {
  // This untagged camera is created first, so simply taking the first camera found would fail; the
  // MainCamera tag has to decide.
  GameObject* other = GameObject::Create("Other Camera");
  other->AddComponent<Camera>();
  GameObject* eye = GameObject::Create("Main Camera");
  eye->tag = "MainCamera";
  auto* camera = eye->AddComponent<Camera>();

  const struct {
    const char* name;
    bool onTheObject;  // else on a grandchild
  } cases[] = {{"canvas on the board", true}, {"canvas below the board", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* board = GameObject::Create("Board");
    // In the second case the canvas sits two levels down, on Field inside Frame, so a search of
    // the object and its direct children would miss it.
    GameObject* holder = c.onTheObject ? board : GameObject::Create("Field", GameObject::Create("Frame", board));
    auto* canvas = holder->AddComponent<Canvas>();
    auto* setter = board->AddComponent<SetCameraToCanvas>();
    Frame();
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
    EXPECT_EQ(setter->GetCanvas(), canvas);

    if (!c.onTheObject) {
      // Found once: a canvas added nearer later does not replace the cached one.
      board->AddComponent<Canvas>();
      EXPECT_EQ(setter->GetCanvas(), canvas);
    }
    DestroyImmediate(board);
  }
}

// ---------------------------------------------------------------- AlphaFlashing

class AlphaFlashingTest : public ScreenUtilitiesTest {
 protected:
  // A blinking text whose alpha starts at startAlpha, enabled between frames.
  AlphaFlashing* MakeBlinker(float startAlpha) {
    GameObject* obj = GameObject::Create("Hint");
    // Kept inactive while it is put together, so the blinking starts with the SetActive below and
    // not with AddComponent.
    obj->SetActive(false);
    label = obj->AddComponent<Text>();
    // Three different colour parts make it visible if a step writes more than the alpha.
    label->color = Color{0.2F, 0.4F, 0.6F, startAlpha};
    auto* flashing = obj->AddComponent<AlphaFlashing>();
    Frame(kStep);  // sets the frame time the first, immediate step uses
    obj->SetActive(true);
    return flashing;
  }
  static constexpr float kStep = 0.05F;
  // Belongs to the object MakeBlinker made last, and is valid until that object is destroyed.
  Text* label = nullptr;
};

TEST_F(AlphaFlashingTest, RisesAndFallsAtTheirRatesBetweenTheBounds) {
  MakeBlinker(0.1F);
  // The first entry is the alpha after the step that runs on enabling, not the start value passed
  // in.
  std::vector<float> alphas{label->color.a};
  // 120 frames of 0.05 s are 6 s, or nearly four cycles of 1.53 s, enough for the three turns at
  // each bound asked for below.
  for (int i = 0; i < 120; ++i) {
    Frame(kStep);
    alphas.push_back(label->color.a);
  }
  // Every frame moves by exactly one step of the current direction, and the direction
  // turns only past a bound.
  std::vector<std::size_t> turnsAtTop;
  int turnsAtBottom = 0;
  for (std::size_t i = 1; i < alphas.size(); ++i) {
    const float d = alphas[i] - alphas[i - 1];
    // The alpha rises by 1 per second, 0.05 a frame, and falls faster, by 0.05 / 0.7 or about
    // 0.071 a frame.
    if (d > 0) {
      EXPECT_NEAR(d, kStep, 1e-5) << i;
    } else {
      EXPECT_NEAR(d, -kStep / 0.7F, 1e-5) << i;
    }
    // A turn shows as two neighbouring differences of opposite sign, so it takes three samples,
    // and the turning point is the middle one.
    if (i >= 2) {
      const float before = alphas[i - 1] - alphas[i - 2];
      if (before > 0 && d < 0) {
        EXPECT_GE(alphas[i - 1], 1.0F);
        turnsAtTop.push_back(i);
      }
      if (before < 0 && d > 0) {
        EXPECT_LE(alphas[i - 1], 0.1F);
        ++turnsAtBottom;
      }
    }
    // A phase ends after it has reached its bound, so it may overshoot by up to one step: to 1.05
    // at the top and to about 0.029 at the bottom.
    EXPECT_LE(alphas[i], 1.0F + kStep + 1e-5);
    EXPECT_GE(alphas[i], 0.1F - kStep / 0.7F - 1e-5);
  }
  // A cycle is about 0.9 s up and 0.63 s down; each phase may end up to a frame past its
  // bound, which the next phase then has to make up.
  ASSERT_GE(turnsAtTop.size(), 3U);
  EXPECT_GE(turnsAtBottom, 3);
  for (std::size_t k = 1; k < turnsAtTop.size(); ++k) {
    const double seconds = static_cast<double>(turnsAtTop[k] - turnsAtTop[k - 1]) * kStep;
    // A full cycle is about 30.6 frames, which whole frames cannot hit exactly. The tolerance of
    // four frames, 0.2 s, covers that and the overshoot at both bounds.
    EXPECT_NEAR(seconds, 0.9 + 0.63, 4 * kStep) << k;
  }
  EXPECT_EQ(label->color.r, 0.2F);
  EXPECT_EQ(label->color.b, 0.6F);
}

TEST_F(AlphaFlashingTest, OpaqueTextStartsByFadingOut) {
  MakeBlinker(1.0F);
  // One falling step from 1 gives about 0.929, and the next frame brings it to about 0.857.
  EXPECT_NEAR(label->color.a, 1.0F - kStep / 0.7F, 1e-5) << "the first step runs on enable";
  Frame(kStep);
  EXPECT_NEAR(label->color.a, 1.0F - 2 * kStep / 0.7F, 1e-5);
}

TEST_F(AlphaFlashingTest, DisablingMidFadeLeavesTheTextOpaqueAndStill) {
  const struct {
    const char* name;
    bool disableComponent;  // else deactivate the object
  } cases[] = {{"component disabled", true}, {"object hidden", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AlphaFlashing* flashing = MakeBlinker(0.3F);
    Frame(kStep);
    // Makes sure the text really is in mid-fade, so that full opacity afterwards comes from the
    // disabling.
    ASSERT_LT(label->color.a, 1.0F);
    if (c.disableComponent) {
      flashing->SetEnabled(false);
    } else {
      flashing->gameObject()->SetActive(false);
    }
    EXPECT_EQ(label->color, (Color{0.2F, 0.4F, 0.6F, 1.0F}));
    // The routine itself must have ended; one that was still alive could write the alpha again
    // later.
    EXPECT_FALSE(flashing->IsRoutineRunning(flashing->blinking));
    // With just the component disabled the object stays active, so further frames are run to show
    // that nothing goes on fading the text.
    if (c.disableComponent) {
      for (int i = 0; i < 5; ++i) {
        Frame(kStep);
      }
      EXPECT_EQ(label->color.a, 1.0F);
    }
    DestroyImmediate(flashing->gameObject());
  }
}

// ---------------------------------------------------------------- Rotate

TEST_F(ScreenUtilitiesTest, RotateSpinsAboutTheVerticalAxisAndKeepsFramesComing) {
  GameObject* obj = GameObject::Create("Spinner");
  // Three different start angles show that the spin adds to the y angle and leaves the other two
  // as they were.
  obj->transform().localEulerAngles = {10, 20, 30};
  obj->AddComponent<Rotate>();
  // Ten frames of 0.1 s make one second, and at 100 degrees a second the y angle goes from 20 to
  // 120.
  for (int i = 0; i < 10; ++i) {
    Frame(0.1F);
  }
  const Vector3 e = obj->transform().localEulerAngles;
  EXPECT_NEAR(e.y, 20 + 100 * 1.0F, 1e-3);
  EXPECT_EQ(e.x, 10);
  EXPECT_EQ(e.z, 30);
  ASSERT_TRUE(world.SecondsUntilNextWork().has_value());
  EXPECT_EQ(*world.SecondsUntilNextWork(), 0.0) << "the window loop must not sleep while it spins";
  obj->SetActive(false);
  Frame();
  Frame();
  // Either no pending work or a wait longer than zero will do; what must not remain is the demand
  // for an immediate next frame.
  EXPECT_NE(world.SecondsUntilNextWork(), std::optional<double>(0.0));
}

}  // namespace
}  // namespace quarrow
