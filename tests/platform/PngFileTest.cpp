#include "platform/paint/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"

namespace quarrow {
namespace {

std::uint32_t At(const Bitmap& s, int x, int y) { return s.At(x, y); }

const char* FormatName(bool alpha) { return alpha ? "with alpha" : "frame"; }

// A 2 × 2 PNG written by libpng in the given layout from 8-bit samples (16-bit ones repeat
// each byte), so that the loader sees every kind of file a sprite may be saved as.
struct Layout {
  const char* name;
  int colorType;
  int depth;
  bool interlaced;
  std::vector<png_byte> samples;        // per pixel, in the layout's channels (indices for a palette)
  std::vector<png_color> palette;       // palette layouts
  std::vector<png_byte> transparency;   // tRNS: alpha per palette entry
  std::vector<std::uint32_t> expected;  // ARGB words, row by row
};

// libpng's own error handling ends the test: nothing here should fail.
void WriteLayout(const std::string& path, const Layout& l) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 2, 2, l.depth, l.colorType, l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!l.palette.empty()) {
    png_set_PLTE(png, info, l.palette.data(), static_cast<int>(l.palette.size()));
  }
  if (!l.transparency.empty()) {
    png_set_tRNS(png, info, l.transparency.data(), static_cast<int>(l.transparency.size()), nullptr);
  }
  png_write_info(png, info);
  const std::size_t perRow = l.samples.size() / 2;
  const int bytesPerSample = l.depth == 16 ? 2 : 1;
  std::vector<png_byte> rows(perRow * 2 * static_cast<std::size_t>(bytesPerSample));
  for (std::size_t i = 0; i < l.samples.size(); ++i) {
    for (int b = 0; b < bytesPerSample; ++b) {
      rows[i * static_cast<std::size_t>(bytesPerSample) + static_cast<std::size_t>(b)] = l.samples[i];
    }
  }
  if (l.depth < 8) {  // two samples of one row packed into the high bits of one byte
    rows = {static_cast<png_byte>((l.samples[0] << 6) | (l.samples[1] << 4)),
            static_cast<png_byte>((l.samples[2] << 6) | (l.samples[3] << 4))};
  }
  const std::size_t rowBytes = rows.size() / 2;
  std::vector<png_bytep> pointers{rows.data(), rows.data() + rowBytes};
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(PngFileTest, EveryLayoutDecodesToArgb) {
  const std::vector<Layout> layouts = {
      {"grey",
       PNG_COLOR_TYPE_GRAY,
       8,
       false,
       {0, 80, 160, 255},
       {},
       {},
       {0xFF000000, 0xFF505050, 0xFFA0A0A0, 0xFFFFFFFF}},
      {"grey, 4 levels",
       PNG_COLOR_TYPE_GRAY,
       2,
       false,
       {0, 1, 2, 3},
       {},
       {},
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey and alpha",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       false,
       {10, 0, 20, 128, 30, 200, 40, 255},
       {},
       {},
       {0x000A0A0A, 0x80141414, 0xC81E1E1E, 0xFF282828}},
      {"palette with transparency",
       PNG_COLOR_TYPE_PALETTE,
       8,
       false,
       {0, 1, 2, 1},
       {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
       {0, 128},
       {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x8000FF00}},
      {"RGB",
       PNG_COLOR_TYPE_RGB,
       8,
       false,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {},
       {},
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}},
      {"RGB, 16-bit",
       PNG_COLOR_TYPE_RGB,
       16,
       false,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {},
       {},
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}},
      {"RGBA, interlaced",
       PNG_COLOR_TYPE_RGB_ALPHA,
       8,
       true,
       {1, 2, 3, 0, 4, 5, 6, 64, 7, 8, 9, 128, 10, 11, 12, 255},
       {},
       {},
       {0x00010203, 0x40040506, 0x80070809, 0xFF0A0B0C}},
  };
  test::TempDir dir("quarrow-png");
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = (dir.path() / "p.png").string();
    WriteLayout(path, l);
    std::string error;
    const Bitmap picture = LoadPng(path, error);
    ASSERT_FALSE(picture.empty()) << error;
    ASSERT_EQ(picture.width(), 2);
    ASSERT_EQ(picture.height(), 2);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(At(picture, i % 2, i / 2), l.expected[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
  }
}

// Small pictures and ones large enough to be compressed in several bands.
TEST(PngFileTest, SavedPicturesReadBackExactly) {
  struct Case {
    int width, height;
  };
  test::TempDir dir("quarrow-png");
  for (const Case size : {Case{7, 3}, Case{1, 1}, Case{640, 480}, Case{97, 3001}}) {
    for (const bool alpha : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << FormatName(alpha));
      Bitmap s = Bitmap::Unwritten(size.width, size.height, alpha);
      ASSERT_FALSE(s.empty());
      std::uint32_t state = 12345;
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          // Runs of a colour with noise between, as in a frame.
          state = state * 1664525U + 1013904223U;
          const std::uint32_t word = (x / 9) % 3 == 0 ? state : 0x80336699U + static_cast<std::uint32_t>(y / 50);
          s.Row(y)[x] = word;
        }
      }
      const std::string path = (dir.path() / "s.png").string();
      std::string error;
      ASSERT_TRUE(SavePng(s, path, error)) << error;
      const Bitmap back = LoadPng(path, error);
      ASSERT_FALSE(back.empty()) << error;
      ASSERT_EQ(back.width(), size.width);
      ASSERT_EQ(back.height(), size.height);
      const std::uint32_t opaque = !alpha ? 0xFF000000U : 0;
      const std::uint32_t colour = !alpha ? 0x00FFFFFFU : 0xFFFFFFFFU;
      int wrong = 0;
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          if (At(back, x, y) != ((At(s, x, y) & colour) | opaque) && ++wrong <= 3) {
            ADD_FAILURE() << "pixel " << x << ", " << y;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The rows a PNG of s holds: each a filter byte (none), then R, G, B (and A) per pixel.
std::vector<unsigned char> RawRows(const Bitmap& s) {
  const bool alpha = s.alpha();
  std::vector<unsigned char> raw;
  for (int y = 0; y < s.height(); ++y) {
    raw.push_back(0);
    for (int x = 0; x < s.width(); ++x) {
      const std::uint32_t p = At(s, x, y);
      raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p)});
      if (alpha) {
        raw.push_back(static_cast<unsigned char>(p >> 24));
      }
    }
  }
  return raw;
}

