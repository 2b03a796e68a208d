// Canvases fitted to the window, widgets drawn in pixels, buttons and toggles driven by the pointer.
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/FakeRenderBackend.h"
#include "common/WorldFixture.h"
#include "platform/Resources.h"

namespace quarrow {
namespace {

using test::FakeRenderBackend;
using Kind = FakeRenderBackend::Kind;

// Checks the UI layer by building small object trees, then reading either the components' own
// state or the calls that a FakeRenderBackend recorded from Draw or from world.Render. The screen
// size is global, so a test that expects fixed pixel numbers sets it itself; elsewhere the
// expected pixels are logical units times Canvas::ScaleFactor. The button and toggle tests build
// their widget and run one frame in SetUp before sending any pointer input. Table-driven tests
// keep one world for all their rows, so a row has to destroy or restore what it changed before the
// next begins. AddImage puts anchor and pivot at the bottom-left, so the position it is given is
// the rectangle's corner, with no half-size to add.
class UiTest : public test::WorldFixture {
 protected:
  // An image of `size` logical units whose bottom-left corner sits at `at` on the canvas.
  Image* AddImage(GameObject* parent, const std::string& name, Vector2 at, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().pivot = {0, 0};
    o->transform().Anchor({0, 0}, size, at);
    return o->AddComponent<Image>();
  }
};

// Corner 0 is the bottom-left and corner 2 the top-right. Those two fix a rectangle that is not
// rotated, so corners 1 and 3 are not compared.
void ExpectCorners(const std::array<Vector2, 4>& c, Vector2 min, Vector2 max) {
  EXPECT_FLOAT_EQ(c[0].x, min.x);
  EXPECT_FLOAT_EQ(c[0].y, min.y);
  EXPECT_FLOAT_EQ(c[2].x, max.x);
  EXPECT_FLOAT_EQ(c[2].y, max.y);
}

// The scale is the smaller of width and height divided by the reference sides, and the logical
// size is the window divided by that scale. So the side that limits the scale gets exactly its
// reference length and the other gets at least its own.
TEST_F(UiTest, RootCanvasCoversTheWindowInEitherOrientationAndGivesTheLongerSideExtraRoom) {
  struct Case {
    int width, height;
    float scale;
    Vector2 logical;
  };
  // Portrait and square windows are measured against 540 × 960: 270 × 960 gives min(0.5, 1) = 0.5,
  // hence 540 × 1920 logical units. A square window counts as portrait, since 960 × 960 gives 1
  // here and would give min(1, 1.33) against the landscape reference with a height of 960, not the
  // same layout rules. In landscape, 1080 × 960 gives min(1.125, 1.333) = 1.125, so the height
  // becomes 960 / 1.125 = 853.33.
  const Case cases[] = {
      {540, 960, 1, {540, 960}},
      {1080, 1920, 2, {540, 960}},
      {960, 960, 1, {960, 960}},
      {540, 1920, 1, {540, 1920}},
      {270, 960, 0.5F, {540, 1920}},
      // Wider than tall: the 960 × 720 landscape reference.
      {960, 540, 0.75F, {1280, 720}},
      {1600, 900, 1.25F, {1280, 720}},
      {1080, 960, 1.125F, {960, 853.3333F}},
      {2560, 1080, 1.5F, {1706.6667F, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The window is set before the canvas is made, and no frame runs in this loop: the fit has to
    // show as soon as the component has been added.
    Screen::Set(c.width, c.height);
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), c.scale);

    GameObject* root = GameObject::Create("Canvas");
    root->transform().anchoredPosition = {33, 44};  // an authored offset the fit must undo
    root->AddComponent<Canvas>();
    EXPECT_NEAR(root->transform().Size().x, c.logical.x, 1e-3);
    EXPECT_NEAR(root->transform().Size().y, c.logical.y, 1e-3);
    Vector3 w[4];
    root->transform().GetWorldCorners(w);
    EXPECT_NEAR(w[0].x, 0, 1e-3);
    EXPECT_NEAR(w[0].y, 0, 1e-3);
    // The tolerance is wider here than for the sizes because rounding in the logical size is
    // multiplied by the scale on the way back: 853.3333 × 1.125 has to return to 960.
    EXPECT_NEAR(w[2].x, static_cast<float>(c.width), 1e-2);
    EXPECT_NEAR(w[2].y, static_cast<float>(c.height), 1e-2);

    // A child pinned to the top-right corner lands on the window's top-right pixel.
    GameObject* corner = GameObject::Create("corner", root);
    corner->transform().Anchor({1, 1}, {0, 0});
    EXPECT_NEAR(corner->transform().position().x, static_cast<float>(c.width), 1e-2);
    EXPECT_NEAR(corner->transform().position().y, static_cast<float>(c.height), 1e-2);
    // Removes this row's canvas at once, so the next window size is tried in a world without an
    // older root canvas.
    DestroyImmediate(root);
  }
}

// Every window at or above its orientation's minimum draws the layout at the readable
// scale or larger, a pixel less on either side of a minimum falls below it, and a window
// turning from one orientation to the other never finds itself below the other's minimum.
TEST_F(UiTest, TheMinimumScreenOfEachOrientationKeepsTheLayoutReadable) {
  const Vector2Int portrait = Screen::MinimumSize(false);
  const Vector2Int landscape = Screen::MinimumSize(true);
  // Both minimums stand at the same scale on both sides: 405 / 540 and 720 / 960 in portrait, 720
  // / 960 and 540 / 720 in landscape, each 0.75. Neither side has slack, which is why one pixel
  // less on either fails below.
  EXPECT_EQ(portrait, (Vector2Int{405, 720}));
  EXPECT_EQ(landscape, (Vector2Int{720, 540}));
  // A landscape window turns portrait at w == h, so with h >= w >= landscape.x; a portrait
  // one turns landscape with w > h >= portrait.y. Either way it is at the other's minimum.
  EXPECT_GE(landscape.x, portrait.y);
  // The tight comparisons are 720 against 720. A portrait minimum one pixel taller, or a landscape
  // minimum one pixel wider, breaks one of these four lines, so the two sizes can't be changed
  // independently.
  EXPECT_GE(landscape.x, portrait.x);
  EXPECT_GE(portrait.y, landscape.x);
  EXPECT_GE(portrait.y, landscape.y);
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "landscape" : "portrait");
    const Vector2Int m = wide ? landscape : portrait;
    int looked = 0;
    // Walks a grid in steps of 7 pixels, starting exactly at the minimum. Sizes of the other
    // orientation are skipped, with w == h counted as portrait. The small allowance in the
    // comparison is for float rounding at the minimum itself, where the scale and the limit meet.
    for (int w = m.x; w <= 3000; w += 7) {
      for (int h = m.y; h <= 3000; h += 7) {
        if ((w > h) != wide) {
          continue;
        }
        ++looked;
        Screen::Set(w, h);
        ASSERT_GE(Canvas::ScaleFactor(), Canvas::kMinReadableScale - 1e-6F) << w << "x" << h;
      }
    }
    // Guards against an empty walk: if the orientation test skipped nearly all sizes, the
    // assertion inside the loop would pass without having checked anything.
    EXPECT_GT(looked, 1000);
    if (wide) {
      // 719 × 540 is still landscape and limited by its width: 719 / 960 is just under 0.749.
      Screen::Set(m.x - 1, m.y);
      EXPECT_LT(Canvas::ScaleFactor(), Canvas::kMinReadableScale);
      // The extra 200 pixels of width leave the height as the only side that can fail: 920 / 960
      // is about 0.96, while 539 / 720 is just under 0.749.
      Screen::Set(m.x + 200, m.y - 1);
      EXPECT_LT(Canvas::ScaleFactor(), Canvas::kMinReadableScale);
    } else {
      // The same in portrait: 404 × 920 has height to spare (920 / 960) and fails on 404 / 540.
      // The next size, 405 × 719, fails on 719 / 960.
      Screen::Set(m.x - 1, m.y + 200);
      EXPECT_LT(Canvas::ScaleFactor(), Canvas::kMinReadableScale);
      Screen::Set(m.x, m.y - 1);
      EXPECT_LT(Canvas::ScaleFactor(), Canvas::kMinReadableScale);
    }
  }
}

