#include "platform/paint/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

constexpr int kSide = 24;

std::uint32_t& At(Bitmap& s, int x, int y) { return s.Row(y)[x]; }
std::uint32_t At(const Bitmap& s, int x, int y) { return s.At(x, y); }

std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The result the painter promises, one channel at a time: the texel's colour times mod,
// its alpha times mod's, then over what was there, each product rounded once.
std::uint32_t Expected(std::uint32_t below, std::uint32_t texel, Rgba mod) {
  const std::uint32_t a = Mul255(texel >> 24, mod.a);
  const std::uint32_t channelMods[3] = {mod.b, mod.g, mod.r};
  std::uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int shift = 8 * k;
    const std::uint32_t source = Mul255((texel >> shift) & 0xFFU, channelMods[k]);
    const std::uint32_t t = source * a + ((below >> shift) & 0xFFU) * (255 - a) + 128;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = Bitmap::Unwritten(kSide, kSide, false);
    ASSERT_FALSE(target_.empty());
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        At(target_, x, y) = static_cast<std::uint32_t>(rng_()) & 0x00FFFFFFU;
      }
    }
  }
  void Clear() {
    for (int y = 0; y < kSide; ++y) {
      std::fill_n(target_.Row(y), kSide, 0U);
    }
  }
  std::vector<std::uint32_t> Snapshot() const {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        pixels.push_back(At(target_, x, y));
      }
    }
    return pixels;
  }

  // A picture of random texels; with mixedAlpha a quarter of them clear and a quarter
  // opaque, as in the sprites. Empty when out of memory.
  Bitmap RandomPicture(int width, int height, bool mixedAlpha) {
    Bitmap picture = Bitmap::Unwritten(width, height, true);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (!mixedAlpha) {
          At(picture, x, y) = static_cast<std::uint32_t>(rng_());
          continue;
        }
        const auto bits = static_cast<std::uint32_t>(rng_());
        const std::uint32_t alpha = (bits & 3U) == 0 ? 0U : (bits & 3U) == 1 ? 255U : bits >> 24;
        At(picture, x, y) = (alpha << 24) | (static_cast<std::uint32_t>(rng_()) & 0xFFFFFFU);
      }
    }
    return picture;
  }

  // Every pixel's level against the coverage a rounded rectangle at rect should give it.
  void ExpectRoundedCoverage(const IntRect& rect, float radius);

  std::mt19937 rng_{7};
  Bitmap target_;
};

// Widths from 1 to 17 run the four- and eight-pixel steps and every length of the tail
// after them; the offsets put the rectangle at each alignment and partly outside the
// target. Rows of clear and of opaque texels, and opaque colours, take the shortcuts.
TEST_F(PainterTest, FillAndCopyMatchTheChannelFormulaAtEveryWidthAndOffset) {
  Painter painter(&target_);
  Bitmap picture = Bitmap::Unwritten(17, 5, true);
  ASSERT_FALSE(picture.empty());
  for (int width = 1; width <= 17; ++width) {
    for (int offset : {-2, 0, 1, 3, kSide - 4}) {
      SCOPED_TRACE("width " + std::to_string(width) + " at " + std::to_string(offset));
      const auto alpha = static_cast<std::uint8_t>(width % 2 == 0 ? 255 : rng_());
      const Rgba color{static_cast<std::uint8_t>(rng_()), static_cast<std::uint8_t>(rng_()),
                       static_cast<std::uint8_t>(rng_()), alpha};
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          // Rows: opaque, clear, opaque but for one texel, then any alpha.
          std::uint32_t texelAlpha = static_cast<std::uint32_t>(rng_()) >> 24;
          if (y == 0 || (y == 2 && x != 5)) {
            texelAlpha = 255;
          } else if (y == 1) {
            texelAlpha = 0;
          }
          At(picture, x, y) = (texelAlpha << 24) | (static_cast<std::uint32_t>(rng_()) & 0x00FFFFFFU);
        }
      }
      const IntRect rect{offset, 2, width, 5};

      std::vector<std::uint32_t> before = Snapshot();
      painter.Fill(rect, color);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const bool inside = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
          const std::uint32_t was = before[static_cast<std::size_t>(y * kSide + x)];
          const std::uint32_t flat =
              (std::uint32_t{0xFF} << 24) | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
          const Rgba plain{255, 255, 255, color.a};
          ASSERT_EQ(At(target_, x, y), inside ? Expected(was, flat, plain) : was) << "fill at " << x << "," << y;
        }
      }

      before = Snapshot();
      painter.Copy(picture, IntRect{0, 0, width, 5}, rect, color, false, false);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const bool inside = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
          const std::uint32_t was = before[static_cast<std::size_t>(y * kSide + x)];
          const std::uint32_t expected = inside ? Expected(was, At(picture, x - rect.x, y - rect.y), color) : was;
          ASSERT_EQ(At(target_, x, y), expected) << "copy at " << x << "," << y;
        }
      }
    }
  }
}