// The zlib stream of the file's IDAT chunks, inflated by zlib itself (which checks the
// stream's Adler-32); empty when it does not inflate to exactly size bytes.
std::vector<unsigned char> Inflated(const std::string& path, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> stream;
  for (std::size_t p = 8; p + 12 <= file.size();) {
    const std::size_t length =
        (std::size_t{file[p]} << 24) | (std::size_t{file[p + 1]} << 16) | (std::size_t{file[p + 2]} << 8) | file[p + 3];
    if (std::memcmp(&file[p + 4], "IDAT", 4) == 0) {
      stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(p + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(p + 8 + length));
    }
    p += 12 + length;
  }
  std::vector<unsigned char> out(size + 1);
  uLongf outSize = out.size();
  if (uncompress(out.data(), &outSize, stream.data(), static_cast<uLong>(stream.size())) != Z_OK || outSize != size) {
    return {};
  }
  out.resize(size);
  return out;
}

// The compressed stream, whatever coding each band takes: flat colour (long repeats of the
// row above and of the pixel before), noise (too little to repeat: zlib's own coding),
// and both; in one band and several, at widths whose rows lie beyond deflate's window.
TEST(PngFileTest, SavedStreamsInflateToTheirRows) {
  enum class Fill { Flat, Noise, Mixed };
  struct Case {
    int width, height;
    Fill fill;
    bool alpha;
  };
  const Case cases[] = {
      {1, 1, Fill::Flat, false},      {5, 2, Fill::Mixed, false},       {540, 960, Fill::Flat, false},
      {540, 960, Fill::Mixed, false}, {1081, 1923, Fill::Mixed, false}, {1081, 1923, Fill::Noise, false},
      {333, 777, Fill::Noise, true},  {1200, 900, Fill::Mixed, true},   {11000, 3, Fill::Flat, false},
      {9000, 5, Fill::Mixed, true},
  };
  test::TempDir dir("quarrow-png");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " fill " << static_cast<int>(c.fill) << " "
                                    << FormatName(c.alpha));
    Bitmap s = Bitmap::Unwritten(c.width, c.height, c.alpha);
    ASSERT_FALSE(s.empty());
    std::uint32_t state = 99;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        state = state * 1664525U + 1013904223U;
        // Flat: panels of a colour that changes every few rows and columns, with a lighter
        // edge; mixed: noise in a few columns and rows, as glyphs and sprites are.
        std::uint32_t word = 0x40102030U + static_cast<std::uint32_t>((x / 37) * 0x030201 + (y / 23) * 0x010203);
        if (x % 37 == 0) {
          word |= 0x00808080U;
        }
        const bool noisy = c.fill == Fill::Noise || (c.fill == Fill::Mixed && (x % 50 < 7 || y % 40 < 3));
        s.Row(y)[x] = noisy ? state : word;
      }
    }
    const std::string path = (dir.path() / "s.png").string();
    std::string error;
    ASSERT_TRUE(SavePng(s, path, error)) << error;
    const std::vector<unsigned char> expected = RawRows(s);
    EXPECT_TRUE(Inflated(path, expected.size()) == expected);
    if (c.fill == Fill::Flat && c.width == 540) {  // a frame's flat panels shrink well
      EXPECT_LT(std::filesystem::file_size(path), expected.size() / 20);
    }
  }
}