TEST_F(UiTest, RootCanvasRefitsWhenTheWindowIsResized) {
  GameObject* root = CreateCanvas();
  Frame();
  // Only the window changes; nothing touches the canvas, so the next frame has to notice. The
  // scale becomes min(1080 / 540, 2400 / 960) = min(2, 2.5) = 2, and the canvas grows in logical
  // height to 1200 to reach the top edge.
  Screen::Set(1080, 2400);
  Frame();
  Vector3 w[4];
  root->transform().GetWorldCorners(w);
  EXPECT_NEAR(w[2].x, 1080, 1e-2);
  EXPECT_NEAR(w[2].y, 2400, 1e-2);
  EXPECT_FLOAT_EQ(root->transform().localScale.x, 2);
}

TEST_F(UiTest, NestedCanvasInheritsSortingUnlessItOverrides) {
  GameObject* root = CreateCanvas();
  root->GetComponent<Canvas>()->sortingOrder = 3;
  // This canvas has an order of its own, 7, but no overrideSorting, so the 7 is ignored and the
  // root's 3 is what counts.
  GameObject* plainObj = GameObject::Create("plain", root);
  auto* plain = plainObj->AddComponent<Canvas>();
  plain->sortingOrder = 7;
  // The plain object between the root and this canvas has no Canvas, so the search for a parent
  // canvas must pass over it.
  GameObject* overObj = GameObject::Create("override", GameObject::Create("group", root));
  auto* over = overObj->AddComponent<Canvas>();
  over->overrideSorting = true;
  over->sortingOrder = 9;
  // Sets neither field and sits under the overriding canvas: it must take 9 from there, not 3 from
  // the root.
  auto* below = GameObject::Create("below", overObj)->AddComponent<Canvas>();

  EXPECT_TRUE(root->GetComponent<Canvas>()->isRootCanvas());
  EXPECT_FALSE(plain->isRootCanvas());
  EXPECT_FALSE(below->isRootCanvas());
  EXPECT_EQ(plain->EffectiveSortingOrder(), 3);
  EXPECT_EQ(over->EffectiveSortingOrder(), 9);
  EXPECT_EQ(below->EffectiveSortingOrder(), 9);

  // A nested canvas keeps its authored layout instead of covering the screen.
  plainObj->transform().Anchor({0.5F, 0.5F}, {100, 50});
  Frame();
  EXPECT_EQ(plainObj->transform().sizeDelta, (Vector2{100, 50}));
}

