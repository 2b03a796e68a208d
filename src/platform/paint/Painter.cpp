#include "platform/paint/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/Math.h"

namespace quarrow {
namespace {

constexpr std::uint32_t kRedBlue = 0x00FF00FFU;

// a·b/255, rounded, for bytes.
std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 0x80U;
  return (t + (t >> 8)) >> 8;
}

// src over dst with coverage a (0..255), both 0x00RRGGBB. Red and blue share one
// multiply: each sits in its own 16-bit lane, which the products never overflow.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (src & kRedBlue) * a + (dst & kRedBlue) * ia + 0x00800080U;
  rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
  std::uint32_t g = ((src >> 8) & 0xFFU) * a + ((dst >> 8) & 0xFFU) * ia + 0x80U;
  g = ((g + (g >> 8)) >> 8) & 0xFFU;
  return rb | (g << 8);
}

std::uint32_t* Row(Bitmap* s, int y) { return s->Row(y); }
const std::uint32_t* Row(const Bitmap& s, int y) { return s.Row(y); }

// Coverage of the pixel centred at (px, py) of a w × h rectangle with corners of radius r:
// r − (distance to the inner rectangle [r, w − r] × [r, h − r]) + ½, clamped. A plain square
// root: the distances are small, and hypot is far slower.
float RoundedCoverage(float px, float py, float w, float h, float r) {
  const float dx = std::max({0.0F, r - px, px - (w - r)});
  const float dy = std::max({0.0F, r - py, py - (h - r)});
  return Mathf::Clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5F);
}

// The texel under output pixel i of a side of dstSide pixels over srcSide texels: its
// centre mapped back.
int TexelOf(int i, int dstSide, int srcSide) {
  return static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * srcSide) / (2 * std::int64_t{dstSide}));
}

std::uint32_t Rgb(Rgba c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// The edges of a convex quad as lines a·x + b·y + c giving a point's distance inside in
// pixels (positive within the quad), whichever way its corners run.
struct QuadEdges {
  std::array<float, 4> a{};
  std::array<float, 4> b{};
  std::array<float, 4> c{};

  // The distance of (px, py) inside the nearest edge.
  [[nodiscard]] float Inside(float px, float py) const {
    float inside = 1e9F;
    for (std::size_t i = 0; i < 4; ++i) {
      inside = std::min(inside, a[i] * px + b[i] * py + c[i]);
    }
    return inside;
  }

  // Narrows [from, to] to the pixels of the row at py whose centres lie within half a pixel
  // of the quad; false when none do.
  bool Span(float py, float& from, float& to) const {
    for (std::size_t i = 0; i < 4; ++i) {
      const float rest = b[i] * py + c[i] + 0.5F;  // a·x + rest > 0 inside
      if (a[i] > 1e-6F) {
        from = std::max(from, std::floor(-rest / a[i] - 0.5F));
      } else if (a[i] < -1e-6F) {
        to = std::min(to, std::ceil(-rest / a[i] - 0.5F));
      } else if (rest <= 0) {
        to = from - 1;
      }
    }
    return from <= to;
  }

  // Narrows [lo, hi] to the pixels of the row at py whose centres lie at least sideNeed
  // inside edges 0 and 2 and endNeed inside edges 1 and 3, a hundredth of a pixel spare.
  void Inner(float py, float sideNeed, float endNeed, float& lo, float& hi) const {
    for (std::size_t i = 0; i < 4; ++i) {
      const float need = (i % 2 == 0 ? sideNeed : endNeed) + 0.01F;
      const float rest = b[i] * py + c[i] - need;  // a·x + rest ≥ 0 for the centre x
      if (a[i] > 1e-6F) {
        lo = std::max(lo, std::ceil(-rest / a[i] - 0.5F));
      } else if (a[i] < -1e-6F) {
        hi = std::min(hi, std::floor(-rest / a[i] - 0.5F));
      } else if (rest < 0) {
        hi = lo - 1;
      }
    }
  }
};

QuadEdges EdgesOf(const PointF q[4]) {
  float area = 0;
  for (int i = 0; i < 4; ++i) {
    const PointF& a = q[i];
    const PointF& b = q[(i + 1) % 4];
    area += a.x * b.y - b.x * a.y;
  }
  const float orientation = area >= 0 ? 1.0F : -1.0F;
  QuadEdges edges;
  for (std::size_t i = 0; i < 4; ++i) {
    const PointF& a = q[i];
    const PointF& b = q[(i + 1) % 4];
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    if (length < 1e-6F) {
      edges.c[i] = 1e9F;  // a point of an edge: no limit
      continue;
    }
    edges.a[i] = -orientation * (b.y - a.y) / length;
    edges.b[i] = orientation * (b.x - a.x) / length;
    edges.c[i] = -(edges.a[i] * a.x + edges.b[i] * a.y);
  }
  return edges;
}

// The pixels that the quad q touches, from the floor of its least corner to the ceiling of
// its greatest; false when a corner is not finite or lies absurdly far out.
bool BoundingBox(const PointF q[4], IntRect& box) {
  float minX = q[0].x;
  float maxX = q[0].x;
  float minY = q[0].y;
  float maxY = q[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, q[i].x);
    maxX = std::max(maxX, q[i].x);
    minY = std::min(minY, q[i].y);
    maxY = std::max(maxY, q[i].y);
  }
  constexpr float kLimit = 1e6F;
  // Written so that a NaN anywhere fails it.
  if (!(minX > -kLimit && maxX < kLimit && minY > -kLimit && maxY < kLimit)) {
    return false;
  }
  const auto x0 = static_cast<int>(std::floor(minX));
  const auto y0 = static_cast<int>(std::floor(minY));
  box = {x0, y0, static_cast<int>(std::ceil(maxX)) - x0 + 1, static_cast<int>(std::ceil(maxY)) - y0 + 1};
  return true;
}

