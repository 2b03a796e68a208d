#include "platform/paint/PngFile.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace quarrow {

namespace {

// What the libpng reading hands back. They hold no C++ objects: setjmp must not share a frame
// with destructors, so everything they allocate is freed by the caller.
struct PngJob {
  std::FILE* file = nullptr;
  Bitmap* picture = nullptr;  // the decoded picture, the caller's
  png_bytep* rows = nullptr;  // row pointers into picture
  char message[160] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Makes job's picture and its row pointers; false when memory runs out. A frame of its own,
// apart from ReadPng's setjmp.
[[gnu::noinline]] bool AllocatePicture(PngJob& job, png_uint_32 width, png_uint_32 height) {
  *job.picture = Bitmap::Unwritten(static_cast<int>(width), static_cast<int>(height), true);
  job.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (job.picture->empty() || job.rows == nullptr) {
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    job.rows[y] = reinterpret_cast<png_bytep>(job.picture->Row(static_cast<int>(y)));
  }
  return true;
}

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
#if defined(PNG_IGNORE_ADLER32)
  // Every chunk's CRC is checked, the compressed pixels' too; zlib's Adler-32 of the
  // inflated rows on top of it took a third of a sprite's decoding.
  (void)png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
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
  if (!AllocatePicture(job, width, height)) {
    std::snprintf(job.message, sizeof job.message, "out of memory");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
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

std::uint32_t ToBigEndian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    return __builtin_bswap32(v);
  }
  return v;
}

// One row of 0xAARRGGBB words (alpha unused without Alpha) as R, G, B(, A) bytes at to;
// returns the end. Writes up to four bytes past the end: the buffer has room.
template <bool Alpha>
unsigned char* PackRow(const std::uint32_t* from, std::size_t width, unsigned char* to) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t p = from[x];
    // 0xRRGGBBAA (or 0xRRGGBB00) stored most significant byte first.
    const std::uint32_t bytes = ToBigEndian(Alpha ? (p << 8) | (p >> 24) : p << 8);
    std::memcpy(to, &bytes, 4);
    to += Alpha ? 4 : 3;
  }
  return to;
}

#if defined(__x86_64__) && defined(__GNUC__)
// PackRow<false> four pixels a step: in memory each word is B, G, R, unused.
__attribute__((target("ssse3"))) unsigned char* PackRgbRowWide(const std::uint32_t* from, std::size_t width,
                                                               unsigned char* to) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(words, order));
    to += 12;
  }
  return PackRow<false>(from + x, width - x, to);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3") != 0;
  return has;
}
#endif

unsigned char* PackRgbRow(const std::uint32_t* from, std::size_t width, unsigned char* to) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasSsse3()) {
    return PackRgbRowWide(from, width, to);
  }
#endif
  return PackRow<false>(from, width, to);
}

// Adler-32 of size bytes at data, continuing from adler, as zlib's adler32 computes it; 32
// bytes a step where the processor has SSSE3 (zlib's own takes a byte at a time, as long as
// coding a frame takes).
constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes whose sums fit in 32 bits before they are reduced, in whole steps of 32.
constexpr std::size_t kAdlerRun = 5552 / 32 * 32;

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("ssse3"))) uLong Adler32Wide(uLong adler, const unsigned char* data, std::size_t size) {
  std::uint32_t s1 = adler & 0xFFFFU;
  std::uint32_t s2 = (adler >> 16) & 0xFFFFU;
  // Each byte of a 32-byte step adds to s2 its value times the number of bytes from it to the
  // step's end; the sum s1 at the start of each step adds 32 times itself.
  const __m128i weightsHigh = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
  const __m128i weightsLow = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i zero = _mm_setzero_si128();
  auto total = [](__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  };
  while (size >= 32) {
    const std::size_t run = std::min(size, kAdlerRun) / 32 * 32;
    __m128i earlier = _mm_setzero_si128();  // over the steps, the bytes summed before each
    __m128i sum1 = _mm_setzero_si128();
    __m128i sum2 = _mm_setzero_si128();
    for (std::size_t i = 0; i < run; i += 32) {
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
      earlier = _mm_add_epi32(earlier, sum1);
      sum1 = _mm_add_epi32(sum1, _mm_add_epi32(_mm_sad_epu8(high, zero), _mm_sad_epu8(low, zero)));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(high, weightsHigh), ones));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(low, weightsLow), ones));
    }
    const auto steps = static_cast<std::uint32_t>(run / 32);
    s2 += 32 * (steps * s1 + total(earlier)) + total(sum2);
    s1 += total(sum1);
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
    data += run;
    size -= run;
  }
  return adler32((s2 << 16) | s1, data, static_cast<uInt>(size));
}
#endif