// A picture stretched once and copied at its own size paints what copying the picture
// stretched gives: grown, shrunk, mirrored and clipped by the target's edges.
TEST_F(PainterTest, StretchedPictureCopiesAsTheStretchingCopy) {
  Painter painter(&target_);
  const Bitmap picture = RandomPicture(7, 5, false);
  ASSERT_FALSE(picture.empty());
  struct Case {
    IntRect dst;
    bool mirrorX, mirrorY;
  };
  const Case cases[] = {{{2, 3, 15, 11}, false, false}, {{1, 1, 4, 3}, false, false},
                        {{3, 2, 18, 4}, true, false},   {{0, 5, 9, 13}, false, true},
                        {{-3, -2, 19, 21}, true, true}, {{12, 9, 16, 17}, false, false}};
  const Rgba mod{200, 255, 90, 230};
  for (const Case& c : cases) {
    SCOPED_TRACE("to " + std::to_string(c.dst.w) + "x" + std::to_string(c.dst.h) + " at " + std::to_string(c.dst.x) +
                 "," + std::to_string(c.dst.y));
    const std::vector<std::uint32_t> before = Snapshot();
    painter.Copy(picture, IntRect{0, 0, picture.width(), picture.height()}, c.dst, mod, c.mirrorX, c.mirrorY);
    const std::vector<std::uint32_t> stretching = Snapshot();
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        At(target_, x, y) = before[static_cast<std::size_t>(y * kSide + x)];
      }
    }
    const Bitmap stretched = Painter::Stretched(picture, c.dst.w, c.dst.h);
    ASSERT_FALSE(stretched.empty());
    painter.Copy(stretched, IntRect{0, 0, c.dst.w, c.dst.h}, c.dst, mod, c.mirrorX, c.mirrorY);
    EXPECT_EQ(Snapshot(), stretching);
    EXPECT_NE(stretching, before);
  }
}

