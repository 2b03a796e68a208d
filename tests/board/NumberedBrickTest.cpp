// Labels, colours and themes, and the timed operations of a brick and of MoveHelper.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "shell/ReduceMotion.h"

namespace quarrow::test {
namespace {

// Low digits are cut off, not rounded: 65536 reads 65K and 536870912 reads 536M, where rounding
// would give 66K and 537M. The suffix changes with the power of a thousand, so 1 << 59 =
// 576460752303423488 is still 576Q while its double starts again at 1Qi.
TEST(BrickLabelTest, PlainUpTo8192ThenLeadingDigitsWithASuffix) {
  struct Case {
    std::int64_t number;
    const char* label;
  };
  const Case cases[] = {
      {2, "2"},
      {8192, "8192"},
      {16384, "16K"},
      {65536, "65K"},
      {131072, "131K"},
      {1048576, "1M"},
      {33554432, "33M"},
      {536870912, "536M"},
      {1073741824, "1B"},
      {17179869184, "17B"},
      {1099511627776, "1T"},
      {1125899906842624, "1Q"},
      {std::int64_t{1} << 54, "18Q"},
      // Up to 8192 any number shows its text; above, only powers of two of the table do.
      {100, "100"},
      {10000, ""},
      // Powers of two beyond the table are read out too; other large numbers are not.
      {std::int64_t{1} << 55, "36Q"},
      {std::int64_t{1} << 57, "144Q"},
      {std::int64_t{1} << 59, "576Q"},
      {std::int64_t{1} << 60, "1Qi"},
      {std::int64_t{1} << 62, "4Qi"},
      {(std::int64_t{1} << 55) + 2, ""},
      {std::numeric_limits<std::int64_t>::max(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberedBrick::LabelText(c.number), c.label) << c.number;
  }
}

// Every label of one length gets one size, the longest labels fit the box with a wide
// suffix letter, and shorter labels are never smaller than longer ones.
TEST(BrickLabelTest, OneFontSizePerLabelLengthThatFitsTheWidestLetters) {
  constexpr float kMax = 34;
  constexpr float kWidth = 76;
  struct Case {
    std::int64_t number;
    float size;
  };
  // The expected sizes are the smaller of kMax and the width divided by the widest possible label
  // in em. Three characters give 76 / (2 * 0.70 + 1.0) = 31.67 and four give 76 / (3 * 0.70 + 1.0)
  // = 24.52. Two would allow 76 / 1.70 = 44.7, so the cap of 34 holds.
  const Case cases[] = {
      {2, 34},
      {8, 34},
      {16, 34},
      {64, 34},
      {128, 31.67F},
      {512, 31.67F},
      {16384, 31.67F},
      {1048576 * 32, 31.67F},  // "33M"
      {1024, 24.52F},
      {8192, 24.52F},
      {131072, 24.52F},
      {536870912, 24.52F},
      {std::int64_t{1} << 57, 24.52F},
  };
  for (const Case& c : cases) {
    const std::string label = NumberedBrick::LabelText(c.number);
    SCOPED_TRACE(label);
    const float size = NumberedBrick::LabelFontSize(label.size(), kMax, kWidth);
    EXPECT_NEAR(size, c.size, 0.01F);
    // At the widest advances of the bold face (digits 0.70 em, M 1.0 em) the label fits.
    const float widest = size * (0.70F * static_cast<float>(label.size() - 1) + (label.size() > 1 ? 1.0F : 0.70F));
    EXPECT_LE(widest, kWidth + 0.01F);
  }
  // Starts at 2 because each length is compared with the one before it. Equal sizes are allowed,
  // since lengths 1 and 2 both stop at the cap.
  for (std::size_t n = 2; n <= 5; ++n) {
    EXPECT_LE(NumberedBrick::LabelFontSize(n, kMax, kWidth), NumberedBrick::LabelFontSize(n - 1, kMax, kWidth));
  }
  // Dividing a width of 0 among the letters would give size 0 and an invisible label, so this case
  // has to return the maximum instead.
  EXPECT_FLOAT_EQ(NumberedBrick::LabelFontSize(3, kMax, 0), kMax) << "no box yet: the authored size";
}

TEST(NumberTableTest, RowsAreExponentsOfTheSupportedNumbers) {
  EXPECT_EQ(GameController_Quarrow::steps[11], "2048");
  EXPECT_EQ(GameController_Quarrow::steps[54], "18014398509481984");
  // The exact value of 1 << 60 is 1152921504606846976. The table text ends in 847000, so it can't
  // be turned back into the power of two.
  EXPECT_EQ(GameController_Quarrow::steps[60], "1152921504606847000");
  // Value and row must be inverses up to kHighestRow. That bound has to stay below 55, because the
  // check after the loop expects no row for 1 << 55.
  for (int row = 0; row <= GameController_Quarrow::kHighestRow; ++row) {
    EXPECT_EQ(GameController_Quarrow::StepValue(row), std::int64_t{1} << row);
    EXPECT_EQ(GameController_Quarrow::StepRow(std::int64_t{1} << row), row);
  }
  EXPECT_EQ(GameController_Quarrow::StepRow(std::int64_t{1} << 55), -1) << "row 55 holds a rounded text";
  // -1 is the answer for a number without a row, here because 3 is no power of two.
  EXPECT_EQ(GameController_Quarrow::StepRow(3), -1);
}

// The index is log2 of the number, less one, rounded. For 3 that is 1.58 - 1 = 0.58, giving 1; for
// 6 it is 2.58 - 1 = 1.58, giving 2. Zero has no finite logarithm and is expected to give the
// lowest int.
TEST(ColorIndexTest, NearestIntegerToTheExponentMinusOne) {
  struct Case {
    std::int64_t number;
    int index;
  };
  for (const Case c : {Case{2, 0}, Case{4, 1}, Case{2048, 10}, Case{std::int64_t{1} << 54, 53}, Case{3, 1}, Case{6, 2},
                       Case{0, std::numeric_limits<int>::min()}}) {
    EXPECT_EQ(GameController_Quarrow::GetColorIndex(c.number), c.index) << c.number;
  }
}

class NumberedBrickTest : public BoardFixture {
 protected:
  // Number and colour index are set by separate calls, and a brick given one without the other
  // would show a label and body that don't belong together. The returned pointer doesn't own the
  // brick, so it must not be used once the game object is destroyed.
  NumberedBrick* MakeBrick(std::int64_t number) {
    GameObject* o = Instantiate(BrickTemplate({0.5F, 0.5F}, 0.1F), canvas);
    auto* b = o->GetComponent<NumberedBrick>();
    b->SetNumber(number);
    b->SetColorIndex(GameController_Quarrow::GetColorIndex(number));
    return b;
  }
  // Gives null when no theme has the name. The tests hand the result straight to SetCurrentTheme,
  // so a renamed fixture theme has to be renamed in them too.
  static std::shared_ptr<const ThemePreset> Theme(const std::string& name) {
    for (const auto& t : ThemeController::Instance().GetThemes()) {
      if (t->name == name) {
        return t;
      }
    }
    return nullptr;
  }
};

// 4096 has index 11 and 8192 index 12, yet both get the colour of index 10, the last of the 11
// entries. 1024 at index 9 is still inside the palette and keeps its own colour.
TEST_F(NumberedBrickTest, ColourIndicesPastThePaletteTakeItsLastEntry) {
  NumberedBrick* b1024 = MakeBrick(1024);  // index 9
  NumberedBrick* b4096 = MakeBrick(4096);  // index 11
  NumberedBrick* b8192 = MakeBrick(8192);  // index 12
  EXPECT_EQ(b1024->sprite->color, Color::Hex(0x090000));
  EXPECT_EQ(b4096->sprite->color, Color::Hex(0x0A0000));
  EXPECT_EQ(b8192->sprite->color, Color::Hex(0x0A0000));
}

// A value shows bars for its series of 22 under a text label, none with a picture label;
// past the 11 body colours of the fixture's theme every brick takes the last one.
TEST_F(NumberedBrickTest, SeriesBarsFollowTheValueAndTheLabelMode) {
  struct Case {
    int exponent;
    int bars;
  };
  // The bar count is (exponent - 1) / 22 in whole numbers, so the cases sit on both sides of each
  // step: 22 gives 21 / 22 = 0, 23 gives 1, 44 gives 43 / 22 = 1 and 45 gives 2.
  const Case cases[] = {{1, 0}, {22, 0}, {23, 1}, {44, 1}, {45, 2}, {60, 2}, {62, 2}};
  const auto shown = [](const NumberedBrick& b) {
    int n = 0;
    for (const Ref<Image>& bar : b.seriesBars) {
      if (bar->gameObject()->activeSelf()) {
        EXPECT_EQ(bar->color, (Color{0.9F, 0.9F, 0.9F, 1})) << "in the label's colour";
        ++n;
      }
    }
    return n;
  };
  std::vector<NumberedBrick*> bricks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exponent);
    NumberedBrick* b = MakeBrick(std::int64_t{1} << c.exponent);
    bricks.push_back(b);
    EXPECT_EQ(shown(*b), c.bars);
    // Exponent 11 has colour index 10, the last entry itself; from 12 on the index runs past the
    // palette.
    if (c.exponent > 11) {
      EXPECT_EQ(b->sprite->color, Color::Hex(0x0A0000));
    }
  }
  Frame();
  ThemeController::Instance().SetCurrentTheme(Theme("Pictures"));
  for (const NumberedBrick* b : bricks) {
    EXPECT_EQ(shown(*b), 0) << b->Number();
  }
  // Switching back must restore the earlier counts with no new SetNumber, so hiding the bars for
  // pictures may not lose what the value calls for.
  ThemeController::Instance().SetCurrentTheme(Theme("Plain"));
  for (std::size_t i = 0; i < bricks.size(); ++i) {
    EXPECT_EQ(shown(*bricks[i]), cases[i].bars) << bricks[i]->Number();
  }
  // A brick that takes a lower number drops its bars.
  bricks.back()->SetNumber(4);
  bricks.back()->SetColorIndex(GameController_Quarrow::GetColorIndex(4));
  EXPECT_EQ(shown(*bricks.back()), 0);
}

TEST_F(NumberedBrickTest, ThemeChangesRecolourLiveBricksAndSwitchTheLabelMode) {
  NumberedBrick* two = MakeBrick(2);
  NumberedBrick* eight = MakeBrick(8);
  Frame();
  EXPECT_TRUE(two->label->gameObject()->activeSelf());
  EXPECT_FALSE(two->labelImage->gameObject()->activeSelf());
  EXPECT_EQ(two->label->color, (Color{0.9F, 0.9F, 0.9F, 1}));

  // Nothing below sets a number or index again, so every change seen here has to come from the
  // theme change reaching bricks that already exist.
  ThemeController::Instance().SetCurrentTheme(Theme("Pictures"));
  for (NumberedBrick* b : {two, eight}) {
    EXPECT_FALSE(b->label->gameObject()->activeSelf());
    EXPECT_TRUE(b->labelImage->gameObject()->activeSelf());
  }
  EXPECT_EQ(two->labelImage->sprite, "n2");
  EXPECT_EQ(eight->labelImage->sprite, "n8");
  // The brick 8 has index 2, which selects both the picture's tint and the body colour, from
  // separate colours of the theme.
  EXPECT_EQ(eight->labelImage->color, Color::Hex(0x000300));
  EXPECT_EQ(eight->sprite->color, Color::Hex(0x000030));

  ThemeController::Instance().SetCurrentTheme(Theme("Plain"));
  EXPECT_TRUE(eight->label->gameObject()->activeSelf());
  EXPECT_FALSE(eight->labelImage->gameObject()->activeSelf());
  EXPECT_EQ(eight->sprite->color, Color::Hex(0x020000));
}

TEST_F(NumberedBrickTest, ReducedMotionLeavesOutTheSquashAndBlinkButKeepsTheWait) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    // Asserted, because with the setting not applied the checks below would test the wrong mode.
    ASSERT_TRUE(ReduceMotion::SetIsOn(reduced));
    NumberedBrick* b = MakeBrick(2);
    Frame();
    const Animator* animator = b->GetComponent<Animator>();
    int landed = 0;
    int merged = 0;
    b->DoLandingAnimation([&landed] { ++landed; });
    Frame();  // the animator starts a clip in its next update
    EXPECT_EQ(animator->IsPlaying(), !reduced) << "Land";
    // Together with the frame above, this is longer than the clip, so the callback is due by now.
    // It must come once with or without a playing clip, since the code that waits for it would
    // otherwise run at another pace under reduced motion.
    Step(kBrickAnimationSeconds);
    EXPECT_EQ(landed, 1) << "the cascade waits the same either way";
    b->DoMergingAnimation([&merged] { ++merged; });
    Frame();  // the animator starts a clip in its next update
    EXPECT_EQ(animator->IsPlaying(), !reduced) << "Merge";
    Step(kBrickAnimationSeconds);
    EXPECT_EQ(merged, 1);
    b->DoBlinkingAnimation();
    Frame();  // the animator starts a clip in its next update
    EXPECT_EQ(animator->IsPlaying(), !reduced) << "Blink";
    DestroyImmediate(b->gameObject());
  }
}

