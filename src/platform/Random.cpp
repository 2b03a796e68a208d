#include "platform/Random.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

namespace quarrow::Random {

namespace {

std::mt19937_64& Engine() {
  static std::mt19937_64 engine(
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return engine;
}

// Uniform in [0, bound) without modulo bias; bound > 0. Done by hand rather than with the
// standard distributions, whose output differs between standard libraries, so that a seed
// replays the same game everywhere.
std::uint64_t Below(std::uint64_t bound) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = kMax - (kMax % bound + 1) % bound;  // accept draws <= limit
  std::uint64_t draw = Engine()();
  while (draw > limit) {
    draw = Engine()();
  }
  return draw % bound;
}

}  // namespace

void InitState(std::uint64_t seed) { Engine().seed(seed); }

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) {
    return minInclusive;
  }
  const auto span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Below(span)));
}

float Value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  constexpr auto kSteps = static_cast<float>((1U << 24) - 1);
  return static_cast<float>(Engine()() >> 40) / kSteps;
}

float Range(float minInclusive, float maxInclusive) {
  const float t = Value();
  const float v = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding of the product must not step outside the closed range.
  return std::clamp(v, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

}  // namespace quarrow::Random
