#include "platform/paint/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quarrow {

bool IntRect::Intersect(const IntRect& other, IntRect& out) const {
  const long long x0 = std::max(x, other.x);
  const long long y0 = std::max(y, other.y);
  const long long x1 = std::min(static_cast<long long>(x) + w, static_cast<long long>(other.x) + other.w);
  const long long y1 = std::min(static_cast<long long>(y) + h, static_cast<long long>(other.y) + other.h);
  if (Empty() || other.Empty() || x1 <= x0 || y1 <= y0) {
    out = {};
    return false;
  }
  out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  return true;
}

void Bitmap::Free::operator()(std::uint32_t* pixels) const { std::free(pixels); }

namespace {

// Pixel counts stay within what an int offset and a 32-bit size in bytes can address.
bool Allocatable(int width, int height) {
  constexpr long long kMaxPixels = std::numeric_limits<int>::max() / 4;
  return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

}  // namespace

Bitmap Bitmap::Owning(std::uint32_t* pixels, int width, int height, bool alpha) {
  Bitmap image = Borrow(pixels, width, height, width, alpha);
  image.owned_.reset(pixels);
  return image;
}

Bitmap Bitmap::Unwritten(int width, int height, bool alpha) {
  if (!Allocatable(width, height)) {
    return {};
  }
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return Owning(static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t))), width, height, alpha);
}

Bitmap Bitmap::Filled(int width, int height, bool alpha, std::uint32_t value) {
  if (value == 0 && Allocatable(width, height)) {
    // Large blocks come straight from the kernel, zeroed, and untouched until used.
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return Owning(static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t))), width, height, alpha);
  }
  Bitmap image = Unwritten(width, height, alpha);
  if (!image.empty()) {
    std::fill_n(image.pixels_, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
  }
  return image;
}

Bitmap Bitmap::Borrow(std::uint32_t* pixels, int width, int height, int stride, bool alpha) {
  Bitmap image;
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) {
    return image;
  }
  image.pixels_ = pixels;
  image.width_ = width;
  image.height_ = height;
  image.stride_ = stride;
  image.alpha_ = alpha;
  return image;
}

Bitmap Bitmap::Copy() const {
  Bitmap copy = Unwritten(width_, height_, alpha_);
  if (!copy.empty()) {
    for (int y = 0; y < height_; ++y) {
      std::memcpy(copy.Row(y), Row(y), static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    }
  }
  return copy;
}

}  // namespace quarrow