// Turned quads paint each pixel the same whether it is drawn with its neighbours (several at
// a time, through the spans of each row where the quad is wide) or alone (clipped to its own
// column, pixel by pixel): plain and rounded, opaque and translucent, at several turns and
// sizes, narrow and wide.
TEST_F(PainterTest, TurnedQuadsPaintEachPixelAsAlone) {
  constexpr int kWide = 64;
  Bitmap target = Bitmap::Filled(kWide, kWide, false, 0);
  ASSERT_FALSE(target.empty());
  Painter painter(&target);
  auto snapshot = [&] {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kWide; ++y) {
      pixels.insert(pixels.end(), target.Row(y), target.Row(y) + kWide);
    }
    return pixels;
  };
  struct Case {
    float turn, halfW, halfH, radius;
    Rgba colour;
  };
  const Case cases[] = {{0.5F, 9, 6, 0, {200, 100, 50, 180}},       {1.1F, 10.3F, 4.2F, 0, {255, 255, 255, 255}},
                        {0.3F, 9, 7, 4.5F, {30, 220, 140, 143}},    {2.2F, 10.5F, 8.2F, 7.9F, {90, 10, 250, 255}},
                        {0.05F, 3.2F, 9.7F, 2, {255, 0, 0, 10}},    {0.8F, 11.6F, 11.1F, 0, {0, 0, 0, 255}},
                        {0.5F, 24, 15, 0, {200, 100, 50, 180}},     {1.1F, 27.3F, 9.2F, 0, {255, 255, 255, 255}},
                        {0.3F, 22, 17, 10.5F, {30, 220, 140, 143}}, {2.2F, 26.5F, 20.2F, 17.9F, {90, 10, 250, 255}},
                        {0.05F, 8.2F, 25.7F, 5, {255, 0, 0, 10}},   {0.8F, 28.6F, 27.1F, 0, {0, 0, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("turned " + std::to_string(c.turn) + " half width " + std::to_string(c.halfW) + " radius " +
                 std::to_string(c.radius));
    auto corner = [&](float x, float y) {
      return PointF{31.7F + x * std::cos(c.turn) - y * std::sin(c.turn),
                    32.2F + x * std::sin(c.turn) + y * std::cos(c.turn)};
    };
    const PointF quad[4] = {corner(-c.halfW, -c.halfH), corner(-c.halfW, c.halfH), corner(c.halfW, c.halfH),
                            corner(c.halfW, -c.halfH)};
    // The unused top bytes too: a pixel left alone keeps all of its bits.
    for (int y = 0; y < kWide; ++y) {
      for (int x = 0; x < kWide; ++x) {
        target.Row(y)[x] = static_cast<std::uint32_t>(rng_());
      }
    }
    const std::vector<std::uint32_t> below = snapshot();
    ASSERT_TRUE(painter.FillTurned(quad, c.radius, c.colour));
    const std::vector<std::uint32_t> together = snapshot();
    for (int y = 0; y < kWide; ++y) {
      std::copy_n(below.begin() + static_cast<std::ptrdiff_t>(y * kWide), kWide, target.Row(y));
    }
    for (int x = 0; x < kWide; ++x) {
      const IntRect column{x, 0, 1, kWide};
      painter.SetClip(&column);
      painter.FillTurned(quad, c.radius, c.colour);
    }
    painter.SetClip(nullptr);
    EXPECT_EQ(snapshot(), together);
    EXPECT_NE(together, below);
  }
}

// Inside the target, and hanging over its top-left and bottom-right edges.
TEST_F(PainterTest, RoundedFillCoversByDistanceFromTheInnerRectangle) {
  Painter painter(&target_);
  const float radius = 5.5F;
  for (const IntRect rect : {IntRect{2, 3, 19, 14}, IntRect{-5, -4, 19, 14}, IntRect{12, 15, 19, 14}}) {
    SCOPED_TRACE("at " + std::to_string(rect.x) + "," + std::to_string(rect.y));
    Clear();
    painter.FillRounded(rect, radius, Rgba{255, 255, 255, 255});
    ExpectRoundedCoverage(rect, radius);
  }
}

// A turned quad covers each pixel by half a pixel plus its centre's distance inside the
// nearest edge, blended by the per-channel formula; turned rounded rectangles as
// FillRounded covers, in their own frame; the clip is kept exactly.
TEST_F(PainterTest, TurnedQuadsCoverByDistanceFromTheirEdges) {
  Painter painter(&target_);
  const float c = 12;
  const float h = 7;
  const float turn = 0.5F;  // radians
  auto rotated = [&](float x, float y) {
    return PointF{c + x * std::cos(turn) - y * std::sin(turn), c + x * std::sin(turn) + y * std::cos(turn)};
  };
  const PointF square[4] = {rotated(-h, -h), rotated(-h, h), rotated(h, h), rotated(h, -h)};
  const Rgba colour{200, 100, 50, 180};
  const std::vector<std::uint32_t> below = Snapshot();
  ASSERT_TRUE(painter.FillTurned(square, 0, colour));
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5F - c;
      const float py = static_cast<float>(y) + 0.5F - c;
      // The centre in the square's own frame, and its distance inside the nearest edge.
      const float u = px * std::cos(turn) + py * std::sin(turn);
      const float v = -px * std::sin(turn) + py * std::cos(turn);
      const float inside = h - std::max(std::abs(u), std::abs(v));
      const float cover = std::clamp(inside + 0.5F, 0.0F, 1.0F);
      const std::uint32_t before = below[static_cast<std::size_t>(y * kSide + x)];
      const std::uint32_t got = At(target_, x, y);
      if (cover >= 1.0F) {
        EXPECT_EQ(got, Expected(before, 0xFFFFFFFFU, colour)) << x << "," << y;
      } else if (cover <= 0.0F) {
        EXPECT_EQ(got, before) << x << "," << y;
      }
    }
  }
  // Rounded: the coverage of FillRounded in the rectangle's frame, here turned a quarter.
  Clear();
  const PointF quarter[4] = {{21, 3}, {7, 3}, {7, 22}, {21, 22}};  // 19 wide, 14 high
  ASSERT_TRUE(painter.FillTurned(quarter, 5.5F, Rgba{255, 255, 255, 255}));
  const PointF skewed[4] = {{2, 2}, {6, 12}, {16, 12}, {20, 2}};
  EXPECT_FALSE(painter.FillTurned(skewed, 3, Rgba{255, 255, 255, 255})) << "a rounded trapezoid is refused";
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float s = 21 - (static_cast<float>(x) + 0.5F);
      const float t = static_cast<float>(y) + 0.5F - 3;
      // q0 → q3 runs down the rows (width 19), q0 → q1 runs left (height 14).
      const float along = t;
      const float across = s;
      float cover = 0;
      if (along > 0 && along < 19 && across > 0 && across < 14) {
        const float dx = std::max({0.0F, 5.5F - along, along - (19 - 5.5F)});
        const float dy = std::max({0.0F, 5.5F - across, across - (14 - 5.5F)});
        cover = std::clamp(5.5F - std::sqrt(dx * dx + dy * dy) + 0.5F, 0.0F, 1.0F);
      }
      EXPECT_NEAR(static_cast<int>(At(target_, x, y) & 0xFFU), cover * 255, 1.0) << x << "," << y;
    }
  }
  // Clipped, the pixels inside come out the same and none outside changes.
  Clear();
  painter.FillTurned(square, 0, colour);
  const std::vector<std::uint32_t> whole = Snapshot();
  Clear();
  const IntRect clip{5, 9, 8, 6};
  painter.SetClip(&clip);
  painter.FillTurned(square, 0, colour);
  painter.SetClip(nullptr);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
      EXPECT_EQ(At(target_, x, y), in ? whole[static_cast<std::size_t>(y * kSide + x)] : 0U) << x << "," << y;
    }
  }
}