TEST_F(UiTest, GraphicFindsItsNearestCanvas) {
  GameObject* root = CreateCanvas();
  GameObject* inner = GameObject::Create("inner", root);
  auto* innerCanvas = inner->AddComponent<Canvas>();
  // The nearest canvas is two levels up, behind a group without one. The image must stop at the
  // inner canvas and not go on to the root.
  Image* deep = AddImage(GameObject::Create("group", inner), "deep", {}, {10, 10});
  Image* shallow = AddImage(root, "shallow", {}, {10, 10});
  GameObject* loose = GameObject::Create("loose");
  auto* orphan = loose->AddComponent<Image>();
  EXPECT_EQ(deep->canvas(), innerCanvas);
  EXPECT_EQ(shallow->canvas(), root->GetComponent<Canvas>());
  EXPECT_EQ(orphan->canvas(), nullptr);
}

// Calls Draw directly, without a frame, on one image per row. Rows that must stay invisible have
// to produce no call at all, rather than a transparent or empty one; their kind and radius columns
// are not read.
TEST_F(UiTest, ImageDrawsItsRectInPixelsOrNothingWhenInvisible) {
  Screen::Set(1080, 1920);  // two pixels per logical unit
  struct Case {
    const char* name;
    std::function<void(Image&)> setup;
    bool drawn;
    Kind kind;
    float radius;  // pixels
  };
  // Radii go from logical units to pixels with the object's full scale: 10 × 2 = 20 on the canvas,
  // and 10 × 2 × 0.5 = 10 on the halved object. They are capped at half the shorter side: 80 would
  // be 160 pixels, but the 100 × 50 image is only 100 pixels high, so 50 is drawn.
  const Case cases[] = {
      {"plain colour", [](Image& i) { i.cornerRadius = 10; }, true, Kind::Quad, 20},
      {"sprite",
       [](Image& i) {
         i.sprite = "Brick";
         i.cornerRadius = 4;
       },
       true, Kind::Sprite, 8},
      {"radius beyond half the short side", [](Image& i) { i.cornerRadius = 80; }, true, Kind::Quad, 50},
      {"scaled object scales its radius",
       [](Image& i) {
         i.cornerRadius = 10;
         i.transform().localScale = {0.5F, 0.5F, 1};
       },
       true, Kind::Quad, 10},
      {"transparent", [](Image& i) { i.color.a = 0; }, false, Kind::Quad, 0},
      {"no width", [](Image& i) { i.transform().sizeDelta.x = 0; }, false, Kind::Quad, 0},
      {"scaled to nothing",
       [](Image& i) {
         i.transform().localScale = {0, 0, 1};
       },
       false, Kind::Quad, 0},
  };
  GameObject* root = CreateCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* img = AddImage(root, "img", {100, 200}, {100, 50});
    img->color = Color::Hex(0x3366CC);
    c.setup(*img);
    FakeRenderBackend backend;
    img->Draw(backend);
    if (!c.drawn) {
      EXPECT_EQ(backend.DrawCount(), 0U);
    } else {
      ASSERT_EQ(backend.calls.size(), 1U);
      const auto& call = backend.calls[0];
      EXPECT_EQ(call.kind, c.kind);
      EXPECT_FLOAT_EQ(call.cornerRadius, c.radius);
      EXPECT_EQ(call.color, img->color);
      if (c.kind == Kind::Sprite) {
        EXPECT_EQ(call.sprite, "Brick");
      }
      // The pivot is the bottom-left corner, so scaling leaves that corner at (200, 400). The far
      // corner is (400, 500) at full scale and (300, 450) at one half.
      const float s = img->transform().localScale.x;
      ExpectCorners(call.corners, {200, 400}, {200 + 200 * s, 400 + 100 * s});
    }
    DestroyImmediate(img->gameObject());
  }
}