// The four texels around a point of the picture blended by their nearness, the picture's
// edge texels standing in for those beyond. The point is given in 256ths of a texel from
// texel (0, 0)'s centre, at least -256 and at most 256 times the picture's side. Alpha is the
// weighted mean; each colour the mean weighted by alpha as well, so that clear texels lend
// no colour. All clear gives 0.
std::uint32_t BilinearTexel(const Bitmap& picture, std::int64_t sx, std::int64_t sy) {
  const int width = picture.width();
  const int height = picture.height();
  const auto x0 = static_cast<int>(sx >> 8);  // rounding down, also below 0
  const auto y0 = static_cast<int>(sy >> 8);
  const auto fu = static_cast<std::uint32_t>(sx & 0xFF);
  const auto fv = static_cast<std::uint32_t>(sy & 0xFF);
  const std::uint32_t* near = picture.Row(std::clamp(y0, 0, height - 1));
  const std::uint32_t* far = picture.Row(std::min(y0 + 1, height - 1));
  const int xa = std::clamp(x0, 0, width - 1);
  const int xb = std::min(x0 + 1, width - 1);
  const std::array<std::uint32_t, 4> t{near[xa], near[xb], far[xa], far[xb]};
  if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) {
    return 0;
  }
  const std::uint32_t a0 = t[0] >> 24;
  if (a0 == t[1] >> 24 && a0 == t[2] >> 24 && a0 == t[3] >> 24) {
    // The alphas cancel from the weighted means: along the row, then between the rows, each
    // step rounded, all four channels at once (two to a multiply, in 16-bit lanes).
    auto lerp = [](std::uint32_t p, std::uint32_t q, std::uint32_t f) {
      const std::uint32_t rb = (((p & kRedBlue) * (256 - f) + (q & kRedBlue) * f + 0x00800080U) >> 8) & kRedBlue;
      const std::uint32_t ag =
          (((p >> 8) & kRedBlue) * (256 - f) + ((q >> 8) & kRedBlue) * f + 0x00800080U) & ~kRedBlue;
      return rb | ag;
    };
    return lerp(lerp(t[0], t[1], fu), lerp(t[2], t[3], fu), fv);
  }
  // The weights sum to 65536.
  const std::array<std::uint32_t, 4> w{(256 - fu) * (256 - fv), fu * (256 - fv), (256 - fu) * fv, fu * fv};
  std::array<std::uint32_t, 4> weighted{};  // each weight times its texel's alpha
  std::uint32_t alphaSum = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    weighted[k] = w[k] * (t[k] >> 24);
    alphaSum += weighted[k];
  }
  if (alphaSum == 0) {  // the texels with alpha have no weight
    return 0;
  }
  std::uint32_t out = ((alphaSum + 0x8000U) >> 16) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    // At most 65536 · 255 · 255 plus half of 65536 · 255: within 32 bits.
    std::uint32_t sum = alphaSum / 2;
    for (std::size_t k = 0; k < 4; ++k) {
      sum += weighted[k] * ((t[k] >> shift) & 0xFFU);
    }
    out |= (sum / alphaSum) << shift;
  }
  return out;
}

// Paints count pixels from p with rgb at coverage a; the source's share of each channel is
// the same for every pixel.
#if defined(__x86_64__) && defined(__GNUC__)
// FillSpan's blend eight pixels at a time where the processor has AVX2: the same sums and
// rounding as the four-pixel loop. Returns how many pixels it painted.
__attribute__((target("avx2"))) int BlendSpanWide(std::uint32_t* p, int count, std::uint32_t rgb, std::uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i source = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(rgb)), zero);
  const __m256i sourceShare =
      _mm256_add_epi16(_mm256_mullo_epi16(source, _mm256_set1_epi16(static_cast<short>(a))), _mm256_set1_epi16(0x80));
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i rgbOnly = _mm256_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
    // Unpacking and packing stay within each 128-bit half, so the pixels keep their places.
    const __m256i tlo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), sourceShare);
    const __m256i thi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), sourceShare);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(tlo, _mm256_srli_epi16(tlo, 8)), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(thi, _mm256_srli_epi16(thi, 8)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgbOnly));
  }
  return x;
}

// t / 255 rounded, in 16-bit lanes, as Mul255 rounds.
__attribute__((target("avx2"))) inline __m256i Div255Wide(__m256i t) {
  t = _mm256_add_epi16(t, _mm256_set1_epi16(0x80));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// m (16-bit lanes, alpha in the fourth of each pixel) over under.
__attribute__((target("avx2"))) inline __m256i OverWide(__m256i m, __m256i under) {
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xFF), 0xFF);
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
  return Div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(m, alpha), _mm256_mullo_epi16(under, keep)));
}

// Copy's blend of texels over out, eight pixels at a time: the same sums and rounding as its
// four-pixel loop. mod is 0xAARRGGBB. Eight clear texels leave what is there; eight opaque
// ones under an opaque mod replace it (the blend at full alpha gives the source exactly).
// Returns how many pixels it painted.
__attribute__((target("avx2"))) int CopySpanWide(std::uint32_t* out, const std::uint32_t* in, int width,
                                                 std::uint32_t mod) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i modulate = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(mod)), zero);
  const __m256i rgbOnly = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i alphaOnly = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
  const bool opaqueMod = (mod >> 24) == 255;
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i alphas = _mm256_and_si256(texels, alphaOnly);
    if (_mm256_testz_si256(alphas, alphas) != 0) {
      continue;
    }
    const __m256i mlo = Div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(texels, zero), modulate));
    const __m256i mhi = Div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(texels, zero), modulate));
    __m256i result;
    if (opaqueMod && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaOnly)) == -1) {
      result = _mm256_packus_epi16(mlo, mhi);
    } else {
      const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
      result = _mm256_packus_epi16(OverWide(mlo, _mm256_unpacklo_epi8(below, zero)),
                                   OverWide(mhi, _mm256_unpackhi_epi8(below, zero)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(result, rgbOnly));
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

// What FillTurned's edge pixels are covered and painted by: the quad's frame (corner q0, the
// axes u and v with their lengths' inverses, its width, height and corner radius) for a
// rounded quad, its edges (a·x + b·y + c inside) otherwise, and the colour.
struct TurnedCover {
  bool rounded;
  float q0x, q0y, ux, uy, vx, vy, invU, invV, w, h, r;
  std::array<float, 4> ea, eb, ec;
  std::uint32_t rgb, alpha;
};

// source over below at alpha, channel by channel in 16-bit lanes, as Blend rounds.
__attribute__((target("avx2"))) inline __m256i TurnedBlend(__m256i source, __m256i below, __m256i alpha) {
  const __m256i t =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(source, alpha),
                                        _mm256_mullo_epi16(below, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha))),
                       _mm256_set1_epi16(0x80));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// FillTurned's edge pixels x to x + 7 of row, at pixel centre height py, eight at a time
