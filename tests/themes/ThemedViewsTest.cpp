// Themed views: slot choice and clamping, the alpha rule, following theme changes while
// enabled, the level buttons' restyling, backgrounds and the camera.
#include "themes/ThemedViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/LevelType.h"
#include "themes/ThemeFixture.h"

namespace quarrow {
namespace {

using ColorType = SetThemeColor::ColorType;
using Slot = std::function<Color(const ThemePreset&)>;

// No update may leave this value behind unless nothing was written, so an element still showing it
// was not touched. Its alpha of 0.5 is also what an element must keep when setAlpha is false.
constexpr Color kAuthored{0.25F, 0.5F, 0.75F, 0.5F};

class ThemedViewsTest : public test::ThemeFixture {
 protected:
  // The tests address themes by position: themes[0] is Slate and themes[1] is Ember. A failed
  // assertion here keeps the test body from running against other themes.
  void SetUp() override {
    ThemeFixture::SetUp();
    themes = ThemeController::Instance().GetThemes();
    ASSERT_EQ(themes[0]->name, "Slate");
    ASSERT_EQ(themes[1]->name, "Ember");
  }

  // An image (or text) with a SetThemeColor whose fields are set before it is enabled.
  SetThemeColor* MakeThemed(ColorType type, int index, bool setAlpha = true, bool asText = false) {
    // The builder hands the component out through this captured variable, so the helper relies on
    // Instantiate running the builder before it returns.
    SetThemeColor* themed = nullptr;
    Instantiate(
        [&](GameObject* parent) {
          GameObject* go = GameObject::Create("Themed", parent);
          // Text* and Image* have no common type of their own; casting one branch to Graphic* lets
          // the conditional convert the other.
          Graphic* g = asText ? static_cast<Graphic*>(go->AddComponent<Text>()) : go->AddComponent<Image>();
          g->color = kAuthored;
          themed = go->AddComponent<SetThemeColor>();
          themed->colorType = type;
          themed->index = index;
          themed->setAlpha = setAlpha;
          return go;
        },
        nullptr);
    return themed;
  }

  // Any component of the object will do as the argument, because the graphic is looked up beside
  // it. The result is dereferenced unchecked, so the object must carry a graphic.
  static Color ColorOf(const Component* c) { return c->GetComponent<Graphic>()->color; }
  static void Select(const ThemePtr& theme) { ThemeController::Instance().SetCurrentTheme(theme); }

