#pragma once
// The process's one seedable source of uniform random numbers.
#include <cstdint>

namespace quarrow::Random {

void InitState(std::uint64_t seed);
// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Uniform real in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Uniform real in [0, 1].
float Value();

}  // namespace quarrow::Random