// where the processor has AVX2: in each 128-bit half the same operations, in the same order,
// as its four-pixel loop, so that every pixel comes out the same.
__attribute__((target("avx2"))) void TurnedEight(std::uint32_t* row, int x, float py, const TurnedCover& k) {
  const __m256 half = _mm256_set1_ps(0.5F);
  const __m256 zeroF = _mm256_setzero_ps();
  const __m256 px = _mm256_add_ps(
      _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))), half);
  __m256 cover;
  if (k.rounded) {
    const __m256 dx = _mm256_sub_ps(px, _mm256_set1_ps(k.q0x));
    const float dy = py - k.q0y;
    const __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(dx, _mm256_set1_ps(k.ux)), _mm256_set1_ps(dy * k.uy)),
                                   _mm256_set1_ps(k.invU));
    const __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(dx, _mm256_set1_ps(k.vx)), _mm256_set1_ps(dy * k.vy)),
                                   _mm256_set1_ps(k.invV));
    const __m256 rr = _mm256_set1_ps(k.r);
    const __m256 ddx =
        _mm256_max_ps(_mm256_sub_ps(s, _mm256_set1_ps(k.w - k.r)), _mm256_max_ps(_mm256_sub_ps(rr, s), zeroF));
    const __m256 ddy =
        _mm256_max_ps(_mm256_sub_ps(t, _mm256_set1_ps(k.h - k.r)), _mm256_max_ps(_mm256_sub_ps(rr, t), zeroF));
    const __m256 distance = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ddx, ddx), _mm256_mul_ps(ddy, ddy)));
    cover = _mm256_add_ps(_mm256_sub_ps(rr, distance), half);
  } else {
    __m256 inside = _mm256_set1_ps(1e9F);
    for (std::size_t i = 0; i < 4; ++i) {
      const __m256 edge =
          _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(k.ea[i]), px), _mm256_set1_ps(k.eb[i] * py)),
                        _mm256_set1_ps(k.ec[i]));
      inside = _mm256_min_ps(edge, inside);
    }
    cover = _mm256_add_ps(inside, half);
  }
  cover = _mm256_min_ps(_mm256_max_ps(cover, zeroF), _mm256_set1_ps(1.0F));
  const __m256i level = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(cover, _mm256_set1_ps(255.0F)), half));
  __m256i a = _mm256_add_epi32(_mm256_mullo_epi16(level, _mm256_set1_epi32(static_cast<int>(k.alpha))),
                               _mm256_set1_epi32(0x80));
  a = _mm256_srli_epi32(_mm256_add_epi32(a, _mm256_srli_epi32(a, 8)), 8);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a16 = _mm256_packs_epi32(a, a);
  const __m256i pairs = _mm256_unpacklo_epi16(a16, a16);
  const __m256i alphaLo = _mm256_unpacklo_epi32(pairs, pairs);
  const __m256i alphaHi = _mm256_unpackhi_epi32(pairs, pairs);
  const __m256i source = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(k.rgb)), zero);
  std::uint32_t* p = row + x;
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i blended =
      _mm256_and_si256(_mm256_packus_epi16(TurnedBlend(source, _mm256_unpacklo_epi8(d, zero), alphaLo),
                                           TurnedBlend(source, _mm256_unpackhi_epi8(d, zero), alphaHi)),
                       _mm256_set1_epi32(0x00FFFFFF));
  const __m256i painted = _mm256_cmpgt_epi32(a, zero);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                      _mm256_or_si256(_mm256_and_si256(painted, blended), _mm256_andnot_si256(painted, d)));
}
#endif

void FillSpan(std::uint32_t* p, int count, std::uint32_t rgb, std::uint32_t a) {
  if (count <= 0 || a == 0) {
    return;
  }
  if (a == 255) {
    std::fill_n(p, count, rgb);
    return;
  }
  const std::uint32_t ia = 255 - a;
  int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (count >= 8 && HasAvx2()) {
    x = BlendSpanWide(p, count, rgb, a);
  }
#endif
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes (the compiler's own vectorising of the loop below
  // is held back by its 32-bit products): the same sums and rounding.
  {
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero);
    const __m128i sourceShare =
        _mm_add_epi16(_mm_mullo_epi16(source, _mm_set1_epi16(static_cast<short>(a))), _mm_set1_epi16(0x80));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(ia));
    const __m128i rgbOnly = _mm_set1_epi32(0x00FFFFFF);  // the unused top byte stays clear
    auto blend = [&](__m128i d) {
      const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, keep), sourceShare);
      return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; x + 4 <= count; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
      const __m128i lo = blend(_mm_unpacklo_epi8(d, zero));
      const __m128i hi = blend(_mm_unpackhi_epi8(d, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_and_si128(_mm_packus_epi16(lo, hi), rgbOnly));
    }
  }
#endif
  const std::uint32_t rbSource = (rgb & kRedBlue) * a + 0x00800080U;
  const std::uint32_t gSource = ((rgb >> 8) & 0xFFU) * a + 0x80U;
  for (; x < count; ++x) {
    const std::uint32_t d = p[x];
    std::uint32_t rb = rbSource + (d & kRedBlue) * ia;
    rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
    std::uint32_t g = gSource + ((d >> 8) & 0xFFU) * ia;
    g = ((g + (g >> 8)) >> 8) & 0xFFU;
    p[x] = rb | (g << 8);
  }
}

}  // namespace

void Painter::SetClip(const IntRect* clip) {
  clip_.reset();
  if (clip != nullptr) {
    clip_ = *clip;
  }
}

bool Painter::Clip(const IntRect& rect, IntRect& out) const {
  IntRect bounds{0, 0, target_->width(), target_->height()};
  if (clip_) {
    IntRect limited;
    if (!bounds.Intersect(*clip_, limited)) {
      return false;
    }
    bounds = limited;
  }
  return rect.Intersect(bounds, out);
}

void Painter::Fill(const IntRect& rect, Rgba color) {
  IntRect r;
  if (color.a == 0 || !Clip(rect, r)) {
    return;
  }
  const int bottom = r.y + r.h;
  for (int y = r.y; y < bottom; ++y) {
    FillSpan(Row(target_, y) + r.x, r.w, Rgb(color), color.a);
  }
}