void PainterTest::ExpectRoundedCoverage(const IntRect& rect, float radius) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x - rect.x) + 0.5F;
      const float py = static_cast<float>(y - rect.y) + 0.5F;
      float cover = 0;
      if (x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h) {
        const float dx = std::max({0.0F, radius - px, px - (static_cast<float>(rect.w) - radius)});
        const float dy = std::max({0.0F, radius - py, py - (static_cast<float>(rect.h) - radius)});
        cover = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5F, 0.0F, 1.0F);
      }
      const auto level = static_cast<int>(At(target_, x, y) & 0xFFU);
      EXPECT_NEAR(level, cover * 255, 1.0) << x << "," << y;
    }
  }
}

// The resize as a plain formula, sample by sample: the average over nx × ny bilinear
// samples per output pixel, channels weighted by alpha.
std::uint32_t ResizedPixel(const Bitmap& picture, int width, int height, int x, int y) {
  const float sx = static_cast<float>(picture.width()) / static_cast<float>(width);
  const float sy = static_cast<float>(picture.height()) / static_cast<float>(height);
  const int nx = std::clamp(static_cast<int>(std::ceil(sx)), 1, 4);
  const int ny = std::clamp(static_cast<int>(std::ceil(sy)), 1, 4);
  auto texel = [&](int tx, int ty) {
    return At(picture, std::clamp(tx, 0, picture.width() - 1), std::clamp(ty, 0, picture.height() - 1));
  };
  float sum[4] = {};
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const float u = (static_cast<float>(x) + (static_cast<float>(i) + 0.5F) / static_cast<float>(nx)) * sx - 0.5F;
      const float v = (static_cast<float>(y) + (static_cast<float>(j) + 0.5F) / static_cast<float>(ny)) * sy - 0.5F;
      const int u0 = static_cast<int>(std::floor(u));
      const int v0 = static_cast<int>(std::floor(v));
      const float fu = u - static_cast<float>(u0);
      const float fv = v - static_cast<float>(v0);
      const std::uint32_t t[4] = {texel(u0, v0), texel(u0 + 1, v0), texel(u0, v0 + 1), texel(u0 + 1, v0 + 1)};
      const float w[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
      for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(t[k] >> 24) * w[k];
        sum[0] += a;
        sum[1] += a * static_cast<float>((t[k] >> 16) & 0xFFU);
        sum[2] += a * static_cast<float>((t[k] >> 8) & 0xFFU);
        sum[3] += a * static_cast<float>(t[k] & 0xFFU);
      }
    }
  }
  const float alpha = sum[0] / static_cast<float>(nx * ny);
  if (!(alpha > 0)) {
    return 0;
  }
  auto channel = [&](float weighted) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(weighted / sum[0]), 0L, 255L));
  };
  return (static_cast<std::uint32_t>(std::clamp(std::lround(alpha), 0L, 255L)) << 24) | (channel(sum[1]) << 16) |
         (channel(sum[2]) << 8) | channel(sum[3]);
}

