#include "platform/sdl/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sdl/Sdl.h"

namespace quarrow {

namespace {

// What the libpng reading hands back. They hold no C++ objects: setjmp must not share a frame
// with destructors, so everything they allocate is freed by the caller.
struct PngJob {
  std::FILE* file = nullptr;
  SDL_Surface* picture = nullptr;  // the decoded picture
  png_bytep* rows = nullptr;       // row pointers into picture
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

void PutWord(std::vector<unsigned char>& out, std::uint32_t v) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data, std::size_t size) {
  PutWord(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  PutWord(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// One row of 0xAARRGGBB words (alpha unused without Alpha) as R, G, B(, A) bytes at to;
// returns the end. Writes one byte past the end without Alpha: the buffer has room.
template <bool Alpha>
unsigned char* PackRow(const std::uint32_t* from, std::size_t width, unsigned char* to) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t p = from[x];
    // 0xRRGGBBAA (or 0xRRGGBB00) stored most significant byte first.
    const std::uint32_t bytes = SDL_SwapBE32(Alpha ? (p << 8) | (p >> 24) : p << 8);
    std::memcpy(to, &bytes, 4);
    to += Alpha ? 4 : 3;
  }
  return to;
}

// One band of rows compressed as a piece of a raw deflate stream: ended by a sync flush
// (byte-aligned, not final) unless it is the last band, which finishes the stream. Bands
// start without the previous band's window, so they compress independently, each on its
// own thread.
struct Band {
  const SDL_Surface* surface = nullptr;
  int y0 = 0, y1 = 0;
  bool last = false;
  // Room for the worst case, left uninitialised: the compressed piece is usually a small
  // part of it, and only the pages deflate writes are ever touched.
  std::unique_ptr<unsigned char[]> out;
  std::size_t outUsed = 0;
  uLong adler = 1;  // of the band's uncompressed bytes
  uLong size = 0;   // uncompressed bytes
  bool ok = false;
};

void CompressBand(Band& band) {
  const SDL_Surface& surface = *band.surface;
  const bool alpha = surface.format->format == SDL_PIXELFORMAT_ARGB8888;
  const auto width = static_cast<std::size_t>(surface.w);
  const std::size_t rowBytes = 1 + width * (alpha ? 4 : 3);  // the filter byte (none), then samples
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return;
  }
  const int blockRows = static_cast<int>(std::max<std::size_t>(1, (64U << 10) / rowBytes));
  std::vector<unsigned char> rows(rowBytes * static_cast<std::size_t>(blockRows) + 1);
  band.size = static_cast<uLong>(rowBytes) * static_cast<uLong>(band.y1 - band.y0);
  const std::size_t room = deflateBound(&z, band.size) + 16;  // and the sync flush's empty block
  band.out = std::make_unique_for_overwrite<unsigned char[]>(room);
  z.next_out = band.out.get();
  z.avail_out = static_cast<uInt>(room);
  bool ok = true;
  // At least one step, so that even a band without rows ends its piece of the stream.
  for (int y0 = band.y0; ok; y0 += blockRows) {
    const int count = std::max(0, std::min(blockRows, band.y1 - y0));
    unsigned char* to = rows.data();
    for (int y = y0; y < y0 + count; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(surface.pixels) +
                                                                static_cast<std::ptrdiff_t>(y) * surface.pitch);
      *to++ = 0;
      to = alpha ? PackRow<true>(from, width, to) : PackRow<false>(from, width, to);
    }
    const auto bytes = static_cast<uInt>(to - rows.data());
    band.adler = adler32(band.adler, rows.data(), bytes);
    z.next_in = rows.data();
    z.avail_in = bytes;
    const bool end = y0 + count >= band.y1;
    const int result = deflate(&z, !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = end && band.last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    if (end) {
      break;
    }
  }
  band.outUsed = z.total_out;
  deflateEnd(&z);
  band.ok = ok;
}

// The whole PNG file of surface in memory. The fastest deflate level and no filter: several
// times quicker to write than the default, and for pictures of flat colour about as small
// (runs of a colour repeat three bytes back, which deflate finds unfiltered). Large pictures
// are compressed in bands in parallel; the bands depend only on the picture's size, so the
// file does too.
bool EncodePng(const SDL_Surface& surface, std::vector<unsigned char>& file) {
  const bool alpha = surface.format->format == SDL_PIXELFORMAT_ARGB8888;
  const std::size_t rowBytes = 1 + static_cast<std::size_t>(surface.w) * (alpha ? 4 : 3);
  constexpr std::size_t kMinBandBytes = 256U << 10;
  constexpr std::size_t kMaxBands = 4;
  const std::size_t bandCount = std::clamp<std::size_t>(rowBytes * static_cast<std::size_t>(surface.h) / kMinBandBytes,
                                                        1, std::min<std::size_t>(kMaxBands, std::max(1, surface.h)));
  std::vector<Band> bands(bandCount);
  for (std::size_t i = 0; i < bandCount; ++i) {
    bands[i].surface = &surface;
    bands[i].y0 = static_cast<int>(static_cast<std::size_t>(surface.h) * i / bandCount);
    bands[i].y1 = static_cast<int>(static_cast<std::size_t>(surface.h) * (i + 1) / bandCount);
    bands[i].last = i + 1 == bandCount;
  }
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < bandCount; ++i) {
    try {
      workers.emplace_back(CompressBand, std::ref(bands[i]));
    } catch (const std::system_error&) {
      CompressBand(bands[i]);  // no thread to be had: this one does it
    }
  }
  CompressBand(bands[0]);
  for (std::thread& worker : workers) {
    worker.join();
  }

  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.assign(kSignature, kSignature + 8);
  std::vector<unsigned char> header;
  PutWord(header, static_cast<std::uint32_t>(surface.w));
  PutWord(header, static_cast<std::uint32_t>(surface.h));
  const unsigned char rest[5] = {8, static_cast<unsigned char>(alpha ? 6 : 2), 0, 0, 0};  // depth, type, methods
  header.insert(header.end(), rest, rest + 5);
  PutChunk(file, "IHDR", header.data(), header.size());
  // The zlib stream: header (deflate, 32 KiB window, fastest), the bands, the Adler-32 of all.
  std::vector<unsigned char> stream{0x78, 0x01};
  uLong adler = 1;
  for (const Band& band : bands) {
    if (!band.ok) {
      return false;
    }
    stream.insert(stream.end(), band.out.get(), band.out.get() + band.outUsed);
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.size));
  }
  PutWord(stream, static_cast<std::uint32_t>(adler));
  PutChunk(file, "IDAT", stream.data(), stream.size());
  PutChunk(file, "IEND", nullptr, 0);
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
  std::vector<unsigned char> png;
  if (!EncodePng(surface, png)) {
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // One write of the whole file; a screenshot needs no flush to the disk.
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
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
