/*
 * Paints rectangles and pictures by writing straight into 32-bit pixel memory. Fill and Copy first
 * cut their rectangle to the target with the local Clip, so their loops need no bounds checks,
 * then mix each translucent pixel with integer arithmetic that rounds like Mul255. Target pixels
 * are written with a zero top byte, while pictures keep straight, not premultiplied, alpha there.
 * Resized stands apart from the target: it samples a picture in floating point and returns a new
 * surface, in the layout Copy reads.
 */
#include "platform/sdl/SurfacePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quarrow {
namespace {

// Selects the red and blue bytes, leaving eight free bits above each for a product with a byte.
constexpr std::uint32_t kRedBlue = 0x00FF00FFU;

// a·b/255, rounded, for bytes.
std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  // Adding t >> 8 turns the division by 256 into one by 255 without a divide. For 128 and 128, t
  // is 16512, and (16512 + 64) >> 8 gives 64, where 16384/255 is 64.25. Multiplying by 255 returns
  // the other byte unchanged.
  const std::uint32_t t = a * b + 0x80U;
  return (t + (t >> 8)) >> 8;
}

// src over dst with coverage a (0..255), both 0x00RRGGBB. Red and blue share one
// multiply: each sits in its own 16-bit lane, which the products never overflow.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  // The weights add up to 255, so a lane peaks at 255·255 + 128 = 65153, and at 65407 after the
  // correction below, still under 65536.
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (src & kRedBlue) * a + (dst & kRedBlue) * ia + 0x00800080U;
  // The inner mask keeps red's low bits from spilling into blue's lane during the correction; the
  // outer one drops the fractions.
  rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
  std::uint32_t g = ((src >> 8) & 0xFFU) * a + ((dst >> 8) & 0xFFU) * ia + 0x80U;
  g = ((g + (g >> 8)) >> 8) & 0xFFU;
  return rb | (g << 8);
}

std::uint32_t* Row(SDL_Surface* s, int y) {
  // Pitch counts bytes and may include padding, so the row offset is applied before the cast to
  // pixels.
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
}
const std::uint32_t* Row(const SDL_Surface& s, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch);
}

// rect ∩ the surface; false when empty.
bool Clip(const SDL_Surface& s, const SDL_Rect& rect, SDL_Rect& out) {
  const SDL_Rect bounds{0, 0, s.w, s.h};
  return SDL_IntersectRect(&rect, &bounds, &out) == SDL_TRUE;
}

}  // namespace

void SurfacePainter::Fill(const SDL_Rect& rect, SDL_Color color) {
  SDL_Rect r;
  // Past this point r is non-empty and inside the target, which the unchecked writes below rely
  // on.
  if (color.a == 0 || !Clip(*target_, rect, r)) return;
  const std::uint32_t rgb = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
  if (color.a == 255) {
    const int bottom = r.y + r.h;
    for (int y = r.y; y < bottom; ++y) std::fill_n(Row(target_, y) + r.x, r.w, rgb);
    return;
  }
  // The source's share of each channel is the same for every pixel.
  const std::uint32_t a = color.a;
  const std::uint32_t ia = 255 - a;
  // Holds the rounding bias too, so the loop adds only the target's share and comes out equal to
  // Blend.
  const std::uint32_t rbSource = (rgb & kRedBlue) * a + 0x00800080U;
  const std::uint32_t gSource = color.g * a + 0x80U;
  // Bounds in locals: the compiler cannot tell the pixels from r, which escaped to Clip,
  // and would not vectorise the loop.
  const int width = r.w;
  const int bottom = r.y + r.h;
  for (int y = r.y; y < bottom; ++y) {
    std::uint32_t* p = Row(target_, y) + r.x;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t d = p[x];
      std::uint32_t rb = rbSource + (d & kRedBlue) * ia;
      rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
      std::uint32_t g = gSource + ((d >> 8) & 0xFFU) * ia;
      g = ((g + (g >> 8)) >> 8) & 0xFFU;
      p[x] = rb | (g << 8);
    }
  }
}

