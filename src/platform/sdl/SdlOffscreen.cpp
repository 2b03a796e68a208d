#include "platform/sdl/SdlOffscreen.h"

#include <SDL.h>
#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quarrow {

std::unique_ptr<SdlOffscreen> SdlOffscreen::Create(int width, int height, const std::string& assetsDir,
                                                   std::string& error) {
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
  const std::uint32_t p = static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  SDL_UnlockSurface(s);
  return p & 0xFFFFFFU;
}

bool SdlOffscreen::SavePng(const std::string& path, std::string& error) {
  return SaveRgb888Png(*Pixels(), path, error);
}

namespace {

// The libpng part alone: setjmp must not share a frame with C++ objects.
bool WritePng(std::FILE* file, const SDL_Surface& surface) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // The fastest deflate level and no filter: several times quicker to write than the
  // default, and for pictures of flat colour about as small (runs of a colour repeat
  // three bytes back, which deflate finds unfiltered).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.w), static_cast<png_uint_32>(surface.h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Pixels are 0x00RRGGBB words, in memory B, G, R, unused.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < surface.h; ++y) {
    png_write_row(png, static_cast<png_const_bytep>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SaveRgb888Png(const SDL_Surface& surface, const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = WritePng(file, surface);
  if (std::fclose(file) != 0) {
    written = false;
  }
  if (!written) {
    error = "cannot write " + path;
    std::remove(path.c_str());
  }
  return written;
}

}  // namespace quarrow
