/*
 * Renders frames into a 32-bit memory surface through SDL's software renderer and reads them back.
 * Create builds a chain of surface, renderer, backend and repainter, each using the one before,
 * and the destructor takes it down in reverse. Reads go through Pixels, which flushes pending
 * drawing first.
 */
#include "platform/sdl/SdlOffscreen.h"

#include <cstdint>

#include "platform/paint/PngFile.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {

std::unique_ptr<SdlOffscreen> SdlOffscreen::Create(int width, int height, const std::string& assetsDir,
                                                   std::string& error) {
  if (!sdl::Load(error)) {
    return nullptr;
  }
  // From here a failed step just returns: the destructor frees whatever was already made.
  std::unique_ptr<SdlOffscreen> off(new SdlOffscreen());
  off->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (off->surface_ != nullptr) {
    off->renderer_ = SDL_CreateSoftwareRenderer(off->surface_);
  }
  if (off->renderer_ == nullptr) {
    error = std::string("cannot create an offscreen renderer: ") + SDL_GetError();
    return nullptr;
  }
  off->backend_ = std::make_unique<SdlRenderBackend>(off->renderer_, assetsDir, off->surface_);
  off->repainter_ = std::make_unique<SdlRepainter>(*off->backend_);
  return off;
}

SdlOffscreen::~SdlOffscreen() {
  repainter_.reset();
  backend_.reset();  // its textures belong to the renderer
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (surface_ != nullptr) {
    SDL_FreeSurface(surface_);
  }
}

SDL_Surface* SdlOffscreen::Pixels() {
  backend_->Flush();
  return surface_;
}

unsigned SdlOffscreen::PixelAt(int x, int y) {
  SDL_Surface* s = Pixels();
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
    return 0;
  }
  SDL_LockSurface(s);
  // pitch is in bytes, so a quarter of it is the row step in 32-bit pixels: with a pitch of 1280,
  // (5, 2) is element 645.
  const std::uint32_t p = static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  SDL_UnlockSurface(s);
  return p & 0xFFFFFFU;
}

bool SdlOffscreen::SavePng(const std::string& path, std::string& error) {
  return quarrow::SavePng(*Pixels(), path, error);
}

}  // namespace quarrow
