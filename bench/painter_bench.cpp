// A picture drawn turned by the game's own painter, as a sprite or a text on a turned quad of
// an animation meets it: a 128 × 128 picture turned 30° at the middle of a 540 × 960 frame,
// nearest (texts) and bilinear (sprites), tinted white or in colour, beside the same picture
// copied upright for scale. Each iteration draws once over the last; items are the
// picture's texels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/paint/Bitmap.h"
#include "platform/paint/Painter.h"

namespace quarrow::bench {
namespace {

constexpr int kFrameWidth = 540;
constexpr int kFrameHeight = 960;
constexpr int kSide = 128;

// As the sprites are: opaque, with corners rounded by a sixth of the side, their edges
// anti-aliased over a texel, and clear beyond them; colours vary texel by texel.
Bitmap Sprite() {
  Bitmap picture = Bitmap::Unwritten(kSide, kSide, true);
  if (picture.empty()) {
    return picture;
  }
  std::mt19937 rng(11);
  const float radius = kSide / 6.0F;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5F;
      const float py = static_cast<float>(y) + 0.5F;
      const float dx = std::max({0.0F, radius - px, px - (kSide - radius)});
      const float dy = std::max({0.0F, radius - py, py - (kSide - radius)});
      const float cover = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5F, 0.0F, 1.0F);
      const auto alpha = static_cast<std::uint32_t>(std::lround(255.0F * cover));
      picture.Row(y)[x] = (alpha << 24) | (static_cast<std::uint32_t>(rng()) & 0x00FFFFFFU);
    }
  }
  return picture;
}

// Draws the sprite over a frame once an iteration; draw(painter, picture) returns false
// when it refuses.
template <typename Draw>
void DrawEachIteration(benchmark::State& state, Draw draw) {
  Bitmap frame = Bitmap::Filled(kFrameWidth, kFrameHeight, false, 0x00203040U);
  const Bitmap picture = Sprite();
  if (frame.empty() || picture.empty()) {
    state.SkipWithError("out of memory");
    return;
  }
  Painter painter(&frame);
  for (auto _ : state) {
    if (!draw(painter, picture)) {
      state.SkipWithError("refused");
      return;
    }
    benchmark::DoNotOptimize(frame.Row(kFrameHeight / 2)[kFrameWidth / 2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Arguments: 1 for bilinear sampling (0: the nearest texel); 1 for a coloured tint (0: white).
void BM_CopyTurned(benchmark::State& state) {
  const bool filtered = state.range(0) != 0;
  const Rgba mod = state.range(1) != 0 ? Rgba{250, 200, 120, 230} : Rgba{255, 255, 255, 230};
  const float turn = 30.0F * 3.14159265F / 180.0F;
  const float cx = kFrameWidth / 2.0F + 0.3F;
  const float cy = kFrameHeight / 2.0F + 0.7F;
  auto corner = [&](float x, float y) {
    return PointF{cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)};
  };
  const float half = kSide / 2.0F;
  const std::array<PointF, 4> quad{corner(-half, half), corner(-half, -half), corner(half, -half), corner(half, half)};
  DrawEachIteration(state, [&](Painter& painter, const Bitmap& picture) {
    return painter.CopyTurned(picture, quad.data(), mod, filtered);
  });
}
BENCHMARK(BM_CopyTurned)->ArgNames({"filtered", "tinted"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

void BM_CopyUpright(benchmark::State& state) {
  const IntRect dst{(kFrameWidth - kSide) / 2, (kFrameHeight - kSide) / 2, kSide, kSide};
  DrawEachIteration(state, [&](Painter& painter, const Bitmap& picture) {
    painter.Copy(picture, picture.Bounds(), dst, Rgba{255, 255, 255, 230}, false, false);
    return true;
  });
}
BENCHMARK(BM_CopyUpright);

}  // namespace
}  // namespace quarrow::bench