TEST_F(PainterTest, ResizedMatchesTheSampleFormulaWhenShrinkingAndEnlarging) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  const Case cases[] = {{128, 128, 77, 77}, {128, 128, 31, 45}, {96, 96, 200, 130}, {5, 3, 1, 1},
                        {1, 1, 9, 4},       {128, 96, 128, 96}, {40, 70, 13, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
    const Bitmap picture = RandomPicture(c.fromW, c.fromH, true);
    ASSERT_FALSE(picture.empty());
    const Bitmap out = Painter::Resized(picture, c.toW, c.toH);
    ASSERT_FALSE(out.empty());
    int wrong = 0;
    for (int y = 0; y < c.toH; ++y) {
      for (int x = 0; x < c.toW; ++x) {
        if (At(out, x, y) != ResizedPixel(picture, c.toW, c.toH, x, y) && ++wrong <= 3) {
          ADD_FAILURE() << "pixel " << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The corners that put a picture upright over rect, as Copy with these mirrorings would.
std::array<PointF, 4> UprightCorners(const IntRect& rect, bool mirrorX, bool mirrorY) {
  const auto left = static_cast<float>(mirrorX ? rect.x + rect.w : rect.x);
  const auto right = static_cast<float>(mirrorX ? rect.x : rect.x + rect.w);
  const auto top = static_cast<float>(mirrorY ? rect.y + rect.h : rect.y);
  const auto bottom = static_cast<float>(mirrorY ? rect.y : rect.y + rect.h);
  // Bottom-left, top-left, top-right, bottom-right of the picture.
  return {PointF{left, bottom}, PointF{left, top}, PointF{right, top}, PointF{right, bottom}};
}

// The corners of a w × h rectangle centred at (cx, cy) turned by turn radians, in
// CopyTurned's order.
std::array<PointF, 4> TurnedCorners(float cx, float cy, float w, float h, float turn) {
  auto corner = [&](float x, float y) {
    return PointF{cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)};
  };
  return {corner(-w / 2, h / 2), corner(-w / 2, -h / 2), corner(w / 2, -h / 2), corner(w / 2, h / 2)};
}

void Restore(Bitmap& target, const std::vector<std::uint32_t>& pixels) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      At(target, x, y) = pixels[static_cast<std::size_t>(y * kSide + x)];
    }
  }
}

// Upright at its own size, a turned copy is Copy's, pixel for pixel: mirrored by the
// corners' order, hanging over the target's edges, and filtered too (each pixel centre
// falls on a texel's centre).
TEST_F(PainterTest, UprightTurnedCopyPaintsAsCopy) {
  Painter painter(&target_);
  const Bitmap picture = RandomPicture(9, 7, true);
  ASSERT_FALSE(picture.empty());
  struct Case {
    IntRect rect;
    bool mirrorX, mirrorY, filtered;
  };
  const Case cases[] = {{{3, 4, 9, 7}, false, false, false},  {{3, 4, 9, 7}, true, false, false},
                        {{3, 4, 9, 7}, false, true, false},   {{10, 2, 9, 7}, true, true, false},
                        {{-4, 19, 9, 7}, false, true, false}, {{3, 4, 9, 7}, false, false, true},
                        {{18, -3, 9, 7}, true, true, true}};
  const Rgba mod{200, 255, 90, 230};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.rect.x << "," << c.rect.y << " mirrored " << c.mirrorX << c.mirrorY
                                    << " filtered " << c.filtered);
    const std::vector<std::uint32_t> before = Snapshot();
    painter.Copy(picture, picture.Bounds(), c.rect, mod, c.mirrorX, c.mirrorY);
    const std::vector<std::uint32_t> copied = Snapshot();
    Restore(target_, before);
    const std::array<PointF, 4> quad = UprightCorners(c.rect, c.mirrorX, c.mirrorY);
    ASSERT_TRUE(painter.CopyTurned(picture, quad.data(), mod, c.filtered));
    EXPECT_EQ(Snapshot(), copied);
    EXPECT_NE(copied, before);
  }
}