uLong Adler32(uLong adler, const unsigned char* data, std::size_t size) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasSsse3()) {
    return Adler32Wide(adler, data, size);
  }
#endif
  return adler32(adler, data, static_cast<uInt>(size));
}

// Deflate with the fixed codes, made for drawn frames: a flat colour repeats the pixel
// before it (bytes per pixel back) and most rows repeat the row above (a row back), so those
// are the only two matches tried at each byte, the longer taken. Several times quicker than
// zlib's fastest level; on such pictures the file comes out about a fifth larger.
class FrameDeflate {
 public:
  // Writes to out, which has room for 9/8 of the bytes coded and 32 more. Distances are
  // bytes per pixel and a row (when that is within deflate's window). The last piece ends
  // the stream.
  FrameDeflate(unsigned char* out, std::size_t pixelBytes, std::size_t rowBytes, bool last)
      : out_(out), start_(out), pixelBytes_(pixelBytes), rowBytes_(rowBytes), pixelDistance_(Distance(pixelBytes)),
        rowDistance_(Distance(rowBytes)), last_(last) {
    Put(last ? 3 : 2, 3);  // final or not, fixed codes
  }

  // Codes data[from, to); matches reach back as far as data[0], which the stream has
  // already carried (coded before, or by the band before).
  void Code(const unsigned char* data, std::size_t from, std::size_t to) {
    const Codes& codes = Tables();
    std::size_t p = from;
    while (p < to) {
      const std::size_t most = std::min<std::size_t>(kMaxMatch, to - p);
      std::size_t length = 0;
      const Codeword* distance = nullptr;
      if (p >= rowBytes_ && rowBytes_ <= kWindow) {
        length = Common(data + p, data + p - rowBytes_, most);
        distance = &rowDistance_;
      }
      if (length < most && p >= pixelBytes_) {
        const std::size_t run = Common(data + p, data + p - pixelBytes_, most);
        if (run > length) {
          length = run;
          distance = &pixelDistance_;
        }
      }
      if (length >= kMinMatch) {
        const Codeword& len = codes.lengths[length];
        Put(len.bits | (distance->bits << len.count), len.count + distance->count);
        p += length;
      } else {
        const Codeword& literal = codes.literals[data[p]];
        Put(literal.bits, literal.count);
        ++p;
      }
    }
  }

  // Ends the block, and the stream when last; otherwise follows it with an empty stored block
  // (a sync flush), so that the next piece starts on a byte. Returns the bytes written.
  std::size_t Finish() {
    Put(0, 7);  // end of block (code 256)
    if (!last_) {
      Put(0, 3);  // a stored block, not final
    }
    count_ = (count_ + 7) / 8 * 8;  // padded with zeros to a byte
    Drain();
    if (!last_) {
      const unsigned char empty[4] = {0x00, 0x00, 0xFF, 0xFF};
      std::memcpy(out_, empty, 4);
      out_ += 4;
    }
    return static_cast<std::size_t>(out_ - start_);
  }

 private:
  static constexpr std::size_t kMinMatch = 3;
  static constexpr std::size_t kMaxMatch = 258;
  static constexpr std::size_t kWindow = 32768;
  struct Codeword {
    std::uint32_t bits = 0;  // in the order they are written, least significant first
    int count = 0;
  };
  struct Codes {
    std::array<Codeword, 256> literals;
    std::array<Codeword, kMaxMatch + 1> lengths;  // with their extra bits
  };