// The world scale is split into a font pixel size and a remaining stretch; their product has to
// equal the font size times the vertical scale of the label in pixels. Text that is fully
// transparent or empty must cause no draw call.
TEST_F(UiTest, TextSizeFollowsTheWorldScaleAndKeepsItsStyle) {
  Screen::Set(1080, 1920);
  GameObject* root = CreateCanvas();
  GameObject* half = GameObject::Create("half", root);
  half->transform().localScale = {0.5F, 0.5F, 1};
  // A squash in progress: rasterised a sixth of an octave down and stretched the rest.
  GameObject* squashed = GameObject::Create("squashed", root);
  // 0.85 is about -0.23 octaves, whose nearest sixth is -1/6. The glyphs are therefore rasterised
  // at 56 × 0.891 ≈ 49.9 pixels and stretched by about 0.954, and 49.9 × 0.954 gives the 47.6
  // pixels that 56 × 0.85 asks for.
  squashed->transform().localScale = {1, 0.85F, 1};
  struct Case {
    GameObject* parent;
    float alpha;
    std::string text;
    bool drawn;
    float pixelSize;
    float scale;
  };
  // Font size 28 at two pixels per unit is 56, and 28 under the half-scaled parent. Both are whole
  // steps of an octave, so no stretch is left and the scale is 1.
  const Case cases[] = {
      {root, 1, "128", true, 56, 1},
      {half, 0.5F, "128", true, 28, 1},
      {squashed, 1, "128", true, 56 * std::exp2(-1.0F / 6), 0.85F / std::exp2(-1.0F / 6)},
      {root, 0, "128", false, 0, 1},
      {root, 1, "", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " alpha " + std::to_string(c.alpha));
    GameObject* o = GameObject::Create("label", c.parent);
    o->transform().Anchor({0.5F, 0.5F}, {200, 60});
    auto* t = o->AddComponent<Text>();
    t->text = c.text;
    t->fontSize = 28;
    t->bold = true;
    t->alignment = TextAlign::Right;
    t->verticalAlignment = TextVAlign::Top;
    t->shrinkToFit = true;
    t->color = Color{0.2F, 0.3F, 0.4F, c.alpha};
    FakeRenderBackend backend;
    t->Draw(backend);
    if (!c.drawn) {
      EXPECT_EQ(backend.DrawCount(), 0U);
    } else {
      ASSERT_EQ(backend.calls.size(), 1U);
      const auto& call = backend.calls[0];
      EXPECT_EQ(call.kind, Kind::Text);
      EXPECT_EQ(call.text, c.text);
      EXPECT_FLOAT_EQ(call.style.pixelSize, c.pixelSize);
      EXPECT_FLOAT_EQ(call.style.scale, c.scale);
      EXPECT_TRUE(call.style.bold);
      EXPECT_EQ(call.style.align, TextAlign::Right);
      EXPECT_EQ(call.style.valign, TextVAlign::Top);
      EXPECT_TRUE(call.style.shrinkToFit);
      EXPECT_FLOAT_EQ(call.color.a, c.alpha);
    }
    DestroyImmediate(o);
  }
}