// A 2 × 2 picture of four colours over a 10-pixel square lands each texel in the right
// quadrant when turned a quarter either way, half a turn, or laid along its diagonal (the
// corners running the other way round mirror it).
TEST_F(PainterTest, TurnedCopyPutsThePicturesCornersWhereTheQuadSays) {
  Painter painter(&target_);
  Bitmap picture = Bitmap::Unwritten(2, 2, true);
  ASSERT_FALSE(picture.empty());
  const std::uint32_t a = 0xFFFF0000U;
  const std::uint32_t b = 0xFF00FF00U;
  const std::uint32_t c = 0xC00000FFU;
  const std::uint32_t d = 0x80FFFF00U;
  At(picture, 0, 0) = a;
  At(picture, 1, 0) = b;
  At(picture, 0, 1) = c;
  At(picture, 1, 1) = d;
  struct Case {
    const char* name;
    std::array<PointF, 4> quad;                                // bottom-left, top-left, top-right, bottom-right
    std::uint32_t topLeft, topRight, bottomLeft, bottomRight;  // on the target
  };
  const PointF tl{4, 4};
  const PointF tr{14, 4};
  const PointF bl{4, 14};
  const PointF br{14, 14};
  const Case cases[] = {{"upright", {bl, tl, tr, br}, a, b, c, d},
                        {"a quarter clockwise", {tl, tr, br, bl}, c, a, d, b},
                        {"a quarter anticlockwise", {br, bl, tl, tr}, b, d, a, c},
                        {"half a turn", {tr, br, bl, tl}, d, c, b, a},
                        {"mirrored along the diagonal", {tr, tl, bl, br}, a, c, b, d}};
  const Rgba mod{255, 128, 200, 220};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<std::uint32_t> before = Snapshot();
    ASSERT_TRUE(painter.CopyTurned(picture, k.quad.data(), mod, false));
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const std::uint32_t was = before[static_cast<std::size_t>(y * kSide + x)];
        std::uint32_t expected = was;
        if (x >= 4 && x < 14 && y >= 4 && y < 14) {
          const std::uint32_t texel = y < 9 ? (x < 9 ? k.topLeft : k.topRight) : (x < 9 ? k.bottomLeft : k.bottomRight);
          expected = Expected(was, texel, mod);
        }
        ASSERT_EQ(At(target_, x, y), expected) << x << "," << y;
      }
    }
  }
  const std::vector<std::uint32_t> before = Snapshot();
  const std::array<PointF, 4> quad{bl, tl, tr, br};
  EXPECT_TRUE(painter.CopyTurned(picture, quad.data(), Rgba{255, 255, 255, 0}, true));
  EXPECT_EQ(Snapshot(), before) << "a clear mod paints nothing";
}

// An even opaque picture turned paints what FillTurned paints in mod's colour, edges and
// all: the same coverage multiplies the alpha. Translucent and opaque, nearest and filtered,
// across the target's edges.
TEST_F(PainterTest, TurnedCopyCoversItsEdgesAsFillTurned) {
  Painter painter(&target_);
  Bitmap white = Bitmap::Filled(5, 3, true, 0xFFFFFFFFU);
  ASSERT_FALSE(white.empty());
  struct Case {
    float cx, cy, w, h, turn;
    Rgba mod;
    bool filtered;
  };
  const Case cases[] = {{12, 12, 15, 9, 0.5F, {200, 100, 50, 180}, false},
                        {11.3F, 12.8F, 7.2F, 17.9F, 2.4F, {255, 255, 255, 255}, true},
                        {2, 21, 14, 14, 0.8F, {30, 220, 140, 143}, true},
                        {20.5F, 3.25F, 12.5F, 6.5F, -0.3F, {0, 0, 0, 255}, false},
                        {12, 12, 3.3F, 0.7F, 1.0F, {90, 10, 250, 255}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.cx << "," << c.cy << " turned " << c.turn);
    const std::array<PointF, 4> quad = TurnedCorners(c.cx, c.cy, c.w, c.h, c.turn);
    const std::vector<std::uint32_t> before = Snapshot();
    ASSERT_TRUE(painter.FillTurned(quad.data(), 0, c.mod));
    const std::vector<std::uint32_t> filled = Snapshot();
    Restore(target_, before);
    ASSERT_TRUE(painter.CopyTurned(white, quad.data(), c.mod, c.filtered));
    EXPECT_EQ(Snapshot(), filled);
    EXPECT_NE(filled, before);
  }
}