  std::vector<ThemePtr> themes;
};

// Single-colour slots get odd indices such as 99 and -5 to show that the index has no effect on
// them. Palette slots are clamped to the palette in use: Label with index 2 is the last of Slate's
// three colours and, after the switch, the last of Ember's two, which is why that row expects
// back().
TEST_F(ThemedViewsTest, TakesTheChosenSlotWithTheIndexClamped) {
  struct Case {
    const char* what;
    ColorType type;
    int index;
    // The expectation is a function of the theme, so one row serves both Slate and Ember.
    Slot slot;
  };
  const Case cases[] = {
      {"text", ColorType::Text, 99, [](const ThemePreset& t) { return t.text; }},
      {"background", ColorType::Background, -5, [](const ThemePreset& t) { return t.backgroundColor; }},
      {"field", ColorType::Field, 1, [](const ThemePreset& t) { return t.fieldColor; }},
      {"empty", ColorType::Empty, 2, [](const ThemePreset& t) { return t.emptyColor; }},
      {"label", ColorType::Label, 1, [](const ThemePreset& t) { return t.labelColors[1]; }},
      {"sprite", ColorType::Sprite, 1, [](const ThemePreset& t) { return t.spriteColors[1]; }},
      {"button", ColorType::Button, 1, [](const ThemePreset& t) { return t.buttonColors[1]; }},
      {"negative index", ColorType::Sprite, -1, [](const ThemePreset& t) { return t.spriteColors.front(); }},
      {"lowest index", ColorType::Button, -2147483647 - 1, [](const ThemePreset& t) { return t.buttonColors.front(); }},
      {"past the end", ColorType::Label, 2, [](const ThemePreset& t) { return t.labelColors.back(); }},
      {"far past the end", ColorType::Sprite, 2147483647, [](const ThemePreset& t) { return t.spriteColors.back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous row ended on Ember. Going back first means the element is enabled under Slate,
    // which checks its first colouring, while the later switch checks that it follows a change.
    Select(themes[0]);  // Slate: palettes of 3
    SetThemeColor* themed = MakeThemed(c.type, c.index);
    EXPECT_EQ(ColorOf(themed), c.slot(*themes[0]));
    Select(themes[1]);  // Ember: palettes of 2
    EXPECT_EQ(ColorOf(themed), c.slot(*themes[1]));
    DestroyImmediate(themed->gameObject());
  }
}

TEST_F(ThemedViewsTest, ColoursTextAsWellAsImages) {
  SetThemeColor* themed = MakeThemed(ColorType::Button, 0, true, /*asText=*/true);
  EXPECT_EQ(themed->GetComponent<Text>()->color, themes[0]->buttonColors[0]);
}

TEST_F(ThemedViewsTest, WithoutSetAlphaTheElementKeepsItsOwnAlpha) {
  struct Case {
    bool setAlpha;
    // Gives the expected alpha for a theme: the authored 0.5 whatever the theme, or the alpha of
    // the theme's field colour.
    std::function<float(const ThemePreset&)> alpha;
  };
  const Case cases[] = {
      {false, [](const ThemePreset&) { return kAuthored.a; }},
      {true, [](const ThemePreset& t) { return t.fieldColor.a; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setAlpha);
    Select(themes[0]);
    SetThemeColor* themed = MakeThemed(ColorType::Field, 0, c.setAlpha);
    // Returning to the first theme shows that the kept alpha survives repeated updates and is not
    // picked up from a theme along the way.
    for (const ThemePtr& theme : {themes[0], themes[1], themes[0]}) {
      SCOPED_TRACE(theme->name);
      Select(theme);
      // Red, green and blue come from the theme in both cases; only the alpha depends on setAlpha.
      EXPECT_EQ(ColorOf(themed), theme->fieldColor.WithAlpha(c.alpha(*theme)));
    }
    DestroyImmediate(themed->gameObject());
  }
}

TEST_F(ThemedViewsTest, ADisabledElementCatchesUpWhenEnabledAgain) {
  struct Case {
    const char* what;
    // An element can stop being enabled through its own flag or through its inactive object, and
    // both routes must behave alike.
    std::function<void(SetThemeColor*, bool)> setEnabled;
  };
  const Case cases[] = {
      {"component", [](SetThemeColor* s, bool on) { s->SetEnabled(on); }},
      {"object", [](SetThemeColor* s, bool on) { s->gameObject()->SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(themes[0]);
    SetThemeColor* themed = MakeThemed(ColorType::Sprite, 0);
    c.setEnabled(themed, false);
    // This change happens while the element is off, so nothing will announce it again later:
    // enabling has to read the current theme by itself.
    Select(themes[1]);
    EXPECT_EQ(ColorOf(themed), themes[0]->spriteColors[0]) << "followed a change while disabled";
    c.setEnabled(themed, true);
    EXPECT_EQ(ColorOf(themed), themes[1]->spriteColors[0]);
    // A second change after enabling separates an element that is following again from one that
    // only refreshed once.
    Select(themes[0]);
    EXPECT_EQ(ColorOf(themed), themes[0]->spriteColors[0]) << "stopped following after re-enabling";
    DestroyImmediate(themed->gameObject());
  }
}

TEST_F(ThemedViewsTest, TheGraphicIsLookedUpOnEachUpdate) {
  GameObject* go = GameObject::Create("Late");
  auto* themed = go->AddComponent<SetThemeColor>();  // no graphic yet: nothing to colour
  go->AddComponent<Image>()->color = kAuthored;
  // The image arrived after the component was enabled, so a graphic looked up once at that time
  // would be missed. The expected text colour also pins the style of a component whose fields were
  // never set.
  Select(themes[1]);
  EXPECT_EQ(ColorOf(themed), themes[1]->text);
}

// Two level buttons referenced by a DifficultyController, as the menu is authored.
class LevelButtonsTest : public ThemedViewsTest {
 protected:
  void SetUp() override {
    ThemedViewsTest::SetUp();
    simple = MakeThemed(ColorType::Text, 0);
    infinite = MakeThemed(ColorType::Text, 0);
    GameObject* go = GameObject::Create("DifficultyController");
    auto* controller = go->AddComponent<DifficultyController>();
    // Both references must be in place before the frame below, in which the controller styles the
    // buttons.
    controller->simple = simple;
    controller->infinite = infinite;
    Frame();  // the controller claims its instance and styles the buttons
    ASSERT_EQ(DifficultyController::Instance(), controller);
  }

  SetThemeColor* simple = nullptr;
  SetThemeColor* infinite = nullptr;
};

// Difficulty 1 addresses simple and 2 addresses infinite; other values restyle neither. Types 3, 4
// and 6 give Label, Sprite and Button, while 0, 7 and -1 fall back to Text. In the last row
// infinite makes the call with difficulty 1: simple receives Sprite / 0 but keeps its old colour
// on screen, and infinite keeps Empty / 3 yet is the one recoloured.
TEST_F(LevelButtonsTest, RestylesTheReferencedButtonAndRecoloursTheCaller) {
  struct Case {
    const char* what;
    bool onSimple;  // the element the call is made on
    int difficulty, type, index;
    ColorType simpleType;
    int simpleIndex;
    ColorType infiniteType;
    int infiniteIndex;
  };
  // Both buttons start as Empty / 3 in every case.
  const Case cases[] = {
      {"simple becomes a button", true, 1, 6, 1, ColorType::Button, 1, ColorType::Empty, 3},
      {"infinite takes a label", false, 2, 3, 0, ColorType::Empty, 3, ColorType::Label, 0},
      {"type 0 is text", true, 1, 0, 2, ColorType::Text, 2, ColorType::Empty, 3},
      {"type 7 is text", false, 2, 7, 2, ColorType::Empty, 3, ColorType::Text, 2},
      {"negative type is text", true, 1, -1, 1, ColorType::Text, 1, ColorType::Empty, 3},
      {"difficulty 0 writes nothing", true, 0, 4, 1, ColorType::Empty, 3, ColorType::Empty, 3},
      {"difficulty 3 writes nothing", false, 3, 4, 1, ColorType::Empty, 3, ColorType::Empty, 3},
      {"difficulty picks the button, not the caller", false, 1, 4, 0, ColorType::Sprite, 0, ColorType::Empty, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows share the two buttons, so style and colour are reset each time. The authored colour is
    // what later proves that the other button was not repainted.
    for (SetThemeColor* b : {simple, infinite}) {
      b->colorType = ColorType::Empty;
      b->index = 3;
      b->GetComponent<Graphic>()->color = kAuthored;
    }
    SetThemeColor* caller = c.onSimple ? simple : infinite;
    caller->SetColorTypeAndIndex(c.difficulty, c.type, c.index);
    EXPECT_EQ(simple->colorType, c.simpleType);
    EXPECT_EQ(simple->index, c.simpleIndex);
    EXPECT_EQ(infinite->colorType, c.infiniteType);
    EXPECT_EQ(infinite->index, c.infiniteIndex);

    // The caller shows the current theme in its (possibly new) style; the other is untouched.
    SetThemeColor* other = c.onSimple ? infinite : simple;
    // A fresh element with the caller's resulting style supplies the expected colour, so the slot
    // and clamping rules need not be repeated here.
    SetThemeColor* reference = MakeThemed(caller->colorType, caller->index);
    const Color expected = ColorOf(reference);
    DestroyImmediate(reference->gameObject());
    EXPECT_EQ(ColorOf(caller), expected);
    EXPECT_EQ(ColorOf(other), kAuthored);
  }
}

TEST_F(ThemedViewsTest, BackgroundAndCameraFollowEveryChangeForTheirWholeLife) {
  // Other objects may be listening already, so the final count is compared with this one and not
  // with zero.
  const std::size_t listeners = ThemeController::Instance().ThemeChanged.Count();
  GameObject* back = GameObject::Create("Background");
  auto* image = back->AddComponent<Image>();
  auto* themedBack = back->AddComponent<SetThemeBackground>();
  GameObject* eye = GameObject::Create("Main Camera");
  auto* camera = eye->AddComponent<Camera>();
  auto* themedCamera = eye->AddComponent<SetCameraColor>();
  Frame();
  EXPECT_EQ(image->sprite, "SlateBack");
  EXPECT_EQ(image->color, themes[0]->backgroundColor);
  EXPECT_EQ(camera->backgroundColor, themes[0]->backgroundColor);

  // Unlike SetThemeColor, these two must keep following while disabled; the checks after the
  // switch to Ember depend on that.
  themedBack->SetEnabled(false);
  themedCamera->SetEnabled(false);
  Select(themes[1]);
  EXPECT_EQ(image->sprite, "");  // Ember has no picture: a plain tint
  EXPECT_EQ(image->color, themes[1]->backgroundColor);
  EXPECT_EQ(camera->backgroundColor, themes[1]->backgroundColor);

  DestroyImmediate(back);
  DestroyImmediate(eye);
  // Destroying the objects has to remove both subscriptions, otherwise a later theme change would
  // call into components that are gone.
  EXPECT_EQ(ThemeController::Instance().ThemeChanged.Count(), listeners);
}

}  // namespace
}  // namespace quarrow