// One button, laid out and run for a frame, with a counter on its click event. The image's colour
// is part of what is tested, because the pressed state shows by darkening it; tests therefore keep
// the resting colour before they act.
class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    GameObject* root = CreateCanvas();
    image = AddImage(root, "button", {100, 100}, {200, 80});
    image->color = Color{0.8F, 0.6F, 0.4F, 1};
    button = image->gameObject()->AddComponent<Button>();
    button->onClick.Add([this] { ++clicks; });
    Frame();
  }
  // The centre of the button, which spans 100 to 300 across and 100 to 180 up. kOutside lies
  // beyond it on both axes.
  static constexpr Vector2 kInside{200, 140};
  static constexpr Vector2 kOutside{450, 700};
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, PressAndReleaseClicksOnceAndDarkensOnlyWhilePressed) {
  const Color rest = image->color;
  PressAt(kInside);
  // The pressed tint multiplies red by about 0.85, here 0.8 to 0.68, and the allowance of 0.03
  // leaves the exact factor open. Alpha must not be scaled with the colours, or a pressed button
  // would turn see-through.
  EXPECT_NEAR(image->color.r, rest.r * 0.85F, 0.03F);
  EXPECT_LT(image->color.g, rest.g);
  EXPECT_FLOAT_EQ(image->color.a, rest.a);
  EXPECT_EQ(clicks, 0) << "a press alone is no click";
  ReleaseAt(kInside);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(image->color, rest);
  // Time passes after the release to show that no late or repeated click follows.
  Step(0.5F);
  EXPECT_EQ(clicks, 1);
}

// The rows share one button and one counter, so a click that slipped through in one row would fail
// the later rows as well. Each row must also leave the image in its resting colour.
TEST_F(ButtonTest, NoClickWhenTheReleaseIsElsewhereOrTheButtonIsOff) {
  const Color rest = image->color;
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"drag off the button", [this] { DragFromTo(kInside, kOutside); }},
      {"press beside the button", [this] { ClickAt(kOutside); }},
      {"not interactable",
       [this] {
         // Both ways in are tried, the pointer and Press from code, because the interactable
         // switch has to stop both. It is turned back on so that the next row fails or passes for
         // its own reason.
         button->interactable = false;
         ClickAt(kInside);
         button->Press();
         button->interactable = true;
       }},
      {"inactive object",
       [this] {
         // An inactive object must also refuse Press, which does not depend on the pointer finding
         // anything on screen.
         image->gameObject()->SetActive(false);
         ClickAt(kInside);
         button->Press();
         image->gameObject()->SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(image->color, rest);
  }
}

TEST_F(ButtonTest, PressFromCodeClicksLikeThePlayer) {
  button->Press();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, HidingAPressedButtonRestoresItsColour) {
  const Color rest = image->color;
  PressAt(kInside);
  ASSERT_NE(image->color, rest);
  // Hiding comes between press and release, so the button gets no ordinary release to undo its
  // tint. The release then happens while it is hidden, and showing it again must bring back
  // neither the dark colour nor a click.
  image->gameObject()->SetActive(false);
  ReleaseAt(kInside);
  image->gameObject()->SetActive(true);
  EXPECT_EQ(image->color, rest);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TargetGraphicDefaultsToTheGraphicBesideIt) {
  EXPECT_EQ(button->targetGraphic.Get(), image);
  // With no graphic on the same object there is nothing to tint, and the target stays null instead
  // of borrowing one from the parent or a sibling.
  GameObject* bare = GameObject::Create("bare", image->gameObject()->parent());
  EXPECT_EQ(bare->AddComponent<Button>()->targetGraphic.Get(), nullptr);
}