TEST_F(NumberedBrickTest, DestroyedBricksStopFollowingTheTheme) {
  NumberedBrick* b = MakeBrick(2);
  Frame();
  const std::size_t before = ThemeController::Instance().ThemeChanged.Count();
  quarrow::Destroy(b->gameObject());
  Frame();
  // Exactly one listener has to go. One left behind would be called at the next theme change for a
  // brick that no longer exists.
  EXPECT_EQ(ThemeController::Instance().ThemeChanged.Count(), before - 1);
}

TEST_F(NumberedBrickTest, MovesLastTheirDurationWhateverTheDistance) {
  NumberedBrick* near = MakeBrick(2);
  NumberedBrick* far = MakeBrick(4);
  near->transform().anchoredPosition = {0, 0};
  far->transform().anchoredPosition = {0, 0};
  std::vector<std::string> arrivals;
  Frame();
  near->DoLocalMove({10, 0}, [&] { arrivals.push_back("near"); });
  far->DoLocalMove({300, -40}, [&] { arrivals.push_back("far"); });
  // Both moves start in the same frame over 10 and about 303 units. Here they are under way, and
  // 0.11 s after the start both must have ended, so speed has to scale with distance.
  Step(0.05F);
  EXPECT_GT(far->transform().anchoredPosition.x, 0);
  EXPECT_LT(far->transform().anchoredPosition.x, 300);
  EXPECT_TRUE(arrivals.empty());
  Step(0.06F);
  EXPECT_EQ(arrivals, (std::vector<std::string>{"near", "far"}));
  // Compared exactly: the last step must land on the target itself, not merely near it, or small
  // errors would add up over many moves.
  EXPECT_EQ(far->transform().anchoredPosition, (Vector2{300, -40}));
  EXPECT_EQ(near->transform().anchoredPosition, (Vector2{10, 0}));
}

