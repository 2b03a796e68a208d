#pragma once
// Small value types shared by the engine and the game.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quarrow {

struct Vector2 {
  float x = 0;
  float y = 0;
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  friend constexpr bool operator==(Vector2 a, Vector2 b) = default;
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) = default;
  [[nodiscard]] constexpr Vector2 xy() const { return {x, y}; }
};

// A grid coordinate: x = column (0 at the left), y = row (0 at the bottom).
struct Vector2Int {
  int x = 0;
  int y = 0;
  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

// RGBA, each channel 0 … 1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend constexpr bool operator==(Color a, Color b) = default;
  [[nodiscard]] constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // From 0xRRGGBB and an alpha.
  static constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0F) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0F, static_cast<float>((rgb >> 8) & 0xFF) / 255.0F,
            static_cast<float>(rgb & 0xFF) / 255.0F, alpha};
  }
};

// An axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  [[nodiscard]] constexpr Vector2 min() const { return {x, y}; }
  [[nodiscard]] constexpr Vector2 max() const { return {x + width, y + height}; }
  [[nodiscard]] constexpr Vector2 size() const { return {width, height}; }
  [[nodiscard]] constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  [[nodiscard]] constexpr bool Contains(Vector2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  friend constexpr bool operator==(Rect a, Rect b) = default;
};

namespace Mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0F, 1.0F); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Nearest integer, a half going to the even neighbour (the rounding the game uses everywhere).
// Values that do not fit (infinities, NaN) give the lowest 32-bit integer, as the
// platform's own conversion does.
inline int RoundToInt(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(r);
}
inline int RoundToInt(float v) { return RoundToInt(static_cast<double>(v)); }
// a + b, held at the type's bounds instead of wrapping: stored counts (scores, coins) may
// come from records written anywhere.
template <class T>
[[nodiscard]] constexpr T SaturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "SaturatingAdd: signed integers only");
  T sum{};
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  }
  return sum;
}
}  // namespace Mathf

}  // namespace quarrow