// A toggle whose graphic is a child object that is shown when the value is on and hidden when it
// is off. Each notification is appended to `heard`, so tests can check both the values sent and
// how many there were.
class ToggleTest : public UiTest {
 protected:
  void SetUp() override {
    GameObject* root = CreateCanvas();
    Image* body = AddImage(root, "toggle", {100, 100}, {120, 60});
    check = GameObject::Create("check", body->gameObject());
    toggle = body->gameObject()->AddComponent<Toggle>();
    toggle->graphic = check;
    toggle->onValueChanged.Add([this](bool v) { heard.push_back(v); });
    Frame();
  }
  // A point inside the toggle, which spans 100 to 220 across and 100 to 160 up.
  static constexpr Vector2 kOn{150, 120};
  GameObject* check = nullptr;
  Toggle* toggle = nullptr;
  std::vector<bool> heard;
};

TEST_F(ToggleTest, ClicksFlipTheValueAndNotifyEachChange) {
  ClickAt(kOn);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->activeSelf());
  ClickAt(kOn);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->activeSelf());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, SettersNotifyOnlyRealChangesAndAlwaysShowTheValue) {
  toggle->SetIsOn(false);  // already off
  EXPECT_TRUE(heard.empty());
  // Silent for listeners but not for the display: the graphic has to follow here too. The later
  // SetIsOn(false) is then a real change, and it is the first one heard.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(check->activeSelf());
  toggle->SetIsOn(false);
  EXPECT_EQ(heard, (std::vector<bool>{false}));
  EXPECT_FALSE(check->activeSelf());

  // The count stays at the one notification from above, so the refused click neither flipped the
  // value nor told anyone.
  toggle->interactable = false;
  ClickAt(kOn);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(heard.size(), 1U);
}

// Covers the state right after Instantiate, before any click or frame. The graphic's authored
// active state disagrees with the toggle's value in both halves, so the toggle itself must correct
// it.
TEST_F(ToggleTest, BuiltOnShowsItsGraphicFromTheStart) {
  const Template t = [](GameObject* parent) {
    GameObject* o = GameObject::Create("built", parent);
    GameObject* mark = GameObject::Create("mark", o);
    // Authored hidden although the toggle is set on below; without the correction the mark would
    // stay invisible.
    mark->SetActive(false);
    auto* tg = o->AddComponent<Toggle>();
    tg->graphic = mark;
    tg->SetIsOnWithoutNotify(true);
    return o;
  };
  GameObject* built = Instantiate(t, nullptr);
  EXPECT_TRUE(built->FindChild("mark")->activeSelf());

  // The reverse: the mark is created active and the toggle is left at its default, off, so the
  // mark must end up hidden.
  const Template off = [](GameObject* parent) {
    GameObject* o = GameObject::Create("builtOff", parent);
    auto* tg = o->AddComponent<Toggle>();
    tg->graphic = GameObject::Create("mark", o);
    return o;
  };
  EXPECT_FALSE(Instantiate(off, nullptr)->FindChild("mark")->activeSelf());
}

TEST_F(UiTest, MainCameraPrefersTheTaggedActiveOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto* first = GameObject::Create("first")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), first);
  // Made after the first camera, so it can only win by its tag and not by its place in the scene.
  GameObject* taggedObj = GameObject::Create("tagged");
  taggedObj->tag = "MainCamera";
  auto* tagged = taggedObj->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), tagged);
  // An inactive object loses the preference its tag gives it, and the search falls back to the
  // untagged camera. Disabling that component as well leaves no candidate, and the answer is null.
  taggedObj->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Each frame is drawn from where the rectangles stand then, however the last one was drawn.
