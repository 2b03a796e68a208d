#pragma once
// A frame in memory drawn by the game's own painter: headless frames, screenshots, tests.
#include <memory>
#include <string>

#include "platform/paint/Bitmap.h"
#include "platform/paint/PaintBackend.h"
#include "platform/paint/Repainter.h"

namespace quarrow {
class World;
}

namespace quarrow {

class Offscreen {
 public:
  // Sprites load from <assetsDir>/Sprites/. On failure (out of memory) returns null and
  // fills error.
  [[nodiscard]] static std::unique_ptr<Offscreen> Create(int width, int height, const std::string& assetsDir,
                                                         std::string& error);
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  // Drawing straight into the backend makes the next Draw repaint everything.
  [[nodiscard]] PaintBackend& backend() {
    repainter_->Invalidate();
    return *backend_;
  }
  // Draws world's frame, repainting only what changed since the last Draw.
  void Draw(World& world) { repainter_->Draw(world); }
  [[nodiscard]] Repainter& repainter() { return *repainter_; }
  // The frame drawn so far (pending drawing flushed): 0x??RRGGBB pixels.
  [[nodiscard]] const Bitmap& Pixels();
  // 0xRRGGBB of the pixel at (x, y), counted from the top-left.
  [[nodiscard]] unsigned PixelAt(int x, int y);
  [[nodiscard]] bool SavePng(const std::string& path, std::string& error);

 private:
  Offscreen() = default;
  Bitmap pixels_;
  std::unique_ptr<PaintBackend> backend_;
  std::unique_ptr<Repainter> repainter_;
};

}  // namespace quarrow