// Filtered, a two-texel picture blends across its seam in proportion (clamped to the edge
// texels beyond their centres); a clear texel lends no colour, only less alpha.
TEST_F(PainterTest, FilteredTurnedCopyBlendsBetweenTexelsByAlpha) {
  Painter painter(&target_);
  struct Case {
    const char* name;
    std::uint32_t left, right;
  };
  const Case cases[] = {{"red to blue", 0xFFFF0000U, 0xFF0000FFU}, {"red to clear", 0xFFFF0000U, 0x00000000U}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture = Bitmap::Unwritten(2, 1, true);
    ASSERT_FALSE(picture.empty());
    At(picture, 0, 0) = c.left;
    At(picture, 1, 0) = c.right;
    Clear();
    // 20 pixels wide: each texel's centre lies 5 pixels in from its end.
    const std::array<PointF, 4> quad = UprightCorners({2, 4, 20, 4}, false, false);
    ASSERT_TRUE(painter.CopyTurned(picture, quad.data(), Rgba{255, 255, 255, 255}, true));
    for (int i = 0; i < 20; ++i) {
      // How far from the left texel's centre to the right one's the pixel's centre lies.
      const float f = std::clamp((static_cast<float>(i) + 0.5F) / 10 - 0.5F, 0.0F, 1.0F);
      auto channel = [](std::uint32_t texel, int shift) {
        return static_cast<float>((texel >> shift) & 0xFFU) * static_cast<float>(texel >> 24) / 255;
      };
      const std::uint32_t got = At(target_, 2 + i, 5);
      for (int shift : {16, 8, 0}) {
        // Over black, each channel is the alpha-weighted mean of the premultiplied ones.
        const float expected = channel(c.left, shift) * (1 - f) + channel(c.right, shift) * f;
        EXPECT_NEAR(static_cast<float>((got >> shift) & 0xFFU), expected, 1.0F) << "pixel " << i << " shift " << shift;
      }
      if (f == 0) {
        EXPECT_EQ(got, Expected(0, c.left, Rgba{255, 255, 255, 255})) << "pixel " << i;
      } else if (f == 1) {
        EXPECT_EQ(got, Expected(0, c.right, Rgba{255, 255, 255, 255})) << "pixel " << i;
      }
    }
  }
}

// A turned copy draws each pixel the same alone (clipped to its own column) as with its
// row, and clipped to a rectangle changes nothing outside it.
TEST_F(PainterTest, TurnedCopyKeepsTheClipExactly) {
  Painter painter(&target_);
  const Bitmap picture = RandomPicture(13, 8, false);
  ASSERT_FALSE(picture.empty());
  const std::array<PointF, 4> quad = TurnedCorners(11.6F, 12.3F, 19.5F, 13.2F, 0.52F);
  const Rgba mod{230, 200, 255, 240};
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "nearest");
    const std::vector<std::uint32_t> below = Snapshot();
    ASSERT_TRUE(painter.CopyTurned(picture, quad.data(), mod, filtered));
    const std::vector<std::uint32_t> whole = Snapshot();
    ASSERT_NE(whole, below);
    Restore(target_, below);
    for (int x = 0; x < kSide; ++x) {
      const IntRect column{x, 0, 1, kSide};
      painter.SetClip(&column);
      painter.CopyTurned(picture, quad.data(), mod, filtered);
    }
    EXPECT_EQ(Snapshot(), whole);
    Restore(target_, below);
    const IntRect clip{5, 9, 8, 6};
    painter.SetClip(&clip);
    painter.CopyTurned(picture, quad.data(), mod, filtered);
    painter.SetClip(nullptr);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
        const auto i = static_cast<std::size_t>(y * kSide + x);
        ASSERT_EQ(At(target_, x, y), in ? whole[i] : below[i]) << x << "," << y;
      }
    }
    Restore(target_, below);
  }
}