void Painter::FillRounded(const IntRect& rect, float radius, Rgba color) {
  const auto w = static_cast<float>(rect.w);
  const auto h = static_cast<float>(rect.h);
  const float r = std::min(radius, std::min(w, h) / 2);
  if (r < 0.5F) {
    Fill(rect, color);
    return;
  }
  IntRect clip;
  if (color.a == 0 || !Clip(rect, clip)) {
    return;
  }
  const std::uint32_t rgb = Rgb(color);
  // In the rectangle's own pixels, by RoundedCoverage: per row, one opaque span and a few
  // edge pixels at each end.
  const int first = clip.x - rect.x;
  const int last = first + clip.w - 1;
  auto coverage = [&](int i, float py) {
    return static_cast<std::uint32_t>(RoundedCoverage(static_cast<float>(i) + 0.5F, py, w, h, r) * 255.0F + 0.5F);
  };
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    const float py = static_cast<float>(y - rect.y) + 0.5F;
    const float dy = std::max({0.0F, r - py, py - (h - r)});
    const float outer = r + 0.5F;
    if (dy >= outer) {
      continue;
    }
    // Pixel i of the rectangle's row is row[i - first].
    std::uint32_t* row = Row(target_, y) + clip.x;
    if (dy == 0) {  // between the corners: the whole row
      FillSpan(row, last - first + 1, rgb, color.a);
      continue;
    }
    const float inner = r - 0.5F;
    const float reachIn = dy < inner ? std::sqrt(inner * inner - dy * dy) : -1.0F;
    const float reachOut = std::sqrt(outer * outer - dy * dy);
    // Pixels whose centres lie within reachIn of the corner centres horizontally are opaque;
    // beyond reachOut they are clear.
    const int fullFrom = std::max(first, static_cast<int>(std::ceil(r - reachIn - 0.5F)));
    const int fullTo = std::min(last, static_cast<int>(std::floor(w - r + reachIn - 0.5F)));
    const int edgeFrom = std::max(first, static_cast<int>(std::ceil(r - reachOut - 0.5F)));
    const int edgeTo = std::min(last, static_cast<int>(std::floor(w - r + reachOut - 0.5F)));
    const std::uint32_t a = color.a;
    auto edge = [&](int from, int to) {
      for (int i = from; i <= to; ++i) {
        const std::uint32_t cover = Mul255(coverage(i, py), a);
        std::uint32_t& pixel = row[i - first];
        if (cover > 0) {
          pixel = cover == 255 ? rgb : Blend(pixel, rgb, cover);
        }
      }
    };
    if (reachIn < 0 || fullFrom > fullTo) {
      edge(edgeFrom, edgeTo);
      continue;
    }
    edge(edgeFrom, fullFrom - 1);
    FillSpan(row + (fullFrom - first), fullTo - fullFrom + 1, rgb, a);
    edge(fullTo + 1, edgeTo);
  }
}

namespace {
// Turned quads at most this many pixels wide on the target are covered pixel by pixel.
constexpr int kPixelByPixelWidth = 24;
}  // namespace

bool Painter::FillTurned(const PointF q[4], float radius, Rgba color) {
  // The quad's own frame: origin q[0], axes along q[0]→q[3] (width) and q[0]→q[1] (height).
  const float ux = q[3].x - q[0].x;
  const float uy = q[3].y - q[0].y;
  const float vx = q[1].x - q[0].x;
  const float vy = q[1].y - q[0].y;
  const float w = std::sqrt(ux * ux + uy * uy);
  const float h = std::sqrt(vx * vx + vy * vy);
  if (w < 0.01F || h < 0.01F || color.a == 0) {
    return true;
  }
  const float r = std::min(radius, std::min(w, h) / 2);
  const bool rounded = r >= 0.5F;
  if (rounded) {
    // A rectangle: opposite corners share a centre and the sides are square.
    const float tolerance = 0.01F * std::max(w, h);
    const bool parallel = std::abs(q[0].x + q[2].x - q[1].x - q[3].x) <= tolerance &&
                          std::abs(q[0].y + q[2].y - q[1].y - q[3].y) <= tolerance;
    if (!parallel || std::abs(ux * vx + uy * vy) > 0.01F * w * h) {
      return false;
    }
  }
  IntRect box;
  if (!BoundingBox(q, box)) {
    return true;  // nothing sensible to draw
  }
  const QuadEdges edges = EdgesOf(q);
  const std::array<float, 4>& ea = edges.a;
  const std::array<float, 4>& eb = edges.b;
  const std::array<float, 4>& ec = edges.c;
  IntRect clip;
  if (!Clip(box, clip)) {
    return true;
  }
  // For the rounded case: a pixel centre's place in the quad's frame, in pixels.
  const float invU = 1 / w;
  const float invV = 1 / h;
  const std::uint32_t rgb = Rgb(color);
#if defined(__x86_64__) && defined(__GNUC__)
  const bool wide = HasAvx2();
  const TurnedCover cover8{rounded, q[0].x, q[0].y, ux, uy, vx, vy, invU, invV, w, h, r, ea, eb, ec, rgb, color.a};
#endif
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    std::uint32_t* row = Row(target_, y);
    const float py = static_cast<float>(y) + 0.5F;
    auto onePixel = [&](int x) {
      const float px = static_cast<float>(x) + 0.5F;
      float cover = 0;
      if (rounded) {
        const float dx = px - q[0].x;
        const float dy = py - q[0].y;
        const float s = (dx * ux + dy * uy) * invU;
        const float t = (dx * vx + dy * vy) * invV;
        cover = RoundedCoverage(s, t, w, h, r);
      } else {
        cover = Mathf::Clamp01(edges.Inside(px, py) + 0.5F);
      }
      if (cover <= 0) {
        return;
      }
      const std::uint32_t a = Mul255(static_cast<std::uint32_t>(cover * 255.0F + 0.5F), color.a);
      if (a > 0) {
        row[x] = a == 255 ? rgb : Blend(row[x], rgb, a);
      }
    };
#if defined(__SSE2__)
    // As onePixel, four at a time: the same float operations in the same order (no fused
    // multiply-add on this target), the same rounding, and pixels whose level comes out 0
    // left exactly as they were.
    auto fourPixels = [&](int x) {
      const __m128 half = _mm_set1_ps(0.5F);
      const __m128 zeroF = _mm_setzero_ps();
      const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), half);
      __m128 cover;
      if (rounded) {
        const __m128 dx = _mm_sub_ps(px, _mm_set1_ps(q[0].x));
        const float dy = py - q[0].y;
        const __m128 s =
            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_set1_ps(ux)), _mm_set1_ps(dy * uy)), _mm_set1_ps(invU));
        const __m128 t =
            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_set1_ps(vx)), _mm_set1_ps(dy * vy)), _mm_set1_ps(invV));
        const __m128 rr = _mm_set1_ps(r);
        // max({0, a, b}) keeps the first of equals, as max_ps(next, largest) does.
        const __m128 ddx = _mm_max_ps(_mm_sub_ps(s, _mm_set1_ps(w - r)), _mm_max_ps(_mm_sub_ps(rr, s), zeroF));
        const __m128 ddy = _mm_max_ps(_mm_sub_ps(t, _mm_set1_ps(h - r)), _mm_max_ps(_mm_sub_ps(rr, t), zeroF));
        const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ddx, ddx), _mm_mul_ps(ddy, ddy)));
        cover = _mm_add_ps(_mm_sub_ps(rr, distance), half);
      } else {
        __m128 inside = _mm_set1_ps(1e9F);
        for (std::size_t i = 0; i < 4; ++i) {
          const __m128 edge =
              _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(ea[i]), px), _mm_set1_ps(eb[i] * py)), _mm_set1_ps(ec[i]));
          inside = _mm_min_ps(edge, inside);  // std::min(inside, edge)
        }
        cover = _mm_add_ps(inside, half);
      }
      cover = _mm_min_ps(_mm_max_ps(cover, zeroF), _mm_set1_ps(1.0F));
      const __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, _mm_set1_ps(255.0F)), half));
      // Mul255(level, color.a) in 32-bit lanes: the products fit in their low 16 bits.
      __m128i a = _mm_add_epi32(_mm_mullo_epi16(level, _mm_set1_epi32(color.a)), _mm_set1_epi32(0x80));
      a = _mm_srli_epi32(_mm_add_epi32(a, _mm_srli_epi32(a, 8)), 8);
      // Blend: each pixel's alpha over its four 16-bit channel lanes.
      const __m128i zero = _mm_setzero_si128();
      const __m128i a16 = _mm_packs_epi32(a, a);
      const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
      const __m128i alphaLo = _mm_unpacklo_epi32(pairs, pairs);
      const __m128i alphaHi = _mm_unpackhi_epi32(pairs, pairs);
      const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero);
      const __m128i full = _mm_set1_epi16(255);
      auto blend = [&](__m128i below, __m128i alpha) {
        __m128i t = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(below, _mm_sub_epi16(full, alpha))),
            _mm_set1_epi16(0x80));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      };
      std::uint32_t* p = row + x;
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i blended = _mm_and_si128(
          _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero), alphaLo), blend(_mm_unpackhi_epi8(d, zero), alphaHi)),
          _mm_set1_epi32(0x00FFFFFF));
      const __m128i painted = _mm_cmpgt_epi32(a, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_or_si128(_mm_and_si128(painted, blended), _mm_andnot_si128(painted, d)));
    };
