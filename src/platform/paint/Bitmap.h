#pragma once
// Pictures and frames in memory, 32 bits a pixel: 0xAARRGGBB for pictures with alpha
// (sprites, rasterised texts), 0x??RRGGBB for frames (the top byte is not read). The game's
// own painter draws into and from these; nothing here needs SDL.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quarrow {

// A rectangle of pixels: left, top, width and height (y down).
struct IntRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  [[nodiscard]] bool Empty() const { return w <= 0 || h <= 0; }
  // The pixels in both; false (and out empty) when there are none.
  [[nodiscard]] bool Intersect(const IntRect& other, IntRect& out) const;
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// A point in output pixels (y down).
struct PointF {
  float x = 0;
  float y = 0;
};

// A colour in bytes, alpha not premultiplied.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  // width × height pixels of its own, not written (the caller writes every one, and pages
  // are not touched until then); empty when a side is not positive or memory runs out.
  [[nodiscard]] static Bitmap Unwritten(int width, int height, bool alpha);
  // The same with every pixel set to value (0 costs nothing until a page is read or written).
  [[nodiscard]] static Bitmap Filled(int width, int height, bool alpha, std::uint32_t value);
  // A frame (no alpha) of width × height pixels set to 0, for an offscreen frame painted all
  // over at once: in whole huge pages where the kernel gives them, so that its first paint
  // takes a page fault for each 2 MiB rather than each 4 KiB. Not for pictures made while a
  // window runs: on a virtual machine a huge page the host has not backed yet can take
  // milliseconds to touch first.
  [[nodiscard]] static Bitmap Frame(int width, int height);
  // Pixels kept elsewhere (a window's surface), rows stride pixels apart; they must
  // outlive the image and every copy of the view.
  [[nodiscard]] static Bitmap Borrow(std::uint32_t* pixels, int width, int height, int stride, bool alpha);

  // A picture moved from is empty.
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() = default;

  // A copy with pixels of its own; empty when memory runs out.
  [[nodiscard]] Bitmap Copy() const;

  [[nodiscard]] bool empty() const { return pixels_ == nullptr; }
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // Pixels from one row to the next.
  [[nodiscard]] int stride() const { return stride_; }
  // Whether the top byte is alpha (a picture) or unused (a frame).
  [[nodiscard]] bool alpha() const { return alpha_; }
  [[nodiscard]] std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  [[nodiscard]] const std::uint32_t* Row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  [[nodiscard]] std::uint32_t At(int x, int y) const { return Row(y)[x]; }
  [[nodiscard]] IntRect Bounds() const { return {0, 0, width_, height_}; }

 private:
  struct Free {
    Free() noexcept : mapped(0) {}
    explicit Free(std::size_t bytes) noexcept : mapped(bytes) {}
    std::size_t mapped;  // bytes mapped for the pixels; 0 when they came from malloc
    void operator()(std::uint32_t* pixels) const;
  };
  // An image of the pixels, freed by free: from malloc unless it says otherwise (empty when
  // null).
  static Bitmap Owning(std::uint32_t* pixels, int width, int height, bool alpha, Free free = Free());
  // Pixels of its own, zeroed or not; in huge pages mapped apart (see Free) when asked.
  static Bitmap Allocated(int width, int height, bool alpha, bool zeroed, bool huge);
  std::unique_ptr<std::uint32_t, Free> owned_;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  bool alpha_ = false;
};

}  // namespace quarrow