// A picture saved over a larger file leaves nothing of it behind.
TEST(PngFileTest, SavingOverALargerFileLeavesOnlyThePicture) {
  test::TempDir dir("quarrow-png");
  const std::string path = (dir.path() / "shot.png").string();
  std::ofstream(path, std::ios::binary) << std::string(200000, 'x');
  const Bitmap s = Bitmap::Filled(4, 3, false, 0x00336699U);
  ASSERT_FALSE(s.empty());
  std::string error;
  ASSERT_TRUE(SavePng(s, path, error)) << error;
  EXPECT_LT(std::filesystem::file_size(path), 200U);
  const Bitmap back = LoadPng(path, error);
  ASSERT_FALSE(back.empty()) << error;
  EXPECT_EQ(At(back, 3, 2), 0xFF336699U);
}

// Through a link to a device, which has no length to cut, the picture is written and the
// link left alone.
TEST(PngFileTest, SavingToADeviceWritesThePicture) {
  test::TempDir dir("quarrow-png");
  const std::filesystem::path link = dir.path() / "null.png";
  std::filesystem::create_symlink("/dev/null", link);
  const Bitmap s = Bitmap::Filled(4, 3, false, 0);
  ASSERT_FALSE(s.empty());
  std::string error;
  EXPECT_TRUE(SavePng(s, link.string(), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(PngFileTest, UnreadableFilesGiveAReason) {
  test::TempDir dir("quarrow-png");
  const std::string notPng = (dir.path() / "text.png").string();
  std::ofstream(notPng) << "not a picture";
  const std::string truncated = (dir.path() / "cut.png").string();
  {
    const Bitmap s = Bitmap::Filled(64, 64, true, 0);
    std::string error;
    ASSERT_TRUE(SavePng(s, truncated, error)) << error;
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
  }
  // One byte of the compressed pixels changed: the chunk's CRC no longer matches.
  const std::string damaged = (dir.path() / "damaged.png").string();
  {
    const Bitmap s = Bitmap::Filled(64, 64, true, 0);
    std::string error;
    ASSERT_TRUE(SavePng(s, damaged, error)) << error;
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(8 + 25 + 8 + 4);  // signature, IHDR, IDAT's length and type, past the zlib header
    const auto byte = static_cast<char>(file.peek() ^ 0x10);
    file.seekp(8 + 25 + 8 + 4);
    file.put(byte);
  }
  for (const std::string& path : {(dir.path() / "missing.png").string(), notPng, truncated, damaged}) {
    SCOPED_TRACE(path);
    std::string error;
    const Bitmap picture = LoadPng(path, error);
    EXPECT_TRUE(picture.empty());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace quarrow
