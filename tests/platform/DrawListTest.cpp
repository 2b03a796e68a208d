#include "platform/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow {
namespace {

// Quads given as pixel rectangles; bounds are the rectangle itself (y counted down, as
// output pixels are, on a 100 × 100 output).
struct Box {
  int x0, y0, x1, y1;
  Color color;
};

std::vector<DrawCommand> Frame(const std::vector<Box>& boxes) {
  DrawList list([](DrawCommand& c) {
    c.bounds = c.kind == DrawCommand::Kind::Clear
                   ? PixelRect{0, 0, 100, 100}
                   : PixelRect{static_cast<int>(c.corners[0].x), static_cast<int>(100 - c.corners[1].y),
                               static_cast<int>(c.corners[2].x), static_cast<int>(100 - c.corners[0].y)};
  });
  list.Clear(Color{0, 0, 0, 1});
  for (const Box& b : boxes) {
    const auto x0 = static_cast<float>(b.x0);
    const auto x1 = static_cast<float>(b.x1);
    const auto bottom = static_cast<float>(100 - b.y1);
    const auto top = static_cast<float>(100 - b.y0);
    const Vector2 corners[4] = {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}};
    list.FillQuad(corners, b.color, 0);
  }
  return list.commands();
}

bool Covers(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects) {
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
      return true;
    }
  }
  return false;
}

TEST(DamageTest, CoversWhatChangedAndNothingWhenNothingDid) {
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 1};
  struct Case {
    const char* name;
    std::vector<Box> before, after;
    std::vector<std::pair<int, int>> changed;  // pixels that must be covered
    std::vector<std::pair<int, int>> still;    // pixels that must not be
  };
  const std::vector<Case> cases = {
      {"same frame", {{10, 10, 20, 20, red}}, {{10, 10, 20, 20, red}}, {}, {{15, 15}, {50, 50}}},
      {"moved", {{10, 10, 20, 20, red}}, {{60, 10, 70, 20, red}}, {{15, 15}, {65, 15}}, {{40, 15}, {15, 50}}},
      {"recoloured", {{10, 10, 20, 20, red}}, {{10, 10, 20, 20, blue}}, {{10, 10}, {19, 19}}, {{25, 25}}},
      {"added", {}, {{30, 30, 40, 40, red}}, {{35, 35}}, {{10, 10}}},
      {"removed", {{30, 30, 40, 40, red}, {0, 0, 5, 5, blue}}, {{0, 0, 5, 5, blue}}, {{35, 35}}, {{2, 2}}},
      // The same two quads drawn in the other order: where they overlap the top one changes.
      {"overlap reordered",
       {{10, 10, 30, 30, red}, {20, 20, 40, 40, blue}},
       {{20, 20, 40, 40, blue}, {10, 10, 30, 30, red}},
       {{25, 25}},
       {{80, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto damage = Damage(Frame(c.before), Frame(c.after), {0, 0, 100, 100}, 8);
    for (auto [x, y] : c.changed) {
      EXPECT_TRUE(Covers(damage, x, y)) << x << "," << y;
    }
    for (auto [x, y] : c.still) {
      EXPECT_FALSE(Covers(damage, x, y)) << x << "," << y;
    }
  }
  // A new background colour changes every pixel.
  DrawList a([](DrawCommand& c) { c.bounds = PixelRect{0, 0, 100, 100}; });
  a.Clear(red);
  DrawList b([](DrawCommand& c) { c.bounds = PixelRect{0, 0, 100, 100}; });
  b.Clear(blue);
  const std::vector<PixelRect> whole{PixelRect{0, 0, 100, 100}};
  EXPECT_EQ(Damage(a.commands(), b.commands(), PixelRect{0, 0, 100, 100}, 8), whole);
}

TEST(DamageTest, ManyChangesJoinIntoAtMostTheAskedNumberOfRectangles) {
  std::vector<Box> before;
  std::vector<Box> after;
  for (int i = 0; i < 30; ++i) {
    before.push_back({i * 3, i * 3, i * 3 + 2, i * 3 + 2, Color{1, 0, 0, 1}});
    after.push_back({i * 3, i * 3, i * 3 + 2, i * 3 + 2, Color{0, 1, 0, 1}});
  }
  const auto damage = Damage(Frame(before), Frame(after), {0, 0, 100, 100}, 4);
  EXPECT_LE(damage.size(), 4U);
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(Covers(damage, i * 3 + 1, i * 3 + 1)) << i;
  }
}

}  // namespace
}  // namespace quarrow
