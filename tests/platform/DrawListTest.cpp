/*
 * Checks that the damage between two recorded frames covers the pixels that changed, spares the
 * ones that did not, and rests on a minimal matching of commands. Frame records boxes through a
 * real DrawList, and Damage compares two such lists and returns rectangles that Covers probes one
 * pixel at a time. The last test goes a level lower: it runs MarkChanges on random lists and holds
 * the number of unmarked commands against LongestCommon, a slow but simple reference.
 */
#include "platform/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

// Quads given as pixel rectangles; bounds are the rectangle itself (y counted down, as
// output pixels are, on a 100 × 100 output).
struct Box {
  // Half-open, as Covers reads them: {10, 10, 20, 20} holds pixels 10 to 19 on both axes, and 20
  // is already outside.
  int x0, y0, x1, y1;
  Color color;
};

// Records a black clear and then the boxes in order, so even a frame without boxes holds a
// command. The y flip is made here and undone in the callback: box {10, 10, 20, 20} becomes
// corners between y 80 and 90, and its bounds come out as 10 to 20 again.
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
    // The order matters to the bounds callback, which reads corner 0 as bottom left, corner 1 as
    // top left and corner 2 as top right.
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
  // The points that must stay uncovered keep a too generous answer from passing. In "moved", (40,
  // 15) lies between the old and the new place, so one rectangle around both fails. In "removed",
  // the blue quad slides from second to first place in the list, so comparing by position would
  // wrongly damage (2, 2).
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
    // The limit of 8 rectangles leaves room for separate ones, which "moved" needs for its two
    // places.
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
  // Compared exactly and not by probing: the result has to be one rectangle equal to the output,
  // with no split or overlapping pieces.
  const std::vector<PixelRect> whole{PixelRect{0, 0, 100, 100}};
  EXPECT_EQ(Damage(a.commands(), b.commands(), PixelRect{0, 0, 100, 100}, 8), whole);
}

TEST(DamageTest, ManyChangesJoinIntoAtMostTheAskedNumberOfRectangles) {
  std::vector<Box> before;
  std::vector<Box> after;
  for (int i = 0; i < 30; ++i) {
    // Two-pixel boxes down the diagonal with a one-pixel gap, from 0 to 88, so no two touch. All
    // 30 change colour, far more areas than the 4 rectangles allowed.
    before.push_back({i * 3, i * 3, i * 3 + 2, i * 3 + 2, Color{1, 0, 0, 1}});
    after.push_back({i * 3, i * 3, i * 3 + 2, i * 3 + 2, Color{0, 1, 0, 1}});
  }
  const auto damage = Damage(Frame(before), Frame(after), {0, 0, 100, 100}, 4);
  EXPECT_LE(damage.size(), 4U);
  for (int i = 0; i < 30; ++i) {
    // Box i covers i * 3 and i * 3 + 1, so this probes its last pixel. Joining may cover extra
    // pixels but must not drop a changed one.
    EXPECT_TRUE(Covers(damage, i * 3 + 1, i * 3 + 1)) << i;
  }
}

// The length of a longest common subsequence, by the textbook table.
std::size_t LongestCommon(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
  // t[i][j] is the answer for the first i commands of a and the first j of b. Row and column 0
  // stand for an empty prefix and stay 0, which also makes empty lists work.
  std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = a[i - 1].SameAs(b[j - 1]) ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
  }
  return t[a.size()][b.size()];
}

// What MarkChanges leaves unmarked is a common subsequence, and a longest one: over random
// lists of a few repeated quads, on both sides of the 64-command words, and again with every
// hash made equal, so that only the commands' fields can tell them apart.
TEST(DamageTest, MarkedChangesLeaveALongestCommonSubsequence) {
  // A fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The first two differ only in colour, the first and third only in place. With four quads in up
  // to 140 places there are many repeats, and so many possible matchings to choose from.
  const std::vector<Box> alphabet = {{0, 0, 10, 10, Color{1, 0, 0, 1}},
                                     {0, 0, 10, 10, Color{0, 1, 0, 1}},
                                     {5, 5, 15, 15, Color{1, 0, 0, 1}},
                                     {20, 20, 30, 40, Color{0, 0, 1, 1}}};
  auto randomFrame = [&](std::size_t length) {
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < length; ++i) {
      boxes.push_back(alphabet[random() % alphabet.size()]);
    }
    return Frame(boxes);
  };
  // The leading clear counts too: 63 boxes make 64 commands, exactly one full word, and 64 boxes
  // spill into a second.
  const std::size_t lengths[] = {0, 1, 2, 62, 63, 64, 65, 100, 140};
  for (const bool sameHashes : {false, true}) {
    for (const std::size_t n : lengths) {
      for (const std::size_t m : lengths) {
        SCOPED_TRACE(testing::Message() << n << " against " << m << (sameHashes ? ", equal hashes" : ""));
        std::vector<DrawCommand> before = randomFrame(n);
        std::vector<DrawCommand> after = randomFrame(m);
        if (sameHashes) {
          for (auto* list : {&before, &after}) {
            for (DrawCommand& c : *list) {
              c.hash = 0;
            }
          }
        }
        std::vector<char> removed;
        std::vector<char> added;
        // The marks run parallel to the lists, one per command, and 0 means the command is kept.
        ASSERT_TRUE(MarkChanges(before, after, removed, added));
        ASSERT_EQ(removed.size(), before.size());
        ASSERT_EQ(added.size(), after.size());
        std::vector<const DrawCommand*> keptBefore;
        std::vector<const DrawCommand*> keptAfter;
        for (std::size_t i = 0; i < before.size(); ++i) {
          if (removed[i] == 0) {
            keptBefore.push_back(&before[i]);
          }
        }
        for (std::size_t j = 0; j < after.size(); ++j) {
          if (added[j] == 0) {
            keptAfter.push_back(&after[j]);
          }
        }
        ASSERT_EQ(keptBefore.size(), keptAfter.size());
        for (std::size_t k = 0; k < keptBefore.size(); ++k) {
          // Pairing the kept commands in order proves they form a common subsequence.
          ASSERT_TRUE(keptBefore[k]->SameFields(*keptAfter[k])) << "kept pair " << k;
        }
        // Without this, marking every command as changed would pass the checks above with no pairs
        // at all.
        EXPECT_EQ(keptBefore.size(), LongestCommon(before, after));
      }
    }
  }
}

}  // namespace
}  // namespace quarrow