#endif
    // Pixels first .. last, none of them in the full span.
    auto edgeRun = [&](int first, int last) {
      int x = first;
#if defined(__x86_64__) && defined(__GNUC__)
      if (wide) {
        for (; x + 7 <= last; x += 8) {
          TurnedEight(row, x, py, cover8);
        }
      }
#endif
#if defined(__SSE2__)
      for (; x + 3 <= last; x += 4) {
        fourPixels(x);
      }
#endif
      for (; x <= last; ++x) {
        onePixel(x);
      }
    };
    // A narrow quad's rows (the effects' particles) are covered pixel by pixel: working out
    // their spans costs more than the pixels. Every pixel comes out as through the spans,
    // where those covered in full take the level 255.
    if (clip.w <= kPixelByPixelWidth) {
      edgeRun(clip.x, clip.x + clip.w - 1);
      continue;
    }
    // The pixel centres of this row within half a pixel of the quad, from its edges; the
    // rounded shape lies inside the quad.
    float from = static_cast<float>(clip.x);
    float to = static_cast<float>(clip.x + clip.w - 1);
    if (!edges.Span(py, from, to)) {
      continue;
    }
    // Within it, the pixels surely covered in full (a hundredth of a pixel spare): at least
    // half a pixel inside every edge; for a rounded quad, also r inside the sides of one
    // axis, away from the corners. They take the span fill; the rest are covered one by one.
    auto inner = [&](float sideNeed, float endNeed, float& lo, float& hi) {
      lo = from;
      hi = to;
      edges.Inner(py, sideNeed, endNeed, lo, hi);
    };
    float fullFrom = 0;
    float fullTo = -1;
    if (rounded) {
      float aFrom = 0;
      float aTo = -1;
      float bFrom = 0;
      float bTo = -1;
      inner(r, 0.5F, aFrom, aTo);
      inner(0.5F, r, bFrom, bTo);
      const bool aSome = aFrom <= aTo;
      const bool bSome = bFrom <= bTo;
      if (aSome && bSome && aFrom <= bTo + 1 && bFrom <= aTo + 1) {
        fullFrom = std::min(aFrom, bFrom);
        fullTo = std::max(aTo, bTo);
      } else if (aSome || bSome) {
        const bool takeA = aSome && (!bSome || aTo - aFrom >= bTo - bFrom);
        fullFrom = takeA ? aFrom : bFrom;
        fullTo = takeA ? aTo : bTo;
      }
    } else {
      inner(0.5F, 0.5F, fullFrom, fullTo);
    }
    if (fullFrom <= fullTo) {
      FillSpan(row + static_cast<int>(fullFrom), static_cast<int>(fullTo - fullFrom) + 1, rgb, color.a);
    }
    if (fullFrom <= fullTo) {
      edgeRun(static_cast<int>(from), static_cast<int>(fullFrom) - 1);
      edgeRun(static_cast<int>(fullTo) + 1, static_cast<int>(to));
    } else {
      edgeRun(static_cast<int>(from), static_cast<int>(to));
    }
  }
  return true;
}

void Painter::Copy(const Bitmap& picture, const IntRect& source, const IntRect& dst, Rgba mod, bool mirrorX,
                   bool mirrorY) {
  IntRect r;
  if (mod.a == 0 || source.w < 1 || source.h < 1 || source.x < 0 || source.y < 0 ||
      source.x + source.w > picture.width() || source.y + source.h > picture.height() || !Clip(dst, r)) {
    return;
  }
  const bool stretched = dst.w != source.w || dst.h != source.h;
  // Branch-free per pixel (a clear texel blends to what is there, an opaque one replaces
  // it), so that the plain upright case vectorises.
  const std::uint32_t mr = mod.r;
  const std::uint32_t mg = mod.g;
  const std::uint32_t mb = mod.b;
  const std::uint32_t ma = mod.a;
  auto paint = [=](std::uint32_t d, std::uint32_t s) {
    const std::uint32_t a = Mul255(s >> 24, ma);
    const std::uint32_t rgb =
        (Mul255((s >> 16) & 0xFFU, mr) << 16) | (Mul255((s >> 8) & 0xFFU, mg) << 8) | Mul255(s & 0xFFU, mb);
    return Blend(d, rgb, a);
  };
  const int width = r.w;
  // The texel column under each output column, when it is not simply the next one.
  const bool direct = !stretched && !mirrorX;
  thread_local std::vector<int> columns;
  thread_local std::vector<std::uint32_t> gathered;
  if (!direct) {
    columns.resize(static_cast<std::size_t>(width));
    gathered.resize(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
      int u = mirrorX ? dst.x + dst.w - 1 - (r.x + i) : r.x + i - dst.x;
      if (stretched) {
        u = TexelOf(u, dst.w, source.w);
      }
      columns[static_cast<std::size_t>(i)] = u;
    }
  }
#if defined(__SSE2__)
  // As paint, four pixels at a time in 16-bit lanes; each pixel's alpha is spread over its
  // four lanes, and the unused top byte of the result cleared. Four clear texels leave what
  // is there, as paint would.
  const __m128i zero = _mm_setzero_si128();
  const __m128i modulate =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>((ma << 24) | (mr << 16) | (mg << 8) | mb)), zero);
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i rgbOnly = _mm_set1_epi32(0x00FFFFFF);
  const __m128i alphaOnly = _mm_set1_epi32(static_cast<int>(0xFF000000U));
  auto div255 = [&](__m128i t) {
    t = _mm_add_epi16(t, half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  auto over = [&](__m128i texels, __m128i below) {
    const __m128i m = div255(_mm_mullo_epi16(texels, modulate));
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xFF), 0xFF);
    return div255(_mm_add_epi16(_mm_mullo_epi16(m, alpha), _mm_mullo_epi16(below, _mm_sub_epi16(full, alpha))));
  };
