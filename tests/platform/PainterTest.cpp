#include "platform/paint/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  Bitmap picture = Bitmap::Unwritten(7, 5, true);
  ASSERT_FALSE(picture.empty());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      At(picture, x, y) = static_cast<std::uint32_t>(rng_());
    }
  }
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
// a time) or alone (clipped to its own column): plain and rounded, opaque and translucent,
// at several turns and sizes.
TEST_F(PainterTest, TurnedQuadsPaintEachPixelAsAlone) {
  Painter painter(&target_);
  struct Case {
    float turn, halfW, halfH, radius;
    Rgba colour;
  };
  const Case cases[] = {{0.5F, 9, 6, 0, {200, 100, 50, 180}},    {1.1F, 10.3F, 4.2F, 0, {255, 255, 255, 255}},
                        {0.3F, 9, 7, 4.5F, {30, 220, 140, 143}}, {2.2F, 10.5F, 8.2F, 7.9F, {90, 10, 250, 255}},
                        {0.05F, 3.2F, 9.7F, 2, {255, 0, 0, 10}}, {0.8F, 11.6F, 11.1F, 0, {0, 0, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("turned " + std::to_string(c.turn) + " radius " + std::to_string(c.radius));
    auto corner = [&](float x, float y) {
      return PointF{11.7F + x * std::cos(c.turn) - y * std::sin(c.turn),
                    12.2F + x * std::sin(c.turn) + y * std::cos(c.turn)};
    };
    const PointF quad[4] = {corner(-c.halfW, -c.halfH), corner(-c.halfW, c.halfH), corner(c.halfW, c.halfH),
                            corner(c.halfW, -c.halfH)};
    // The unused top bytes too: a pixel left alone keeps all of its bits.
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        At(target_, x, y) = static_cast<std::uint32_t>(rng_());
      }
    }
    const std::vector<std::uint32_t> below = Snapshot();
    ASSERT_TRUE(painter.FillTurned(quad, c.radius, c.colour));
    const std::vector<std::uint32_t> together = Snapshot();
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        At(target_, x, y) = below[static_cast<std::size_t>(y * kSide + x)];
      }
    }
    for (int x = 0; x < kSide; ++x) {
      const IntRect column{x, 0, 1, kSide};
      painter.SetClip(&column);
      painter.FillTurned(quad, c.radius, c.colour);
    }
    painter.SetClip(nullptr);
    EXPECT_EQ(Snapshot(), together);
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
    Bitmap picture = Bitmap::Unwritten(c.fromW, c.fromH, true);
    ASSERT_FALSE(picture.empty());
    for (int y = 0; y < c.fromH; ++y) {
      for (int x = 0; x < c.fromW; ++x) {
        // Clear texels and opaque ones as well as translucent, as in the sprites.
        const auto bits = static_cast<std::uint32_t>(rng_());
        const std::uint32_t alpha = (bits & 3U) == 0 ? 0U : (bits & 3U) == 1 ? 255U : bits >> 24;
        At(picture, x, y) = (alpha << 24) | (static_cast<std::uint32_t>(rng_()) & 0xFFFFFFU);
      }
    }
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

}  // namespace
}  // namespace quarrow
