/*
 * Checks the static Random generator by drawing many values and testing bounds, coverage and
 * averages rather than exact numbers. Most sampling loops first call InitState with a fixed seed,
 * because the generator keeps its state between calls and a fixed seed makes the statistical
 * checks repeatable. The last test compares whole sequences to show that the seed alone determines
 * them.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace quarrow {
namespace {

TEST(RandomTest, IntegerRangeIsHalfOpenAndReachesEveryValue) {
  struct Case {
    int min;
    int max;
  };
  const Case cases[] = {{0, 5}, {-3, 2}, {7, 8}, {-10, -9}, {1, 3}};
  Random::InitState(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      ++seen[v];
    }
    // Bounds alone would pass if a value were skipped, so distinct results are counted: {-3, 2}
    // must give the five values -3 to 1.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
  }
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesItsMinimum) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 4), 5);
  EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomTest, WidestIntegerRangeDoesNotOverflow) {
  Random::InitState(2);
  int negative = 0;
  int positive = 0;
  for (int i = 0; i < 1000; ++i) {
    // The width, 2^32 - 1, does not fit in an int, so computing max - min in int would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_NE(v, INT_MAX);
    (v < 0 ? negative : positive) += 1;
  }
  // About 500 of each sign are expected; 400 leaves ample room for chance.
  EXPECT_GT(negative, 400);
  EXPECT_GT(positive, 400);
}

TEST(RandomTest, IntegersAreSpreadEvenly) {
  Random::InitState(3);
  constexpr int kBuckets = 10;
  constexpr int kDraws = 50000;
  std::vector<int> counts(kBuckets);
  for (int i = 0; i < kDraws; ++i) {
    ++counts[static_cast<std::size_t>(Random::Range(0, kBuckets))];
  }
  constexpr double kExpected = static_cast<double>(kDraws) / kBuckets;
  for (const int count : counts) {
    // 5000 draws are expected per bucket, give or take 500.
    EXPECT_NEAR(count, kExpected, kExpected * 0.1);
  }
}

TEST(RandomTest, RealRangeIsClosedAndEvenlySpread) {
  Random::InitState(4);
  struct Case {
    float min;
    float max;
  };
  const Case cases[] = {{0.0F, 1.0F}, {1.5F, 2.5F}, {-4.0F, -3.9F}, {0.1F, 0.7F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
    double sum = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
      const float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
      sum += v;
    }
    const double mid = (static_cast<double>(c.min) + c.max) / 2;
    // The tolerance scales with the width: {1.5, 2.5} must average 2.0 within 0.02.
    EXPECT_NEAR(sum / kDraws, mid, (c.max - c.min) * 0.02);
  }
  EXPECT_EQ(Random::Range(3.0F, 3.0F), 3.0F);
  for (int i = 0; i < 1000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0F);
    ASSERT_LE(v, 1.0F);
  }
}

TEST(RandomTest, SameSeedReplaysTheSameSequence) {
  // Interleaving the three kinds of draw checks that they replay together from one seed.
  const auto draw = [](std::uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(static_cast<float>(Random::Range(0, 1000)));
      values.push_back(Random::Range(-1.0F, 1.0F));
      values.push_back(Random::Value());
    }
    return values;
  };
  const std::vector<float> first = draw(42);
  EXPECT_EQ(draw(42), first);
  EXPECT_NE(draw(43), first);
}

}  // namespace
}  // namespace quarrow