#endif
  const int bottom = r.y + r.h;
  for (int y = r.y; y < bottom; ++y) {
    int v = mirrorY ? dst.y + dst.h - 1 - y : y - dst.y;
    if (stretched) {
      v = TexelOf(v, dst.h, source.h);
    }
    const std::uint32_t* src = Row(picture, source.y + v) + source.x;
    std::uint32_t* out = Row(target_, y) + r.x;
    const std::uint32_t* in = src + (r.x - dst.x);
    if (!direct) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
        gathered[i] = src[columns[i]];
      }
      in = gathered.data();
    }
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (width >= 8 && HasAvx2()) {
      i = CopySpanWide(out, in, width, (ma << 24) | (mr << 16) | (mg << 8) | mb);
    }
#endif
#if defined(__SSE2__)
    for (; i + 4 <= width; i += 4) {
      const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(texels, alphaOnly), zero)) == 0xFFFF) {
        continue;
      }
      const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
      const __m128i lo = over(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(below, zero));
      const __m128i hi = over(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(below, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgbOnly));
    }
#endif
    for (; i < width; ++i) {
      out[i] = paint(out[i], in[i]);
    }
  }
}

bool Painter::CopyTurned(const Bitmap& picture, const PointF q[4], Rgba mod, bool filtered) {
  IntRect box;
  if (picture.empty() || !BoundingBox(q, box)) {
    return false;
  }
  // The picture's frame: texel (0, 0)'s corner at q[1], its rows along u, its columns along v.
  const double ux = static_cast<double>(q[2].x) - q[1].x;
  const double uy = static_cast<double>(q[2].y) - q[1].y;
  const double vx = static_cast<double>(q[0].x) - q[1].x;
  const double vy = static_cast<double>(q[0].y) - q[1].y;
  const double w = std::sqrt(ux * ux + uy * uy);
  const double h = std::sqrt(vx * vx + vy * vy);
  const double det = ux * vy - uy * vx;
  // The fourth corner where the other three put it; sides of some length, not folded onto
  // each other.
  const double tolerance = 0.01 * std::max(w, h);
  const bool parallelogram = std::abs(static_cast<double>(q[0].x) + q[2].x - q[1].x - q[3].x) <= tolerance &&
                             std::abs(static_cast<double>(q[0].y) + q[2].y - q[1].y - q[3].y) <= tolerance;
  if (!parallelogram || w < 1e-3 || h < 1e-3 || std::abs(det) < 1e-6 * w * h) {
    return false;
  }
  // Texel coordinates (texel k spans [k, k + 1)) per pixel to the right and per row down:
  // the inverse of the map from the picture's frame, scaled to its texels.
  const auto width = static_cast<double>(picture.width());
  const auto height = static_cast<double>(picture.height());
  const double txPerX = vy * width / det;
  const double txPerY = -vx * width / det;
  const double tyPerX = -uy * height / det;
  const double tyPerY = ux * height / det;
  // Along a row they step in 65536ths of a texel, counted from the bounding box's left
  // column whatever the clip: a pixel takes the same texel however the row is clipped. A
  // step of at most 2^24 texels keeps every position within 64 bits.
  constexpr double kMaxStep = 16777216.0;
  if (!(std::max({std::abs(txPerX), std::abs(txPerY), std::abs(tyPerX), std::abs(tyPerY)}) <= kMaxStep)) {
    return false;
  }
  IntRect clip;
  if (mod.a == 0 || !Clip(box, clip)) {
    return true;
  }
  const QuadEdges edges = EdgesOf(q);
  constexpr std::int64_t kTexel = 65536;
  constexpr auto kOne = static_cast<double>(kTexel);
  const auto stepX = static_cast<std::int64_t>(std::llround(txPerX * kOne));
  const auto stepY = static_cast<std::int64_t>(std::llround(tyPerX * kOne));
  const std::int64_t endX = std::int64_t{picture.width()} << 16;
  const std::int64_t endY = std::int64_t{picture.height()} << 16;
  const std::uint32_t mr = mod.r;
  const std::uint32_t mg = mod.g;
  const std::uint32_t mb = mod.b;
  const std::uint32_t ma = mod.a;
  const bool plainColour = (mr & mg & mb) == 255;  // multiplying by 255 keeps a byte
  // texel over pixel at coverage level (255: whole).
  auto paint = [&](std::uint32_t& pixel, std::uint32_t level, std::uint32_t texel) {
    const std::uint32_t a = Mul255(Mul255(texel >> 24, ma), level);
    if (a == 0) {
      return;
    }
    const std::uint32_t rgb = plainColour ? texel & 0x00FFFFFFU
                                          : (Mul255((texel >> 16) & 0xFFU, mr) << 16) |
                                                (Mul255((texel >> 8) & 0xFFU, mg) << 8) | Mul255(texel & 0xFFU, mb);
    pixel = Blend(pixel, rgb, a);
  };
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    const float py = static_cast<float>(y) + 0.5F;
    auto from = static_cast<float>(clip.x);
    auto to = static_cast<float>(clip.x + clip.w - 1);
    if (!edges.Span(py, from, to)) {
      continue;
    }
    // The pixels surely covered in full, as FillTurned finds them.
    float fullFrom = from;
    float fullTo = to;
    edges.Inner(py, 0.5F, 0.5F, fullFrom, fullTo);
    // Where the centre of the row's pixel in the box's left column maps.
    const double dx = static_cast<double>(box.x) + 0.5 - q[1].x;
    const double dy = static_cast<double>(py) - q[1].y;
    const auto rowX = static_cast<std::int64_t>(std::llround((dx * txPerX + dy * txPerY) * kOne));
    const auto rowY = static_cast<std::int64_t>(std::llround((dx * tyPerX + dy * tyPerY) * kOne));
    std::uint32_t* row = Row(target_, y);
    const auto first = static_cast<int>(from);
    const auto last = static_cast<int>(to);
    const auto firstFull = static_cast<int>(fullFrom);
    const auto lastFull = static_cast<int>(fullTo);
    auto run = [&](auto sample) {
      for (int x = first; x <= last; ++x) {
        std::uint32_t level = 255;
        if (x < firstFull || x > lastFull) {
          const float cover = Mathf::Clamp01(edges.Inside(static_cast<float>(x) + 0.5F, py) + 0.5F);
          level = static_cast<std::uint32_t>(cover * 255.0F + 0.5F);
          if (level == 0) {
            continue;
          }
        }
        const std::int64_t column = x - box.x;
        paint(row[x], level, sample(rowX + column * stepX, rowY + column * stepY));
      }
    };
    if (filtered) {
      run([&](std::int64_t tx, std::int64_t ty) {
        // From the centre of texel (0, 0), clamped a texel beyond the edges, rounded to
        // 256ths.
        const std::int64_t sx = (std::clamp(tx - kTexel / 2, -kTexel, endX) + 128) >> 8;
        const std::int64_t sy = (std::clamp(ty - kTexel / 2, -kTexel, endY) + 128) >> 8;
        return BilinearTexel(picture, sx, sy);
      });
    } else {
      run([&](std::int64_t tx, std::int64_t ty) {
        return picture.At(static_cast<int>(std::clamp<std::int64_t>(tx, 0, endX - 1) >> 16),
                          static_cast<int>(std::clamp<std::int64_t>(ty, 0, endY - 1) >> 16));
      });
    }
  }
  return true;
}