TEST_F(UiTest, FramesDrawRectanglesWhereTheyAreNow) {
  GameObject* canvas = CreateCanvas();
  GameObject* parent = GameObject::Create("parent", canvas);
  parent->transform().Anchor({0.5F, 0.5F}, {200, 200});
  GameObject* child = GameObject::Create("child", parent);
  child->transform().Anchor({0, 0}, {20, 20}, {10, 10});
  child->AddComponent<Image>();
  Frame();
  test::FakeRenderBackend first;
  world.Render(first);
  // Changed after the last frame, with a second Render and no Frame between. Any rectangle
  // remembered from the first drawing must be dropped when the parent moves or the child grows.
  parent->transform().anchoredPosition = {50, 0};
  child->transform().sizeDelta = {40, 20};
  test::FakeRenderBackend second;
  world.Render(second);
  const auto before = first.Of(test::FakeRenderBackend::Kind::Quad);
  const auto after = second.Of(test::FakeRenderBackend::Kind::Quad);
  ASSERT_EQ(before.size(), 1U);
  ASSERT_EQ(after.size(), 1U);
  const float scale = Canvas::ScaleFactor();
  // The left edge moves 50 with the parent and goes back 10, because the width grows from 20 to 40
  // around the centre: 50 - 10 = 40 logical units.
  EXPECT_FLOAT_EQ(after[0].corners[0].x - before[0].corners[0].x, 40 * scale) << "moved 50, grown 20 about its centre";
  EXPECT_FLOAT_EQ(after[0].corners[3].x - after[0].corners[0].x, 40 * scale);
  // The position is the child's centre. It began 10 units right of the old left edge and moved by
  // 50, so it now lies 60 from that edge.
  EXPECT_FLOAT_EQ(child->transform().position().x - before[0].corners[0].x, 60 * scale) << "and asked after drawing";
}

// Canvases and cameras are found from those that exist; the answer is what a walk of the
// scene gives: hierarchy order, inactive subtrees and destroyed components left out.
TEST_F(UiTest, CanvasesAndCamerasAreFoundInHierarchyOrder) {
  // Objects are created in an order that differs from the hierarchy: `late` comes first, and the
  // deep canvas exists before its own ancestor has one. A list kept in creation order would fail
  // the comparison below.
  GameObject* late = GameObject::Create("late");
  GameObject* early = GameObject::Create("early");
  auto* nestedDeep = GameObject::Create("deep", GameObject::Create("mid", early))->AddComponent<Canvas>();
  auto* rootLate = late->AddComponent<Canvas>();
  auto* rootEarly = early->AddComponent<Canvas>();
  early->SetSiblingIndex(0);
  GameObject* hidden = GameObject::Create("hidden", late);
  auto* inHidden = hidden->AddComponent<Canvas>();
  hidden->SetActive(false);
  // Created after `hidden` under the same parent, so once both are visible the hidden one belongs
  // before it.
  auto* gone = GameObject::Create("gone", late)->AddComponent<Canvas>();
  GameObject* kept = GameObject::Create("kept");
  auto* persistent = kept->AddComponent<Canvas>();
  DontDestroyOnLoad(kept);
  // Parents come before their children, siblings go by index, and the object passed to
  // DontDestroyOnLoad follows the scene's own objects.
  const std::vector<Canvas*> expected{rootEarly, nestedDeep, rootLate, gone, persistent};
  EXPECT_EQ(FindObjectsOfType<Canvas>(), expected);
  Destroy(gone->gameObject());
  Frame();
  const std::vector<Canvas*> afterDestroy{rootEarly, nestedDeep, rootLate, persistent};
  EXPECT_EQ(FindObjectsOfType<Canvas>(), afterDestroy);
  hidden->SetActive(true);
  // Showing the object again puts its canvas back at its place under `late`, not at the end where
  // the latest change would put it.
  const std::vector<Canvas*> shown{rootEarly, nestedDeep, rootLate, inHidden, persistent};
  EXPECT_EQ(FindObjectsOfType<Canvas>(), shown);

  auto* second = GameObject::Create("second")->AddComponent<Camera>();
  auto* first = GameObject::Create("first")->AddComponent<Camera>();
  // Moved to the front although created second; both the list and the untagged Camera::main have
  // to follow sibling order.
  first->gameObject()->SetSiblingIndex(0);
  const std::vector<Camera*> cameras{first, second};
  EXPECT_EQ(FindObjectsOfType<Camera>(), cameras);
  EXPECT_EQ(Camera::main(), first) << "the first active camera when none is tagged";
}

}  // namespace
}  // namespace quarrow

