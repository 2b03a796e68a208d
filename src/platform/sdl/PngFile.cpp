#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quarrow {

namespace {

// What the libpng parts hand back. They hold no C++ objects: setjmp must not share a frame
// with destructors, so everything they allocate is freed by the caller.
struct PngJob {
  std::FILE* file = nullptr;
  const SDL_Surface* source = nullptr;  // writing
  SDL_Surface* picture = nullptr;       // reading: the decoded picture
  png_bytep* rows = nullptr;            // reading: row pointers into picture
  char message[160] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

bool ReadPng(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, job.file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (transparentColour) {
    png_set_tRNS_to_alpha(png);
  }
  png_set_strip_16(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_gray_to_rgb(png);
  }
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_bgr(png);  // memory B, G, R, A: an ARGB8888 word
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4 || width > 32768 || height > 32768) {
    std::snprintf(job.message, sizeof job.message, "unsupported picture layout");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  job.picture = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                               SDL_PIXELFORMAT_ARGB8888);
  job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (job.picture == nullptr || job.rows == nullptr) {
    std::snprintf(job.message, sizeof job.message, "out of memory");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    job.rows[y] = static_cast<png_bytep>(job.picture->pixels) + static_cast<std::ptrdiff_t>(y) * job.picture->pitch;
  }
  png_read_image(png, job.rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool WritePng(PngJob& job) {
  const SDL_Surface& surface = *job.source;
  const bool alpha = surface.format->format == SDL_PIXELFORMAT_ARGB8888;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, job.file);
  // The fastest deflate level and no filter: several times quicker to write than the
  // default, and for pictures of flat colour about as small (runs of a colour repeat
  // three bytes back, which deflate finds unfiltered).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.w), static_cast<png_uint_32>(surface.h), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Pixels are 0xAARRGGBB or 0x00RRGGBB words, in memory B, G, R, then alpha or unused.
  png_set_bgr(png);
  if (!alpha) {
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  }
  for (int y = 0; y < surface.h; ++y) {
    png_write_row(png, static_cast<png_const_bytep>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

SDL_Surface* LoadPng(const std::string& path, std::string& error) {
  PngJob job;
  job.file = std::fopen(path.c_str(), "rb");
  if (job.file == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  const bool read = ReadPng(job);
  std::fclose(job.file);
  std::free(static_cast<void*>(job.rows));
  if (!read) {
    SDL_FreeSurface(job.picture);
    error = job.message[0] != '\0' ? job.message : "not a readable PNG";
    return nullptr;
  }
  return job.picture;
}

bool SavePng(const SDL_Surface& surface, const std::string& path, std::string& error) {
  const Uint32 format = surface.format->format;
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
    error = "cannot write " + path + ": unsupported pixel format";
    return false;
  }
  PngJob job;
  job.source = &surface;
  job.file = std::fopen(path.c_str(), "wb");
  if (job.file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = WritePng(job);
  if (std::fclose(job.file) != 0) {
    written = false;
  }
  if (!written) {
    error = "cannot write " + path;
    std::remove(path.c_str());
  }
  return written;
}

}  // namespace quarrow