void Painter::Paste(const Bitmap& source, const IntRect& rect) {
  IntRect r;
  if (source.width() != target_->width() || source.height() != target_->height() || !Clip(rect, r)) {
    return;
  }
  const auto bytes = static_cast<std::size_t>(r.w) * sizeof(std::uint32_t);
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::memcpy(Row(target_, y) + r.x, Row(source, y) + r.x, bytes);
  }
}

Bitmap Painter::Stretched(const Bitmap& picture, int width, int height) {
  Bitmap out = Bitmap::Unwritten(width, height, true);
  if (out.empty() || picture.empty()) {
    return out;
  }
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    columns[static_cast<std::size_t>(x)] = TexelOf(x, width, picture.width());
  }
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = Row(picture, TexelOf(y, height, picture.height()));
    std::uint32_t* row = out.Row(y);
    for (int x = 0; x < width; ++x) {
      row[x] = src[columns[static_cast<std::size_t>(x)]];
    }
  }
  return out;
}

void Painter::RoundCorners(Bitmap& picture, float radius) {
  const auto w = static_cast<float>(picture.width());
  const auto h = static_cast<float>(picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    std::uint32_t* row = picture.Row(y);
    for (int x = 0; x < picture.width(); ++x) {
      const float cover = RoundedCoverage(static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F, w, h, radius);
      const auto alpha = static_cast<std::uint32_t>(std::lround(static_cast<float>(row[x] >> 24) * cover));
      row[x] = (row[x] & 0x00FFFFFFU) | (alpha << 24);
    }
  }
}

namespace {

// Where one sample of a resize falls along one axis: the two texels around it (clamped to
// the picture) and the fraction of the way to the second.
struct ResizeTap {
  int first, second;
  float fraction;
};

// samples taps for each of outSize output pixels, pixel by pixel.
std::vector<ResizeTap> ResizeTaps(int outSize, int samples, float scale, int texels) {
  std::vector<ResizeTap> all(static_cast<std::size_t>(outSize) * static_cast<std::size_t>(samples));
  for (int o = 0; o < outSize; ++o) {
    for (int i = 0; i < samples; ++i) {
      const float u =
          (static_cast<float>(o) + (static_cast<float>(i) + 0.5F) / static_cast<float>(samples)) * scale - 0.5F;
      const int u0 = static_cast<int>(std::floor(u));
      all[static_cast<std::size_t>(o * samples + i)] = {std::clamp(u0, 0, texels - 1),
                                                        std::clamp(u0 + 1, 0, texels - 1), u - static_cast<float>(u0)};
    }
  }
  return all;
}

// A resized pixel from its sums over its samples: alpha, then alpha-weighted red, green and
// blue.
std::uint32_t ResizedFromSums(const std::array<float, 4>& sum, int samples) {
  const float alpha = sum[0] / static_cast<float>(samples);
  if (!(alpha > 0)) {
    return 0;
  }
  auto channel = [&](float weighted) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(weighted / sum[0]), 0L, 255L));
  };
  return (static_cast<std::uint32_t>(std::clamp(std::lround(alpha), 0L, 255L)) << 24) | (channel(sum[1]) << 16) |
         (channel(sum[2]) << 8) | channel(sum[3]);
}

// One resized pixel: nx × ny bilinear samples, channels weighted by alpha (so clear texels
// lend no colour; a sample whose four texels are all clear is skipped, as it would add
// zeros).
std::uint32_t ResizedPixel(const Bitmap& picture, const ResizeTap* rowTaps, int ny, const ResizeTap* columnTaps,
                           int nx) {
  std::array<float, 4> sum{};  // alpha, then alpha-weighted red, green, blue
#if defined(__SSE2__)
  // The same products and sums lane by lane: blue, green, red, alpha (alpha × 1).
  __m128 lanes = _mm_setzero_ps();
  const __m128 lowThree = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 oneInTop = _mm_setr_ps(0, 0, 0, 1);
  const __m128i zero = _mm_setzero_si128();
#endif
  for (int j = 0; j < ny; ++j) {
    const ResizeTap& v = rowTaps[j];
    const std::uint32_t* near = Row(picture, v.first);
    const std::uint32_t* far = Row(picture, v.second);
    const float fv = v.fraction;
    for (int i = 0; i < nx; ++i) {
      const ResizeTap& u = columnTaps[i];
      const float fu = u.fraction;
      const std::array<std::uint32_t, 4> t{near[u.first], near[u.second], far[u.first], far[u.second]};
      if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) {
        continue;
      }
      const std::array<float, 4> w{(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
      for (std::size_t k = 0; k < 4; ++k) {
        const float a = static_cast<float>(t[k] >> 24) * w[k];
#if defined(__SSE2__)
        const __m128i words =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t[k])), zero), zero);
        const __m128 channels = _mm_or_ps(_mm_and_ps(_mm_cvtepi32_ps(words), lowThree), oneInTop);
        lanes = _mm_add_ps(lanes, _mm_mul_ps(_mm_set1_ps(a), channels));
#else
        sum[0] += a;
        sum[1] += a * static_cast<float>((t[k] >> 16) & 0xFFU);
        sum[2] += a * static_cast<float>((t[k] >> 8) & 0xFFU);
        sum[3] += a * static_cast<float>(t[k] & 0xFFU);
#endif
      }
    }
  }