namespace quarrow {
namespace {

// What each frame draws, and in which order, follows the changes made since the frame
// before, as a fresh walk of the scene would: sorting fields, enabled states, activity,
// and graphics that come and go.
TEST_F(UiTest, DrawingOrderFollowsEveryChangeBetweenFrames) {
  struct Scene {
    Canvas* root;
    Canvas* over;  // nested, overriding
    Image* a;      // under root
    Image* b;      // under over
    Image* c;      // under over, in a group
    GameObject* group;
  };
  // One change applied between two renders of the same scene. The red channel serves as each
  // image's identity: 0.1 is a, 0.2 is b and 0.3 is c.
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    std::vector<float> order;  // the red channel of each quad drawn, in order
  };
  // Sorting order is compared first, then hierarchy order. The override starts at 1, so b and c
  // follow a; at -1, or with the root raised to 2, they come before it. Without the override they
  // inherit the root's order and hierarchy decides. Disabling the nested canvas does not hide its
  // graphics: all three are still drawn.
  const Case cases[] = {
      {"as built", [](Scene&) {}, {0.1F, 0.2F, 0.3F}},
      {"the override sorts below", [](Scene& s) { s.over->sortingOrder = -1; }, {0.2F, 0.3F, 0.1F}},
      {"the override stops", [](Scene& s) { s.over->overrideSorting = false; }, {0.1F, 0.2F, 0.3F}},
      {"the root sorts above the override",
       [](Scene& s) {
         s.over->sortingOrder = 1;
         s.root->sortingOrder = 2;
       },
       {0.2F, 0.3F, 0.1F}},
      {"a graphic disabled", [](Scene& s) { s.b->SetEnabled(false); }, {0.1F, 0.3F}},
      {"a group hidden", [](Scene& s) { s.group->SetActive(false); }, {0.1F, 0.2F}},
      {"the nested canvas disabled", [](Scene& s) { s.over->SetEnabled(false); }, {0.1F, 0.2F, 0.3F}},
      {"a graphic added",
       [](Scene& s) {
         // Last in the hierarchy but drawn second, because it belongs to the root canvas and the
         // override's two images sort above that.
         Image* d = GameObject::Create("d", s.root->gameObject())->AddComponent<Image>();
         d->color = {0.4F, 0, 0, 1};
       },
       {0.1F, 0.4F, 0.2F, 0.3F}},
      {"a graphic destroyed", [](Scene& s) { DestroyImmediate(s.a->gameObject()); }, {0.2F, 0.3F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s{};
    GameObject* rootObj = CreateCanvas();
    s.root = rootObj->GetComponent<Canvas>();
    s.a = GameObject::Create("a", rootObj)->AddComponent<Image>();
    GameObject* overObj = GameObject::Create("over", rootObj);
    s.over = overObj->AddComponent<Canvas>();
    s.over->overrideSorting = true;
    s.over->sortingOrder = 1;
    s.b = GameObject::Create("b", overObj)->AddComponent<Image>();
    s.group = GameObject::Create("group", overObj);
    s.c = GameObject::Create("c", s.group)->AddComponent<Image>();
    s.a->color = {0.1F, 0, 0, 1};
    s.b->color = {0.2F, 0, 0, 1};
    s.c->color = {0.3F, 0, 0, 1};
    Frame();
    test::FakeRenderBackend before;
    // This drawing matters although its calls are not read: it gives the world an earlier frame
    // whose order could wrongly be reused after the change.
    world.Render(before);  // what the frame before drew, as built
    c.change(s);
    test::FakeRenderBackend after;
    world.Render(after);
    std::vector<float> reds;
    for (const auto& call : after.Of(Kind::Quad)) {
      // The values are compared exactly, which works because a colour reaches the backend
      // unchanged from the literal that set it.
      reds.push_back(call.color.r);
    }
    EXPECT_EQ(reds, c.order);
    DestroyImmediate(rootObj);
  }
}

}  // namespace
}  // namespace quarrow