  static std::uint32_t Reversed(std::uint32_t code, int count) {
    std::uint32_t r = 0;
    for (int i = 0; i < count; ++i) {
      r = (r << 1) | ((code >> i) & 1U);
    }
    return r;
  }
  // The fixed codes (RFC 1951, 3.2.6).
  static const Codes& Tables() {
    static const Codes codes = [] {
      Codes c;
      for (std::uint32_t v = 0; v < 256; ++v) {
        c.literals[v] = v < 144 ? Codeword{Reversed(0x30 + v, 8), 8} : Codeword{Reversed(0x190 + v - 144, 9), 9};
      }
      static constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
      static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
      for (int i = 0; i < 29; ++i) {
        const auto symbol = static_cast<std::uint32_t>(257 + i);
        const Codeword code =
            symbol < 280 ? Codeword{Reversed(symbol - 256, 7), 7} : Codeword{Reversed(0xC0 + symbol - 280, 8), 8};
        const int end = i + 1 < 29 ? kBase[i + 1] : 259;
        for (int length = kBase[i]; length < end && length <= 258; ++length) {
          c.lengths[static_cast<std::size_t>(length)] = {
              code.bits | (static_cast<std::uint32_t>(length - kBase[i]) << code.count), code.count + kExtra[i]};
        }
      }
      return c;
    }();
    return codes;
  }
  // The distance's code and extra bits; distances beyond the window are never used.
  static Codeword Distance(std::size_t distance) {
    std::uint32_t base = 1;
    for (std::uint32_t symbol = 0; symbol < 30; ++symbol) {
      const int extra = symbol < 4 ? 0 : static_cast<int>(symbol / 2 - 1);
      const std::uint32_t next = base + (1U << extra);
      if (distance < next) {
        return {Reversed(symbol, 5) | (static_cast<std::uint32_t>(distance - base) << 5), 5 + extra};
      }
      base = next;
    }
    return {};
  }
  // How many bytes from a and b agree, up to most.
  static std::size_t Common(const unsigned char* a, const unsigned char* b, std::size_t most) {
    std::size_t n = 0;
#if defined(__SSE2__)
    for (; n + 16 <= most; n += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
      const auto differ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFU;
      if (differ != 0) {
        return n + static_cast<std::size_t>(std::countr_zero(differ));
      }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      for (; n + 8 <= most; n += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
          return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        }
      }
    }
    while (n < most && a[n] == b[n]) {
      ++n;
    }
    return n;
  }
  void Put(std::uint32_t bits, int count) {
    bits_ |= static_cast<std::uint64_t>(bits) << count_;
    count_ += count;
    if (count_ >= 32) {
      Drain();
    }
  }
  // Writes out the whole bytes held.
  void Drain() {
    while (count_ >= 8) {
      *out_++ = static_cast<unsigned char>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  unsigned char* out_;
  unsigned char* start_;
  std::size_t pixelBytes_;
  std::size_t rowBytes_;
  Codeword pixelDistance_;
  Codeword rowDistance_;
  bool last_;
  std::uint64_t bits_ = 0;  // not yet written, from bit 0; clear above count_
  int count_ = 0;
};

// One band of rows compressed as a piece of a raw deflate stream: ended by a sync flush
// (byte-aligned, not final) unless it is the last band, which finishes the stream. Bands
// compress independently, each on its own thread; a band's matches may reach into the row
// before it, which the stream has carried by then.
struct Band {
  const Bitmap* surface = nullptr;
  int y0 = 0, y1 = 0;
  bool last = false;
  // Room for the worst case, left uninitialised: the compressed piece is usually a small
  // part of it, and only the pages written are ever touched.
  std::unique_ptr<unsigned char[]> out;
  std::size_t outUsed = 0;
  uLong adler = 1;  // of the band's uncompressed bytes
  uLong size = 0;   // uncompressed bytes
  bool ok = false;
};

// The band again with zlib's fastest level, independently of the rows before it: for
// pictures that FrameDeflate does not shrink (photographs, noise).
bool DeflateWithZlib(Band& band, std::size_t rowBytes, int blockRows,
                     const std::function<void(int, int, unsigned char*)>& pack) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  const std::size_t room = deflateBound(&z, band.size) + 16;  // and the sync flush's empty block
  band.out = std::make_unique_for_overwrite<unsigned char[]>(room);
  z.next_out = band.out.get();
  z.avail_out = static_cast<uInt>(room);
  bool ok = true;
  std::vector<unsigned char> block(rowBytes * static_cast<std::size_t>(blockRows) + 4);
  // At least one step, so that even a band without rows ends its piece of the stream.
  for (int y0 = band.y0; ok; y0 += blockRows) {
    const int count = std::max(0, std::min(blockRows, band.y1 - y0));
    pack(y0, count, block.data());
    z.next_in = block.data();
    z.avail_in = static_cast<uInt>(rowBytes * static_cast<std::size_t>(count));
    const bool end = y0 + count >= band.y1;
    const int result = deflate(&z, !end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = end && band.last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    if (end) {
      break;
    }
  }
  band.outUsed = z.total_out;
  deflateEnd(&z);
  return ok;
}

void CompressBand(Band& band) {
  const Bitmap& surface = *band.surface;
  const bool alpha = surface.alpha();
  const auto width = static_cast<std::size_t>(surface.width());
  const std::size_t pixelBytes = alpha ? 4 : 3;
  const std::size_t rowBytes = 1 + width * pixelBytes;  // the filter byte (none), then samples
  // Rows count..count + n - 1 packed at to.
  auto pack = [&](int first, int count, unsigned char* to) {
    for (int y = first; y < first + count; ++y) {
      const std::uint32_t* from = surface.Row(y);
      *to++ = 0;
      to = alpha ? PackRow<true>(from, width, to) : PackRgbRow(from, width, to);
    }
  };
  const int blockRows = static_cast<int>(std::max<std::size_t>(1, (64U << 10) / rowBytes));
  band.size = static_cast<uLong>(rowBytes) * static_cast<uLong>(band.y1 - band.y0);
  // The row before the block (the band's first row has the one before the band), then the
  // block's rows, and spare bytes for PackRow.
  std::vector<unsigned char> rows(rowBytes * static_cast<std::size_t>(blockRows + 1) + 4);
  band.out = std::make_unique_for_overwrite<unsigned char[]>(band.size + band.size / 8 + 32);
  FrameDeflate deflate(band.out.get(), pixelBytes, rowBytes, band.last);
  bool before = band.y0 > 0;
  if (before) {
    pack(band.y0 - 1, 1, rows.data());
  }
  for (int y0 = band.y0; y0 < band.y1; y0 += blockRows) {
    const int count = std::min(blockRows, band.y1 - y0);
    pack(y0, count, rows.data() + rowBytes);
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(count);
    band.adler = Adler32(band.adler, rows.data() + rowBytes, bytes);
    deflate.Code(before ? rows.data() : rows.data() + rowBytes, before ? rowBytes : 0, (before ? rowBytes : 0) + bytes);
    std::memcpy(rows.data(), rows.data() + bytes, rowBytes);  // the block's last row comes before the next
    before = true;
  }
  band.outUsed = deflate.Finish();
  band.ok = band.outUsed <= band.size / 2 || DeflateWithZlib(band, rowBytes, blockRows, pack);
}

// The whole PNG file of surface in memory, unfiltered and compressed by FrameDeflate (zlib's
// fastest level where that does not shrink it). Large pictures are compressed in bands in
// parallel; the bands depend only on the picture's size, so the file does too.
bool EncodePng(const Bitmap& surface, std::vector<unsigned char>& file) {
  const bool alpha = surface.alpha();
  const std::size_t rowBytes = 1 + static_cast<std::size_t>(surface.width()) * (alpha ? 4 : 3);
  constexpr std::size_t kMinBandBytes = 1U << 20;
  constexpr std::size_t kMaxBands = 4;
  const std::size_t bandCount =
      std::clamp<std::size_t>(rowBytes * static_cast<std::size_t>(surface.height()) / kMinBandBytes, 1,
                              std::min<std::size_t>(kMaxBands, std::max(1, surface.height())));
  std::vector<Band> bands(bandCount);
  for (std::size_t i = 0; i < bandCount; ++i) {
    bands[i].surface = &surface;
    bands[i].y0 = static_cast<int>(static_cast<std::size_t>(surface.height()) * i / bandCount);
    bands[i].y1 = static_cast<int>(static_cast<std::size_t>(surface.height()) * (i + 1) / bandCount);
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
  PutWord(header, static_cast<std::uint32_t>(surface.width()));
  PutWord(header, static_cast<std::uint32_t>(surface.height()));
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

Bitmap LoadPng(const std::string& path, std::string& error) {
  Bitmap picture;
  PngJob job;
  job.picture = &picture;
  job.file = std::fopen(path.c_str(), "rb");
  if (job.file == nullptr) {
    error = std::strerror(errno);
    return picture;
  }
  const bool read = ReadPng(job);
  std::fclose(job.file);
  std::free(static_cast<void*>(job.rows));
  if (!read) {
    error = job.message[0] != '\0' ? job.message : "not a readable PNG";
    return Bitmap();
  }
  return picture;
}

bool SavePng(const Bitmap& surface, const std::string& path, std::string& error) {
  if (surface.empty()) {
    error = "cannot write " + path + ": no picture";
    return false;
  }
  std::vector<unsigned char> png;
  if (!EncodePng(surface, png)) {
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  // Written over what is there and then cut to length, rather than emptied first: a file
  // emptied gives its blocks back to the file system, which then allocates them again, and
  // that costs more than writing the picture (screenshots are often taken again under the
  // same name). One write of the whole file; a screenshot needs no flush to the disk.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = true;
  for (std::size_t done = 0; written && done < png.size();) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      written = false;
    }
  }
  // Only a file is cut: a device or a pipe (--screenshot /dev/stdout) has no length.
  struct stat info {};
  if (written && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      ::ftruncate(fd, static_cast<off_t>(png.size())) != 0) {
    written = false;
  }
  if (::close(fd) != 0) {
    written = false;
  }
  if (!written) {
    error = "cannot write " + path;
    std::remove(path.c_str());
  }
  return written;
}

}  // namespace quarrow
