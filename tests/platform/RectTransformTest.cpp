// Rectangle maths: anchors, pivots, scale, rotation, world corners and screen points.
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace quarrow {
namespace {

void ExpectNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = GameObject::Create("root");
    // A 540 × 960 root at the origin, scaled ×2 like a canvas on a 1080 × 1920 screen.
    auto& t = root->transform();
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.sizeDelta = {540, 960};
    t.localScale = {2, 2, 1};
  }
  World world;
  GameObject* root = nullptr;
};

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectangle) {
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Vector2 worldBottomLeft, worldTopRight;
  };
  const Case cases[] = {
      // centred fixed-size box
      {{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {0, 0}, {100, 50}, {440, 910}, {640, 1010}},
      // anchored bottom-left with a corner pivot and an offset
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {20, 40}, {220, 140}},
      // stretched over the whole parent with insets
      {{0, 0}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {-20, -40}, {20, 40}, {1060, 1880}},
      // top-right pivot at the top-right anchor
      {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {60, 60}, {960, 1800}, {1080, 1920}},
  };
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("o", root);
    auto& t = o->transform();
    t.anchorMin = c.anchorMin;
    t.anchorMax = c.anchorMax;
    t.pivot = c.pivot;
    t.anchoredPosition = c.pos;
    t.sizeDelta = c.size;
    Vector3 corners[4];
    t.GetWorldCorners(corners);
    ExpectNear(corners[0].xy(), c.worldBottomLeft);
    ExpectNear(corners[2].xy(), c.worldTopRight);
  }
}

TEST_F(RectTransformTest, ScreenPointRoundTripsThroughRotationAndScale) {
  GameObject* o = GameObject::Create("o", root);
  auto& t = o->transform();
  t.sizeDelta = {100, 40};
  t.localScale = {1.5F, 0.5F, 1};
  t.localEulerAngles = {0, 0, 30};
  const Vector2 local{12, -7};
  const Vector2 worldPoint = t.TransformPoint(local);
  ExpectNear(t.ScreenPointToLocalPoint(worldPoint), local);
  EXPECT_TRUE(t.ContainsScreenPoint(t.TransformPoint({0, 0})));
  EXPECT_FALSE(t.ContainsScreenPoint(t.TransformPoint({60, 0})));
}

TEST_F(RectTransformTest, CollapsedRectangleContainsNoScreenPoint) {
  // A rectangle scaled to nothing (a panel before its opening tween) has no area to hit,
  // even at its own pivot.
  struct Case {
    const char* what;
    Vector3 scale;
    Vector3 parentScale;
  };
  const Case cases[] = {
      {"own scale 0", {0, 0, 1}, {1, 1, 1}},
      {"own x scale 0", {0, 1, 1}, {1, 1, 1}},
      {"own y scale 0", {1, 0, 1}, {1, 1, 1}},
      {"parent scale 0", {1, 1, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* mid = GameObject::Create("mid", root);
    mid->transform().localScale = c.parentScale;
    GameObject* o = GameObject::Create("o", mid);
    o->transform().sizeDelta = {100, 40};
    o->transform().localScale = c.scale;
    for (const Vector2 screen : {Vector2{540, 960}, Vector2{545, 962}, Vector2{0, 0}, Vector2{1000, 100}}) {
      EXPECT_FALSE(o->transform().ContainsScreenPoint(screen)) << screen.x << "," << screen.y;
    }
    o->transform().localScale = {1, 1, 1};
    mid->transform().localScale = {1, 1, 1};
    EXPECT_TRUE(o->transform().ContainsScreenPoint({545, 962})) << "the same rectangle at rest";
  }
}

TEST_F(RectTransformTest, RotatedCornersStayOrdered) {
  GameObject* o = GameObject::Create("o", root);
  auto& t = o->transform();
  t.sizeDelta = {10, 10};
  t.localEulerAngles = {0, 0, 90};
  Vector3 c[4];
  t.GetWorldCorners(c);
  const Vector2 centre{540, 960};
  // A quarter turn sends the local bottom-left corner to the world bottom-right.
  ExpectNear(c[0].xy(), centre + Vector2{10, -10});
  ExpectNear(c[1].xy(), centre + Vector2{-10, -10});
}

TEST_F(RectTransformTest, SetPositionMovesThePivotThere) {
  GameObject* mid = GameObject::Create("mid", root);
  mid->transform().anchoredPosition = {33, -12};
  GameObject* o = GameObject::Create("o", mid);
  o->transform().SetPosition({300, 500, 0});
  ExpectNear(o->transform().position().xy(), {300, 500});
}

}  // namespace
}  // namespace quarrow
