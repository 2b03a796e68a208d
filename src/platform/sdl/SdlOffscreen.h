#pragma once
// A software renderer drawing into a memory surface: headless frames, screenshots, tests.
#include <memory>
#include <string>

#include "platform/sdl/SdlRenderBackend.h"
#include "platform/sdl/SdlRepainter.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace quarrow {
class World;
}

namespace quarrow {

class SdlOffscreen {
 public:
  // Sprites load from <assetsDir>/Sprites/. On failure returns null and fills error.
  [[nodiscard]] static std::unique_ptr<SdlOffscreen> Create(int width, int height, const std::string& assetsDir,
                                                            std::string& error);
  ~SdlOffscreen();
  SdlOffscreen(const SdlOffscreen&) = delete;
  SdlOffscreen& operator=(const SdlOffscreen&) = delete;

  // Drawing straight into the backend makes the next Draw repaint everything.
  [[nodiscard]] SdlRenderBackend& backend() {
    repainter_->Invalidate();
    return *backend_;
  }
  // Draws world's frame, repainting only what changed since the last Draw.
  void Draw(World& world) { repainter_->Draw(world); }
  [[nodiscard]] SdlRepainter& repainter() { return *repainter_; }
  // The frame drawn so far (pending drawing flushed). Pixels are SDL_PIXELFORMAT_RGB888.
  [[nodiscard]] SDL_Surface* Pixels();
  // 0xRRGGBB of the pixel at (x, y), counted from the top-left.
  [[nodiscard]] unsigned PixelAt(int x, int y);
  [[nodiscard]] bool SavePng(const std::string& path, std::string& error);

 private:
  SdlOffscreen() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderBackend> backend_;
  std::unique_ptr<SdlRepainter> repainter_;
};

}  // namespace quarrow
