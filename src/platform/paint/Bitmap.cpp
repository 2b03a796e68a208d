/*
 * Manages 32-bit pixel pictures whose memory is either owned or borrowed. Owned pictures are made
 * through Allocated and Owning, and Borrow checks the geometry for both kinds. Bad sizes or a
 * failed allocation give an empty Bitmap. The Free deleter travels with an owned block and
 * releases it the way it was obtained, by munmap or by free.
 */
#include "platform/paint/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer every picture comes from malloc, so that a read or write past its
// end is caught.
#if defined(__SANITIZE_ADDRESS__)
#define QUARROW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARROW_ASAN 1
#endif
#endif
#if defined(__linux__) && !defined(QUARROW_ASAN)
#define QUARROW_HUGE_PICTURES 1
#endif

namespace quarrow {

// Edges are computed in long long because x + w can pass the int range. Right and bottom edges are
// exclusive: x 0 with w 10 and x 10 with w 5 only touch, which gives false and an empty out. out
// is written last, so it may be one of the two inputs.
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

void Bitmap::Free::operator()(std::uint32_t* pixels) const {
#if defined(QUARROW_HUGE_PICTURES)
  // A nonzero mapped is the length of a mapping, which must go back through munmap; std::free may
  // only take blocks from the C allocator.
  if (mapped != 0) {
    munmap(pixels, mapped);
    return;
  }
#endif
  std::free(pixels);
}

namespace {

#if defined(QUARROW_HUGE_PICTURES)
// An offscreen frame takes whole huge pages where the kernel gives them: one fault and one
// page-table entry for 2 MiB instead of 512 faults, which on a virtual machine cost more
// than the memory's zeroing. Pages come zeroed.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::uint32_t* MapHuge(std::size_t bytes, std::size_t& mapped) {
  // Rounds up to whole huge pages: 3 MiB becomes 4 MiB.
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // Mapped with a huge page of slack, then trimmed to the aligned part.
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    return nullptr;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // The slack ensures that an aligned start exists. For a length of 4 MiB, 6 MiB are mapped; if
  // they begin 0.5 MiB past a boundary, 1.5 MiB are cut from the front and 0.5 MiB from the end.
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) {
    munmap(raw, aligned - start);
  }
  if (const std::uintptr_t tail = start + length + kHugePage - (aligned + length); tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  }
  (void)madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  // The deleter needs the rounded length, not the bytes asked for. The result of madvise is
  // ignored because the mapping also works with ordinary pages.
  mapped = length;
  return reinterpret_cast<std::uint32_t*>(aligned);
}
#endif

// Pixel counts stay within what an int offset and a 32-bit size in bytes can address.
bool Allocatable(int width, int height) {
  // This is 536,870,911 pixels, or 2,147,483,644 bytes. The product is formed in long long, so
  // 30000 by 20000 is refused rather than overflowing.
  constexpr long long kMaxPixels = std::numeric_limits<int>::max() / 4;
  return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

}  // namespace

// pixels_ is a plain pointer beside the owner, so it has to be reset by hand, or the source would
// still point at memory it no longer owns.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : owned_(std::move(other.owned_)), pixels_(std::exchange(other.pixels_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)), alpha_(std::exchange(other.alpha_, false)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    // Frees the block held so far, if there is one.
    owned_ = std::move(other.owned_);
    pixels_ = std::exchange(other.pixels_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    alpha_ = std::exchange(other.alpha_, false);
  }
  return *this;
}

Bitmap Bitmap::Owning(std::uint32_t* pixels, int width, int height, bool alpha, Free free) {
  // A null from a failed allocation makes Borrow return an empty picture, and the deleter is not
  // called for null. Rows are packed, with stride equal to width.
  Bitmap image = Borrow(pixels, width, height, width, alpha);
  image.owned_ = std::unique_ptr<std::uint32_t, Free>(pixels, free);
  return image;
}

Bitmap Bitmap::Allocated(int width, int height, bool alpha, bool zeroed, bool huge) {
  if (!Allocatable(width, height)) {
    return {};
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(std::uint32_t);
#if defined(QUARROW_HUGE_PICTURES)
  if (huge) {
    std::size_t mapped = 0;
    if (std::uint32_t* pixels = MapHuge(bytes, mapped)) {
      return Owning(pixels, width, height, alpha, Free(mapped));
    }
  }
#else
  (void)huge;
#endif
  // Also reached when MapHuge fails. A huge request is zeroed here too, as mapped pages would have
  // been.
  void* pixels = zeroed || huge ? std::calloc(bytes, 1) : std::malloc(bytes);
  return Owning(static_cast<std::uint32_t*>(pixels), width, height, alpha);
}

Bitmap Bitmap::Unwritten(int width, int height, bool alpha) { return Allocated(width, height, alpha, false, false); }

Bitmap Bitmap::Frame(int width, int height) { return Allocated(width, height, false, true, true); }

Bitmap Bitmap::Filled(int width, int height, bool alpha, std::uint32_t value) {
  if (value == 0) {
    // Large blocks come straight from the kernel, zeroed, and untouched until used.
    return Allocated(width, height, alpha, true, false);
  }
  Bitmap image = Unwritten(width, height, alpha);
  if (!image.empty()) {
    // One run covers the whole picture because an allocated one has no gap between its rows.
    std::fill_n(image.pixels_, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
  }
  return image;
}

// stride counts pixels, not bytes, and may exceed width. The result does not own the memory, so
// the caller must keep it alive for as long as the Bitmap is used.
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
    // Copied row by row, since the source may have a wider stride: 100 pixels in a stride of 128
    // copy 400 bytes per row, and the copy comes out packed.
    for (int y = 0; y < height_; ++y) {
      std::memcpy(copy.Row(y), Row(y), static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    }
  }
  return copy;
}

}  // namespace quarrow
