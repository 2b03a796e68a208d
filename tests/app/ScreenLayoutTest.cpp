// The game screen in windows of every shape: the real scene laid out in portrait and in
// landscape, its controls hit as a player's tap would hit them, and a window turned from
// one orientation to the other and back.
#include "app/ScreenLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/BoostersScreen.h"
#include "app/GameScene.h"
#include "app/GameScreen.h"
#include "app/GamesScreen.h"
#include "app/ServicesScreens.h"
#include "app/StatisticsPanel.h"
#include "app/ThemePicker.h"
#include "board/GameController_Quarrow.h"
#include "boosters/BoostersController.h"
#include "common/GameSceneFixture.h"
#include "common/SignedInServices.h"
#include "platform/Application.h"
#include "platform/HouseAds.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/SavedGameManager.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "shell/GameSelector.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

namespace N = GameScreenNames;

struct Shape {
  int width, height;
};
const Shape kPortrait[] = {{540, 960}, {405, 720}, {1080, 1920}, {700, 960}, {540, 1300}, {960, 960}};
const Shape kLandscape[] = {{960, 540}, {720, 540}, {1280, 720}, {1920, 1080}, {2560, 1080}, {1000, 960}, {961, 960}};

std::string Name(Shape s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Box {
  Vector2 min, max;
  [[nodiscard]] Vector2 Centre() const { return (min + max) / 2; }
  [[nodiscard]] float Width() const { return max.x - min.x; }
  [[nodiscard]] float Height() const { return max.y - min.y; }
};

Box BoxOf(const GameObject& o) {
  Vector3 c[4];
  o.transform().GetWorldCorners(c);
  Box b{{c[0].x, c[0].y}, {c[0].x, c[0].y}};
  for (const Vector3& p : c) {
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

// More than a hair's breadth in both directions.
bool Overlap(const Box& a, const Box& b) {
  constexpr float kHair = 0.5F;
  return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > kHair &&
         std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > kHair;
}

bool IsUnder(const GameObject* o, const GameObject* ancestor) {
  for (; o != nullptr; o = o->parent()) {
    if (o == ancestor) {
      return true;
    }
  }
  return false;
}

class ScreenLayoutTest : public test::GameSceneFixture {
 protected:
  void TearDown() override {
    GameSceneFixture::TearDown();
    SetScreenSize(540, 960);
  }

  void Load(Shape s) {
    SetScreenSize(s.width, s.height);
    LoadGameScene();
  }
  void Resize(Shape s) {
    SetScreenSize(s.width, s.height);
    Frame();
  }

  // Taps the centre of the named, shown object's box and lets the layout settle.
  void Click(const std::string& name) {
    GameObject* target = Active(name);
    ASSERT_NE(target, nullptr) << name << " is not shown";
    ClickAt(BoxOf(*target).Centre());
    Frame();
  }

  // Every control a player can press now, under root (the whole scene when null).
  static std::vector<GameObject*> Controls(const GameObject* root = nullptr) {
    std::vector<GameObject*> out;
    World::Current().ForEachObject([&](GameObject& o) {
      const auto* button = o.GetComponent<Button>();
      const auto* toggle = o.GetComponent<Toggle>();
      const bool control = (button != nullptr && button->interactable && button->isActiveAndEnabled()) ||
                           (toggle != nullptr && toggle->interactable && toggle->isActiveAndEnabled());
      if (control && o.activeInHierarchy() && (root == nullptr || IsUnder(&o, root))) {
        out.push_back(&o);
      }
    });
    return out;
  }

  // The object a tap at the centre of target reaches: the first one with a click handler
  // from the topmost hit upwards.
  static bool TapReaches(GameObject& target) {
    for (GameObject* o = World::Current().RaycastTopmost(BoxOf(target).Centre()); o != nullptr; o = o->parent()) {
      for (const auto& c : o->components()) {
        if (dynamic_cast<const IPointerClickHandler*>(c.get()) != nullptr && c->isActiveAndEnabled()) {
          return o == &target;
        }
      }
    }
    return false;
  }

  // Every control under root lies on the screen and is what a tap at its centre reaches;
  // a scrim over the whole screen (a tap beside a card) is left out.
  static void ExpectUsable(const GameObject* root, int atLeast) {
    const Box screen{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
    int looked = 0;
    for (GameObject* c : Controls(root)) {
      const Box b = BoxOf(*c);
      if (b.Width() >= screen.Width() && b.Height() >= screen.Height()) {
        continue;
      }
      ++looked;
      EXPECT_TRUE(b.min.x >= screen.min.x - 0.01F && b.min.y >= screen.min.y - 0.01F &&
                  b.max.x <= screen.max.x + 0.01F && b.max.y <= screen.max.y + 0.01F)
          << c->name << " reaches off the screen";
      EXPECT_TRUE(TapReaches(*c)) << c->name << " is not what a tap at its centre reaches";
    }
    EXPECT_GE(looked, atLeast) << "the controls were looked at";
  }

  static GameObject* BoardObject() {
    auto* board = FindObjectOfType<GameController_Quarrow>();
    return board != nullptr ? board->gameObject() : nullptr;
  }
  static Box FieldBox() { return BoxOf(*BoardObject()->FindChild("FieldBackGround")); }

  // The board's height in pixels that the portrait composition (a 540 × 960 frame fitted
  // above the banner in a canvas scaled by min(w / 540, h / 960)) gives this screen.
  static float PortraitBoardHeight(Shape s, float boardUnits) {
    const float scale = std::min(static_cast<float>(s.width) / 540, static_cast<float>(s.height) / 960);
    const Vector2 room{static_cast<float>(s.width) / scale,
                       static_cast<float>(s.height) / scale - HouseAds::kBannerHeight};
    return boardUnits * scale * std::min({1.0F, room.x / 540, room.y / 960});
  }

  // Every control's place, by name.
  static std::map<std::string, std::vector<float>> Places() {
    std::map<std::string, std::vector<float>> out;
    for (GameObject* c : Controls()) {
      const Box b = BoxOf(*c);
      out[c->name + "#" + std::to_string(c->GetSiblingIndex())] = {b.min.x, b.min.y, b.max.x, b.max.y};
    }
    if (GameObject* preview = BoardObject()->FindChild("NextBrickPoint")) {
      const Box b = BoxOf(*preview);
      out["NextBrickPoint"] = {b.min.x, b.min.y, b.max.x, b.max.y};
    }
    return out;
  }
};

TEST_F(ScreenLayoutTest, InEveryShapeNothingCoversTheBoardAndEveryControlIsOnScreenAndHitAtItsCentre) {
  std::vector<std::pair<Shape, bool>> shapes;
  for (const Shape s : kPortrait) {
    shapes.emplace_back(s, false);
  }
  for (const Shape s : kLandscape) {
    shapes.emplace_back(s, true);
  }
  for (const auto& [shape, landscape] : shapes) {
    SCOPED_TRACE(Name(shape));
    Load(shape);
    GameObject* frame = Active(N::PlayFrame);
    ASSERT_NE(frame, nullptr);
    auto* layout = frame->GetComponent<GameScreenLayout>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->IsLandscape(), landscape);

    // Nothing of the screen around the board lies over it: every graphic of the play frame
    // but the board's own, and the next brick, which the board holds.
    GameObject* board = BoardObject();
    ASSERT_NE(board, nullptr);
    const Box field = FieldBox();
    GameObject* preview = board->FindChild("NextBrickPoint");
    int looked = 0;
    World::Current().ForEachObject([&](GameObject& o) {
      if (o.GetComponent<Graphic>() == nullptr || !IsUnder(&o, frame) ||
          (IsUnder(&o, board) && !IsUnder(&o, preview))) {
        return;
      }
      ++looked;
      EXPECT_FALSE(Overlap(BoxOf(o), field)) << o.name << " lies over the board";
    });
    EXPECT_GT(looked, 20);

    // The bar, the counters, the steps and the menu are on the screen and take taps.
    ExpectUsable(nullptr, 11);

    // The board is never smaller than the portrait composition draws it on this screen; in
    // landscape it is larger.
    const float units =
        FieldBox().Height() / Canvas::ScaleFactor() / frame->transform().localScale.y / layout->BoardScale();
    const float portrait = PortraitBoardHeight(shape, units);
    if (landscape) {
      EXPECT_GT(field.Height(), portrait * 1.04F);
    } else {
      EXPECT_NEAR(field.Height(), portrait, 0.5F);
    }
    EXPECT_LE(field.Height(), static_cast<float>(shape.height));
  }
}

TEST_F(ScreenLayoutTest, TurningTheWindowRelaysTheScreenOutAndTurningItBackRestoresEveryPlace) {
  Load({540, 960});
  const auto portrait = Places();
  ASSERT_GT(portrait.size(), 10U);

  Resize({1280, 720});
  const auto landscape = Places();
  ASSERT_EQ(landscape.size(), portrait.size()) << "the same controls in both";
  for (const auto& [name, place] : portrait) {
    SCOPED_TRACE(name);
    // The steps to the other games, the bar and the counters move; nothing keeps its pixels
    // from the portrait screen.
    EXPECT_NE(landscape.at(name), place);
  }
  ExpectUsable(nullptr, 11);
  // A tap by name works in the new layout: the menu opens and closes.
  Click(N::MenuToggle);
  ASSERT_NE(Active(N::Menu), nullptr);
  Click(N::ResumeButton);
  EXPECT_EQ(Active(N::Menu), nullptr);

  Resize({540, 960});
  const auto back = Places();
  ASSERT_EQ(back.size(), portrait.size());
  for (const auto& [name, place] : portrait) {
    SCOPED_TRACE(name);
    const std::vector<float>& now = back.at(name);
    for (std::size_t i = 0; i < place.size(); ++i) {
      EXPECT_NEAR(now[i], place[i], 1e-3F);
    }
  }
  // Landscape again, then a landscape window of other proportions: the same as laid out
  // fresh in that window.
  Resize({1280, 720});
  Resize({1000, 960});
  const auto turned = Places();
  Load({1000, 960});
  const auto fresh = Places();
  ASSERT_EQ(turned.size(), fresh.size());
  for (const auto& [name, place] : fresh) {
    SCOPED_TRACE(name);
    for (std::size_t i = 0; i < place.size(); ++i) {
      EXPECT_NEAR(turned.at(name)[i], place[i], 1e-2F);
    }
  }
}

TEST_F(ScreenLayoutTest, InLandscapeTheNextBrickKeepsItsSlotForEveryGameAndBesideAShrunkLockedBoard) {
  Load({960, 540});
  const Box slot = BoxOf(*BoardObject()->FindChild("NextBrickPoint"));
  const Box field = FieldBox();
  EXPECT_GT(slot.min.x, field.max.x) << "beside the board";
  // Every other game, free or locked (a locked board shrinks to its "Small" state).
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Click(GamesNames::Next);
    Step(1.0F);
    GameObject* preview = BoardObject()->FindChild("NextBrickPoint");
    ASSERT_NE(preview, nullptr);
    const Box now = BoxOf(*preview);
    EXPECT_NEAR(now.Centre().x, slot.Centre().x, 0.01F);
    EXPECT_NEAR(now.Centre().y, slot.Centre().y, 0.01F);
    EXPECT_FALSE(Overlap(now, FieldBox()));
  }
}

TEST_F(ScreenLayoutTest, InLandscapeThePanelsAndDialogsFitTheScreenAndTakeTaps) {
  // A Corvane game one landing from its end, with points, and coins for a revive.
  GameStateQuarrow record;
  std::vector<std::int64_t> field(5 * 8, 0);
  for (int y = 0; y < 7; ++y) {
    field[static_cast<std::size_t>(2 * 8 + y)] = y % 2 == 0 ? 2 : 4;
  }
  record.SetField(field);
  record.SetCurrentBrickCoords({2, 7});
  record.SetCurrentBrick(8);
  record.SetNextBrick(2);
  record.SetStartIndex(1);
  record.SetEndIndex(3);
  record.SetScore(40);
  Forget();
  ASSERT_EQ(PlayerPrefs::SetString("Corvane", record.ToJson()), SaveResult::Saved);
  ASSERT_EQ(PlayerPrefs::SetString(kUserProgressKey, R"({"currentGameId":"Corvane","coins":500})"), SaveResult::Saved);

  for (const Shape shape : {Shape{960, 540}, Shape{720, 540}, Shape{2560, 1080}}) {
    SCOPED_TRACE(Name(shape));
    Load(shape);
    struct Case {
      const char* what;
      std::vector<std::string> open;  // controls clicked in turn
      const char* shown;              // the panel's content
      int controls;
      std::vector<std::string> close;
    };
    const Case cases[] = {
        {"menu", {N::MenuToggle}, N::Menu, 11, {N::ResumeButton}},
        {"settings", {N::MenuToggle, N::SettingsButton}, N::SettingsPanel, 3, {N::SettingsPanelClose, N::ResumeButton}},
        {"statistics",
         {N::MenuToggle, StatisticsNames::Button},
         StatisticsNames::Panel,
         5,
         {StatisticsNames::Close, N::ResumeButton}},
        {"restart question",
         {N::MenuToggle, N::RestartButton},
         N::RestartConfirm,
         2,
         {N::CancelRestartButton, N::ResumeButton}},
        {"theme picker",
         {ThemePickerNames::ThemesButton},
         ThemePickerNames::ThemesPanel,
         4,
         {ThemePickerNames::ThemesPanelClose}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (const std::string& name : c.open) {
        Click(name);
      }
      GameObject* panel = Active(c.shown);
      ASSERT_NE(panel, nullptr);
      ExpectUsable(panel, c.controls);
      for (const std::string& name : c.close) {
        Click(name);
      }
      ASSERT_EQ(Active(c.shown), nullptr);
      ASSERT_EQ(Active(N::Menu), nullptr);
    }

    // A bar button with nothing left opens the booster panel.
    GameObject* bar = Active(BoosterNames::Bar);
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->childCount(), 0);
    Click(bar->GetChild(0)->name);
    GameObject* boosters = Active(BoosterNames::Panel);
    ASSERT_NE(boosters, nullptr);
    ExpectUsable(boosters, 2);
    Click(BoosterNames::PanelClose);
    ASSERT_EQ(Active(BoosterNames::Panel), nullptr);

    // The game over dialog, with its offer, then, when the offer has run out, without.
    Key(KeyCode::DownArrow);
    for (int i = 0; i < 240 && Active(GamesNames::Dialog) == nullptr; ++i) {
      Frame();
    }
    GameObject* dialog = Active(GamesNames::Dialog);
    ASSERT_NE(dialog, nullptr);
    Step(1.0F);
    ASSERT_NE(Active(GamesNames::ReviveWithCoins), nullptr);
    ExpectUsable(dialog, 1);
    Step(11.0F);
    ASSERT_NE(Active(GamesNames::Restart), nullptr);
    ExpectUsable(dialog, 1);
    // Reloaded for the next shape with the stored game as it was.
    ASSERT_EQ(PlayerPrefs::SetString("Corvane", record.ToJson()), SaveResult::Saved);
    Forget();
  }
}

// The longest lists are taller than a landscape screen: their cards fit it, in the
// smallest landscape window and in portrait.
TEST_F(ScreenLayoutTest, TheServicesListsFitEveryScreenWithTheirCloseControl) {
  test::SignedInServices services;
  namespace S = ServicesScreenNames;
  for (const Shape shape : {Shape{720, 540}, Shape{960, 540}, Shape{1280, 720}, Shape{405, 720}, Shape{540, 960}}) {
    SCOPED_TRACE(Name(shape));
    Load(shape);
    for (const auto& [button, screen] : {std::pair{S::LeaderboardsButton, S::LeaderboardsScreen},
                                         std::pair{S::AchievementsButton, S::AchievementsScreen}}) {
      SCOPED_TRACE(screen);
      Click(N::MenuToggle);
      Click(button);
      services->DispatchCallbacks();
      Frame();
      GameObject* shown = Active(screen);
      ASSERT_NE(shown, nullptr);
      GameObject* card = shown->FindChild("Card");
      ASSERT_NE(card, nullptr);
      const Box b = BoxOf(*card);
      EXPECT_GE(b.min.y, 0);
      EXPECT_LE(b.max.y, static_cast<float>(shape.height));
      ExpectUsable(shown, 1);
      Click(S::CloseButton);
      EXPECT_EQ(Active(screen), nullptr);
      if (Active(N::Menu) != nullptr) {
        Click(N::ResumeButton);
      }
    }
  }
}

}  // namespace
}  // namespace quarrow