void SurfacePainter::Copy(const SDL_Surface& picture, const SDL_Rect& source, const SDL_Rect& dst, SDL_Color mod,
                          bool mirrorX, bool mirrorY) {
  SDL_Rect r;
  // The source must lie wholly inside the picture, or nothing is drawn, because texels are read
  // unchecked. dst may hang over the target's edges, since only its clipped part r is visited.
  if (mod.a == 0 || source.w < 1 || source.h < 1 || source.x < 0 || source.y < 0 ||
      source.x + source.w > picture.w || source.y + source.h > picture.h || !Clip(*target_, dst, r)) {
    return;
  }
  const bool stretched = dst.w != source.w || dst.h != source.h;
  // The texel under output pixel i of dst along an axis: its centre mapped back.
  auto texelOf = [](int i, int dstSide, int srcSide) {
    // With 4 output pixels over 2 texels, i = 0..3 gives 0, 0, 1, 1. For i below dstSide the
    // result stays below srcSide, and 64 bits keep the product from overflowing.
    return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * srcSide) / (2 * std::int64_t{dstSide}));
  };
  const bool white = mod.r == 255 && mod.g == 255 && mod.b == 255;
  const std::uint32_t ma = mod.a;
  const int left = r.x;
  const int right = r.x + r.w;
  const int bottom = r.y + r.h;
  for (int y = r.y; y < bottom; ++y) {
    // Offsets count from dst, not from the clipped r, so cutting off an edge doesn't shift the
    // picture. Mirroring comes before stretching, as both work on output pixels.
    int v = mirrorY ? dst.y + dst.h - 1 - y : y - dst.y;
    if (stretched) v = texelOf(v, dst.h, source.h);
    const std::uint32_t* src = Row(picture, source.y + v) + source.x;
    std::uint32_t* out = Row(target_, y);
    for (int x = left; x < right; ++x) {
      int u = mirrorX ? dst.x + dst.w - 1 - x : x - dst.x;
      if (stretched) u = texelOf(u, dst.w, source.w);
      const std::uint32_t s = src[u];
      const std::uint32_t a = ma == 255 ? s >> 24 : Mul255(s >> 24, ma);
      // Clear texels leave the target pixel untouched.
      if (a == 0) continue;
      std::uint32_t rgb = s & 0x00FFFFFFU;
      if (!white) {
        rgb = (Mul255((s >> 16) & 0xFFU, mod.r) << 16) | (Mul255((s >> 8) & 0xFFU, mod.g) << 8) |
              Mul255(s & 0xFFU, mod.b);
      }
      out[x] = a == 255 ? rgb : Blend(out[x], rgb, a);
    }
  }
}

SDL_Surface* SurfacePainter::Resized(const SDL_Surface& picture, int width, int height) {
  // The caller owns the result. An empty picture returns the new surface with no samples taken.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr || picture.w < 1 || picture.h < 1) return out;
  const float sx = static_cast<float>(picture.w) / static_cast<float>(width);
  const float sy = static_cast<float>(picture.h) / static_cast<float>(height);
  // Enough samples per output pixel that shrinking skips no texel.
  const int nx = std::clamp(static_cast<int>(std::ceil(sx)), 1, 4);
  // At most 4 samples per axis, so an output pixel costs no more than 16 bilinear samples of 4
  // texels each.
  const int ny = std::clamp(static_cast<int>(std::ceil(sy)), 1, 4);
  // Repeats the border texels, since samples near an edge reach one texel outside the picture.
  auto texel = [&](int x, int y) {
    return Row(picture, std::clamp(y, 0, picture.h - 1))[std::clamp(x, 0, picture.w - 1)];
  };
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = Row(out, y);
    for (int x = 0; x < width; ++x) {
      // Channels are averaged weighted by alpha, so clear texels lend no colour.
      std::array<float, 4> sum{};  // alpha, then alpha-weighted red, green, blue
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          // Subtracting 0.5 puts texel centres on whole numbers. Halving a picture (sx = 2, nx =
          // 2), output pixel 0 samples at 0 and 1, exactly its two texels.
          const float u = (static_cast<float>(x) + (static_cast<float>(i) + 0.5F) / static_cast<float>(nx)) * sx - 0.5F;
          const float v = (static_cast<float>(y) + (static_cast<float>(j) + 0.5F) / static_cast<float>(ny)) * sy - 0.5F;
          // Floor, not a plain cast: at u = -0.25 it gives -1 and keeps fu at 0.75, within 0..1.
          const int u0 = static_cast<int>(std::floor(u));
          const int v0 = static_cast<int>(std::floor(v));
          const float fu = u - static_cast<float>(u0);
          const float fv = v - static_cast<float>(v0);
          const std::array<std::uint32_t, 4> t{texel(u0, v0), texel(u0 + 1, v0), texel(u0, v0 + 1),
                                               texel(u0 + 1, v0 + 1)};
          const std::array<float, 4> w{(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
          for (std::size_t k = 0; k < 4; ++k) {
            const float a = static_cast<float>(t[k] >> 24) * w[k];
            sum[0] += a;
            sum[1] += a * static_cast<float>((t[k] >> 16) & 0xFFU);
            sum[2] += a * static_cast<float>((t[k] >> 8) & 0xFFU);
            sum[3] += a * static_cast<float>(t[k] & 0xFFU);
          }
        }
      }
      const float samples = static_cast<float>(nx * ny);
      const float alpha = sum[0] / samples;
      std::uint32_t pixel = 0;
      // Guards the division by sum[0] in channel; a fully clear pixel stays 0.
      if (alpha > 0) {
        // Divides by the summed alpha, not the sample count. Opaque red and a clear texel in equal
        // parts give alpha 128 and red still 255, not a darkened 128.
        auto channel = [&](float weighted) {
          return static_cast<std::uint32_t>(std::clamp(std::lround(weighted / sum[0]), 0L, 255L));
        };
        pixel = (static_cast<std::uint32_t>(std::clamp(std::lround(alpha), 0L, 255L)) << 24) |
                (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
      }
      row[x] = pixel;
    }
  }
  return out;
}

}  // namespace quarrow