TEST_F(NumberedBrickTest, PathsAreWalkedPointByPointAndAnEmptyPathEndsAtOnce) {
  NumberedBrick* b = MakeBrick(2);
  b->transform().anchoredPosition = {0, 0};
  Frame();
  int done = 0;
  // The callback runs inside this call, before any frame passes, so a caller must be ready for it
  // before DoLocalPath returns.
  b->DoLocalPath({}, [&] { ++done; });
  EXPECT_EQ(done, 1);
  b->DoLocalPath({{0, 50}, {50, 50}}, [&] { ++done; });
  Step(0.1F);
  EXPECT_EQ(b->transform().anchoredPosition.y, 50) << "the first leg is done";
  EXPECT_LT(b->transform().anchoredPosition.x, 50);
  // The count is still the one from the empty path: reaching a point in the middle of a path
  // doesn't call back.
  EXPECT_EQ(done, 1);
  Step(0.1F);
  EXPECT_EQ(b->transform().anchoredPosition, (Vector2{50, 50}));
  EXPECT_EQ(done, 2);
}

TEST_F(NumberedBrickTest, DestroyingABrickCancelsItsPendingContinuations) {
  struct Case {
    const char* name;
    void (*start)(NumberedBrick&, int&);
  };
  const Case cases[] = {
      {"move",
       [](NumberedBrick& b, int& n) {
         b.DoLocalMove({100, 0}, [&n] { ++n; });
       }},
      {"landing", [](NumberedBrick& b, int& n) { b.DoLandingAnimation([&n] { ++n; }); }},
      {"merging", [](NumberedBrick& b, int& n) { b.DoMergingAnimation([&n] { ++n; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedBrick* b = MakeBrick(2);
    Frame();
    int called = 0;
    c.start(*b, called);
    // Short enough that all three operations are still pending when the brick is destroyed; the
    // half second afterwards is long enough for any of them to have finished.
    Step(0.05F);
    quarrow::Destroy(b->gameObject());
    Step(0.5F);
    EXPECT_EQ(called, 0);
  }
}

TEST_F(NumberedBrickTest, TimedAnimationsCompleteAfterTheirClipAndDestroyCallsBackFirst) {
  NumberedBrick* b = MakeBrick(2);
  Frame();
  int landed = 0;
  b->DoLandingAnimation([&] { ++landed; });
  // The two steps bracket the landing: not done at 0.15 s, done by 0.20 s.
  Step(0.15F);
  EXPECT_EQ(landed, 0);
  Step(0.05F);
  EXPECT_EQ(landed, 1);

  // Taken while the brick lives, because the pointer can't be asked about a destroyed object but
  // the handle can.
  const ObjectHandle handle = b->Handle();
  bool aliveAtCallback = false;
  // Liveness by handle is tested first, so b is dereferenced only if the object still exists.
  // Callers may therefore still read the brick in this callback.
  b->DoDestroyAnimation([&] { aliveAtCallback = Object::IsAlive(handle) && !b->IsDestroyed(); });
  Step(0.2F);
  EXPECT_TRUE(aliveAtCallback);
  EXPECT_FALSE(Object::IsAlive(handle));
}

TEST_F(NumberedBrickTest, HelperDelaysFollowScaledTime) {
  NumberedBrick* b = MakeBrick(2);
  Frame();
  int called = 0;
  MoveHelper::DelayedCall(*b, 0.5F, [&] { ++called; });
  // At scale 0 a whole second passes without using up any of the 0.5 s. Counting then resumes from
  // zero: 0.45 s is too early, 0.51 s is enough.
  Time::SetTimeScale(0);
  Step(1);
  EXPECT_EQ(called, 0) << "a paused game pauses the delay";
  Time::SetTimeScale(1);
  Step(0.45F);
  EXPECT_EQ(called, 0);
  Step(0.06F);
  EXPECT_EQ(called, 1);

  int stepped = 0;
  // DelayedCall takes the brick and needs no more, while DoDelayedCall returns a routine that runs
  // once it is passed to StartRoutine.
  b->StartRoutine(MoveHelper::DoDelayedCall(0.1F, [&] { ++stepped; }));
  Step(0.08F);
  EXPECT_EQ(stepped, 0);
  Step(0.04F);
  EXPECT_EQ(stepped, 1);
}

TEST_F(NumberedBrickTest, LerpAndScaleEndExactlyOnTheirTargets) {
  NumberedBrick* b = MakeBrick(2);
  Frame();
  std::vector<Vector2> reports;
  b->StartRoutine(MoveHelper::DoLerp({0, 0}, {10, 20}, [&](Vector2 p) { reports.push_back(p); }));
  // The starting scale is set before the scaling routine is created, so that it has a known start
  // for the bounds below.
  b->transform().localScale = {1, 1, 1};
  b->StartRoutine(MoveHelper::DoLocalScale(b->transform(), {2, 3, 1}));
  Step(0.05F);
  // Asserted, since back() on an empty vector is undefined.
  ASSERT_FALSE(reports.empty());
  EXPECT_GT(reports.back().x, 0);
  EXPECT_LT(reports.back().x, 10);
  EXPECT_GT(b->transform().localScale.y, 1);
  EXPECT_LT(b->transform().localScale.y, 3);
  Step(0.1F);
  EXPECT_EQ(reports.back(), (Vector2{10, 20}));
  EXPECT_EQ(b->transform().localScale, (Vector3{2, 3, 1}));
  const std::size_t count = reports.size();
  Step(0.1F);
  EXPECT_EQ(reports.size(), count) << "the routine ended";
}

TEST_F(NumberedBrickTest, TheLabelTakesTheSizeOfItsLengthEveryTimeTheNumberChanges) {
  NumberedBrick* b = MakeBrick(2);
  // Read after the brick was labelled "2", so it stands for the maximum size only because a single
  // character isn't shrunk.
  const float authored = b->label->fontSize;
  const float width = b->label->transform().Size().x;
  // The lengths go 4, 4 ("131K"), 1, 3. Growing again after a long label shows that the size is
  // worked out from the authored one, not from the last one shown.
  for (const std::int64_t n : {std::int64_t{1024}, std::int64_t{131072}, std::int64_t{4}, std::int64_t{512}}) {
    b->SetNumber(n);
    EXPECT_FLOAT_EQ(b->label->fontSize, NumberedBrick::LabelFontSize(b->label->text.size(), authored, width))
        << b->label->text;
  }
}

}  // namespace
}  // namespace quarrow::test