// Corners that make no parallelogram, or none worth drawing, and an empty picture: false,
// and nothing drawn.
TEST_F(PainterTest, TurnedCopyRefusesDegenerateCorners) {
  Painter painter(&target_);
  Bitmap picture = Bitmap::Filled(4, 4, true, 0xFF336699U);
  ASSERT_FALSE(picture.empty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::array<PointF, 4> quad;
  };
  const Case cases[] = {
      {"a trapezoid", {PointF{2, 12}, PointF{6, 2}, PointF{16, 2}, PointF{20, 12}}},
      {"a kite", {PointF{2, 10}, PointF{10, 2}, PointF{18, 10}, PointF{10, 22}}},
      {"all on one line", {PointF{2, 2}, PointF{6, 6}, PointF{14, 14}, PointF{10, 10}}},
      {"one point", {PointF{7, 7}, PointF{7, 7}, PointF{7, 7}, PointF{7, 7}}},
      {"no height", {PointF{3, 5}, PointF{3, 5}, PointF{15, 5}, PointF{15, 5}}},
      {"a corner not a number", {PointF{2, 12}, PointF{2, 2}, PointF{nan, 2}, PointF{12, 12}}},
      {"a corner at infinity", {PointF{2, 12}, PointF{2, 2}, PointF{12, 2}, PointF{12, inf}}},
      {"a million pixels out", {PointF{-2e6F, 12}, PointF{-2e6F, 2}, PointF{12, 2}, PointF{12, 12}}},
  };
  const std::vector<std::uint32_t> before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(painter.CopyTurned(picture, c.quad.data(), Rgba{255, 255, 255, 255}, false));
    EXPECT_FALSE(painter.CopyTurned(picture, c.quad.data(), Rgba{255, 255, 255, 255}, true));
    EXPECT_EQ(Snapshot(), before);
  }
  const std::array<PointF, 4> good = UprightCorners({2, 2, 10, 10}, false, false);
  EXPECT_FALSE(painter.CopyTurned(Bitmap(), good.data(), Rgba{255, 255, 255, 255}, false)) << "an empty picture";
  const Bitmap wide = Bitmap::Filled(40000, 1, true, 0xFF336699U);
  ASSERT_FALSE(wide.empty());
  const std::array<PointF, 4> sliver{PointF{5, 12}, PointF{5, 2}, PointF{5.002F, 2}, PointF{5.002F, 12}};
  EXPECT_FALSE(painter.CopyTurned(wide, sliver.data(), Rgba{255, 255, 255, 255}, true))
      << "40000 texels in two thousandths of a pixel";
  EXPECT_EQ(Snapshot(), before);
}

// Quads hundreds of thousands of pixels across are scanned only where they meet the
// target: far off it nothing is written; around it every pixel is.
TEST_F(PainterTest, HugeTurnedCopiesScanOnlyTheTarget) {
  Painter painter(&target_);
  Bitmap picture = Bitmap::Filled(3, 3, true, 0xC0408020U);
  ASSERT_FALSE(picture.empty());
  const Rgba mod{255, 200, 255, 255};
  const std::vector<std::uint32_t> before = Snapshot();
  const std::array<PointF, 4> away = TurnedCorners(5e5F, -3e5F, 2e5F, 3e5F, 0.4F);
  EXPECT_TRUE(painter.CopyTurned(picture, away.data(), mod, true));
  EXPECT_EQ(Snapshot(), before);
  const std::array<PointF, 4> around = TurnedCorners(12, 12, 4e5F, 3e5F, 0.52F);
  EXPECT_TRUE(painter.CopyTurned(picture, around.data(), mod, true));
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t was = before[static_cast<std::size_t>(y * kSide + x)];
      ASSERT_EQ(At(target_, x, y), Expected(was, 0xC0408020U, mod)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace quarrow
