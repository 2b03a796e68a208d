#pragma once
// The geometry both back ends share: screen quads (origin bottom-left, y up, corners in the
// order bottom-left, top-left, top-right, bottom-right) and the output pixels they land on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/Math.h"
#include "platform/paint/Bitmap.h"

namespace quarrow::quads {

// Shorter quad sides are invisible; drawing them would divide by almost zero.
constexpr float kMinSide = 0.01F;
// Quads with a corner farther out (or not a number) are not drawn: rasterisers overflow on
// them, and no screen is large enough to show one whole.
constexpr float kMaxCoordinate = 32768;

inline bool OutOfRasterRange(const Vector2 corners[4]) {
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(corners[i].x) <= kMaxCoordinate && std::fabs(corners[i].y) <= kMaxCoordinate)) {
      return true;
    }
  }
  return false;
}

// Whether a quad with those corners, bottom and left sides w and h long and that alpha,
// draws nothing.
inline bool DrawsNothing(const Vector2 corners[4], float w, float h, float alpha) {
  return w < kMinSide || h < kMinSide || alpha <= 0 || OutOfRasterRange(corners);
}

inline std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(channel) * 255.0F));
}

inline Rgba ToRgba(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

inline float Length(Vector2 v) { return std::hypot(v.x, v.y); }

// The point at fractions (s, t) of the quad along its bottom and left edges.
inline Vector2 QuadPoint(const Vector2 c[4], float s, float t) {
  const Vector2 bottom = c[0] + (c[3] - c[0]) * s;
  const Vector2 top = c[1] + (c[2] - c[1]) * s;
  return bottom + (top - bottom) * t;
}

// A quad whose sides run along the pixel axes, as whole output pixels (y down).
struct PixelBox {
  int x0, y0, x1, y1;  // left, top, right, bottom edges
  bool mirrorX, mirrorY;
  [[nodiscard]] IntRect Rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

// Axis-aligned quads take the rectangle paths: exact texel mapping and far cheaper. flipY is
// the output's height.
inline std::optional<PixelBox> AxisAligned(const Vector2 c[4], float flipY) {
  constexpr float kTolerance = 0.01F;
  const bool upright = std::abs(c[0].x - c[1].x) < kTolerance && std::abs(c[3].x - c[2].x) < kTolerance &&
                       std::abs(c[0].y - c[3].y) < kTolerance && std::abs(c[1].y - c[2].y) < kTolerance;
  if (!upright) {
    return std::nullopt;
  }
  PixelBox box{};
  box.x0 = static_cast<int>(std::lround(std::min(c[0].x, c[3].x)));
  box.x1 = static_cast<int>(std::lround(std::max(c[0].x, c[3].x)));
  box.y0 = static_cast<int>(std::lround(flipY - std::max(c[0].y, c[1].y)));
  box.y1 = static_cast<int>(std::lround(flipY - std::min(c[0].y, c[1].y)));
  box.mirrorX = c[3].x < c[0].x;
  box.mirrorY = c[1].y < c[0].y;
  return box;
}

// The sub-quad [u0,u1]×[v0,v1] of the quad, given in pixels from its bottom-left corner
// along its bottom and left edges (w and h long).
inline void SubQuad(const Vector2 c[4], float w, float h, float u0, float v0, float u1, float v1, Vector2 out[4]) {
  out[0] = QuadPoint(c, u0 / w, v0 / h);
  out[1] = QuadPoint(c, u0 / w, v1 / h);
  out[2] = QuadPoint(c, u1 / w, v1 / h);
  out[3] = QuadPoint(c, u1 / w, v0 / h);
}

}  // namespace quarrow::quads