#if defined(__SSE2__)
  alignas(16) float out4[4];
  _mm_store_ps(out4, lanes);
  sum = {out4[3], out4[2], out4[1], out4[0]};
#endif
  return ResizedFromSums(sum, nx * ny);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The column taps again, sample by sample (each sample's taps for every output column in a
// row of their own), for loading eight columns at once.
struct ResizeColumns {
  std::vector<int> first, second;
  std::vector<float> fraction;
};

ResizeColumns ColumnsBySample(const std::vector<ResizeTap>& taps, int width, int nx) {
  ResizeColumns c;
  const std::size_t n = taps.size();
  c.first.resize(n);
  c.second.resize(n);
  c.fraction.resize(n);
  for (int x = 0; x < width; ++x) {
    for (int i = 0; i < nx; ++i) {
      const ResizeTap& t = taps[static_cast<std::size_t>(x * nx + i)];
      const auto at = static_cast<std::size_t>(i * width + x);
      c.first[at] = t.first;
      c.second[at] = t.second;
      c.fraction[at] = t.fraction;
    }
  }
  return c;
}

// Adds one texel per lane to the sums as ResizedPixel does: its alpha times the weight, and
// that times each channel. Nothing is fused, so every product and sum rounds as there.
__attribute__((target("avx2"))) inline void AddTexels(__m256i t, __m256 w, __m256& alpha, __m256& red, __m256& green,
                                                      __m256& blue) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256 a = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(t, 24)), w);
  alpha = _mm256_add_ps(alpha, a);
  red = _mm256_add_ps(red, _mm256_mul_ps(a, _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(t, 16), byte))));
  green = _mm256_add_ps(green, _mm256_mul_ps(a, _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(t, 8), byte))));
  blue = _mm256_add_ps(blue, _mm256_mul_ps(a, _mm256_cvtepi32_ps(_mm256_and_si256(t, byte))));
}

// Eight resized pixels of one row, columns x to x + 7, one in each lane: the samples in
// ResizedPixel's order and the same sums, so the pixels are the same. A sample whose texels
// are all clear is not skipped here; it adds zeros, which leave a sum as it is.
__attribute__((target("avx2"))) void ResizedEight(const Bitmap& picture, const ResizeTap* rowTaps, int ny,
                                                  const ResizeColumns& columns, int nx, int width, int x,
                                                  std::uint32_t* out) {
  __m256 alpha = _mm256_setzero_ps();
  __m256 red = alpha;
  __m256 green = alpha;
  __m256 blue = alpha;
  const __m256 one = _mm256_set1_ps(1);
  for (int j = 0; j < ny; ++j) {
    const ResizeTap& v = rowTaps[j];
    const auto* near = reinterpret_cast<const int*>(Row(picture, v.first));
    const auto* far = reinterpret_cast<const int*>(Row(picture, v.second));
    const __m256 fv = _mm256_set1_ps(v.fraction);
    const __m256 restV = _mm256_set1_ps(1 - v.fraction);
    for (int i = 0; i < nx; ++i) {
      const auto at = static_cast<std::size_t>(i * width + x);
      const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.first[at]));
      const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.second[at]));
      const __m256 fu = _mm256_loadu_ps(&columns.fraction[at]);
      const __m256 restU = _mm256_sub_ps(one, fu);
      AddTexels(_mm256_i32gather_epi32(near, first, 4), _mm256_mul_ps(restU, restV), alpha, red, green, blue);
      AddTexels(_mm256_i32gather_epi32(near, second, 4), _mm256_mul_ps(fu, restV), alpha, red, green, blue);
      AddTexels(_mm256_i32gather_epi32(far, first, 4), _mm256_mul_ps(restU, fv), alpha, red, green, blue);
      AddTexels(_mm256_i32gather_epi32(far, second, 4), _mm256_mul_ps(fu, fv), alpha, red, green, blue);
    }
  }
  alignas(32) float sums[4][8];
  _mm256_store_ps(sums[0], alpha);
  _mm256_store_ps(sums[1], red);
  _mm256_store_ps(sums[2], green);
  _mm256_store_ps(sums[3], blue);
  for (int p = 0; p < 8; ++p) {
    out[x + p] = ResizedFromSums({sums[0][p], sums[1][p], sums[2][p], sums[3][p]}, nx * ny);
  }
}
#endif

}  // namespace

Bitmap Painter::Resized(const Bitmap& picture, int width, int height) {
  Bitmap out = Bitmap::Unwritten(width, height, true);
  if (out.empty() || picture.empty()) {
    return out;
  }
  const float sx = static_cast<float>(picture.width()) / static_cast<float>(width);
  const float sy = static_cast<float>(picture.height()) / static_cast<float>(height);
  // Enough samples per output pixel that shrinking skips no texel.
  const int nx = std::clamp(static_cast<int>(std::ceil(sx)), 1, 4);
  const int ny = std::clamp(static_cast<int>(std::ceil(sy)), 1, 4);
  // Columns and rows repeat for every row and column, so their taps are worked out once.
  const std::vector<ResizeTap> columns = ResizeTaps(width, nx, sx, picture.width());
  const std::vector<ResizeTap> rows = ResizeTaps(height, ny, sy, picture.height());
  int wide = 0;  // columns done eight at a time in each row
#if defined(__x86_64__) && defined(__GNUC__)
  ResizeColumns bySample;
  if (width >= 8 && HasAvx2()) {
    wide = width / 8 * 8;
    bySample = ColumnsBySample(columns, width, nx);
  }
#endif
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = out.Row(y);
    const ResizeTap* rowTaps = &rows[static_cast<std::size_t>(y * ny)];
#if defined(__x86_64__) && defined(__GNUC__)
    for (int x = 0; x < wide; x += 8) {
      ResizedEight(picture, rowTaps, ny, bySample, nx, width, x, row);
    }
#endif
    for (int x = wide; x < width; ++x) {
      row[x] = ResizedPixel(picture, rowTaps, ny, &columns[static_cast<std::size_t>(x * nx)], nx);
    }
  }
  return out;
}

}  // namespace quarrow
