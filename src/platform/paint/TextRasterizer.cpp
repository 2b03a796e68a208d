#include "platform/paint/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/paint/LruCache.h"
#include "platform/paint/MappedFile.h"

namespace quarrow {

namespace {

// Pictures are refused beyond these, rather than allocated: no label comes near them.
constexpr long long kMaxSide = 16384;
constexpr long long kMaxPixels = 1LL << 26;  // 256 MiB of pixels
// Glyphs are kept in two bounded caches: the many small ones the labels use, and a few
// large ones (above 128 × 128 pixels of coverage) so that those cannot crowd out memory.
constexpr std::size_t kSmallGlyphBytes = std::size_t{128} * 128;
constexpr std::size_t kSmallGlyphs = 1024;
constexpr std::size_t kLargeGlyphs = 32;
constexpr char32_t kReplacement = 0xFFFD;

long long Ceil26(FT_Pos value) { return (static_cast<long long>(value) + 63) >> 6; }
long long Floor26(long long value) { return value >> 6; }

// The font file at path mapped once for the process (every rasteriser's faces read from the
// same pages): FreeType reads glyphs in many small pieces, each a seek and a read of the
// file otherwise, and mapped, only the pages it reads are brought in. Null when it cannot be
// mapped (tried again at the next call); a mapping is kept to the end of the process.
const MappedFile* FontFile(const std::string& path) {
  static std::mutex mutex;
  static auto* files = new std::map<std::string, MappedFile>();
  const std::lock_guard<std::mutex> lock(mutex);
  if (auto it = files->find(path); it != files->end()) {
    return &it->second;
  }
  MappedFile data(path.c_str());
  if (data.empty()) {
    return nullptr;
  }
  return &files->emplace(path, std::move(data)).first->second;
}

// The next code point of text from i, advancing i past it. A malformed sequence becomes one
// U+FFFD: a lead byte whose continuation bytes stop early (truncated) ends at the first byte
// that does not continue it; a complete sequence that is overlong, a surrogate or above
// U+10FFFF is consumed whole; a stray continuation byte or a byte that never starts a
// sequence is one U+FFFD each. Never reads at or past text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) {
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      return kReplacement;
    }
    value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[static_cast<std::size_t>(length)] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return kReplacement;
  }
  return value;
}

// One rendered glyph: its coverage (8 bits a pixel, rows width apart) and where it sits
// against the pen, in whole pixels (top is above the baseline, y up).
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  FT_Pos advance = 0;  // 26.6
  std::vector<std::uint8_t> coverage;
};
using GlyphPtr = std::shared_ptr<const Glyph>;

// A face's vertical metrics at one size, in whole pixels, as the game's layout was tuned on.
struct SizeMetrics {
  int ascent = 0;
  int height = 0;
  int lineskip = 0;
  FT_Fixed xScale = 0;
  int xPpem = 0;
};

struct PlacedGlyph {
  GlyphPtr glyph;
  long long x = 0;  // left of the bitmap against the line's pen origin
  long long y = 0;  // top of the bitmap against the line's top
};

struct Line {
  std::vector<PlacedGlyph> glyphs;
  long long minX = 0;
  long long maxX = 0;
  long long minY = 0;
  long long maxY = 0;
  [[nodiscard]] long long Width() const { return maxX - minX; }
};

}  // namespace

struct TextRasterizer::Impl {
  struct Weight {
    std::string path;
    FT_Face face = nullptr;
    bool failed = false;
    bool hasKerning = false;
    int size = 0;  // the face's current pixel size, 0 before the first
  };

  std::array<Weight, 2> weights;
  FT_Library library = nullptr;
  bool libraryFailed = false;
  bool kerning = false;
  std::unordered_map<int, SizeMetrics> metrics;  // by SizeKey
  LruCache<std::uint64_t, GlyphPtr> smallGlyphs{kSmallGlyphs};
  LruCache<std::uint64_t, GlyphPtr> largeGlyphs{kLargeGlyphs};
  std::vector<std::uint8_t> plane;  // the coverage of the picture being rendered, kept for reuse

  ~Impl() {
    for (Weight& weight : weights) {
      if (weight.face != nullptr) {
        FT_Done_Face(weight.face);
      }
    }
    if (library != nullptr) {
      FT_Done_FreeType(library);
    }
  }

  static int SizeKey(int weight, int size) { return size * 2 + weight; }

  static std::string Reason(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text != nullptr ? std::string(text) : "FreeType error " + std::to_string(error);
  }

  // The face of the weight, opened at the first call; null (logged once) when it cannot be.
  FT_Face Face(int weight) {
    Weight& w = weights[static_cast<std::size_t>(weight)];
    if (w.face != nullptr || w.failed) {
      return w.face;
    }
    if (library == nullptr && !libraryFailed) {
      if (const FT_Error error = FT_Init_FreeType(&library); error != 0) {
        library = nullptr;
        libraryFailed = true;
        Debug::LogError("cannot start the font renderer: " + Reason(error));
      }
    }
    if (library == nullptr) {
      w.failed = true;
      return nullptr;
    }
    const MappedFile* data = FontFile(w.path);
    if (data == nullptr) {
      w.failed = true;
      Debug::LogError("cannot open font " + w.path + ": the file cannot be read");
      return nullptr;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library, data->data(), static_cast<FT_Long>(data->size()), 0, &face);
    if (error != 0 || !FT_IS_SCALABLE(face)) {
      if (error == 0) {
        FT_Done_Face(face);
      }
      w.failed = true;
      Debug::LogError("cannot open font " + w.path + ": " +
                      (error != 0 ? Reason(error) : std::string("not a scalable face")));
      return nullptr;
    }
    w.face = face;
    w.hasKerning = FT_HAS_KERNING(face);
    return face;
  }

  // Sets the weight's face to size pixels per em unless it is there already.
  bool SetSize(int weight, int size) {
    Weight& w = weights[static_cast<std::size_t>(weight)];
    if (w.size == size) {
      return true;
    }
    if (FT_Set_Pixel_Sizes(w.face, 0, static_cast<FT_UInt>(size)) != 0) {
      w.size = 0;
      return false;
    }
    w.size = size;
    return true;
  }

  const SizeMetrics* Metrics(int weight, int size) {
    const int key = SizeKey(weight, size);
    if (auto it = metrics.find(key); it != metrics.end()) {
      return &it->second;
    }
    if (!SetSize(weight, size)) {
      return nullptr;
    }
    const FT_Face face = weights[static_cast<std::size_t>(weight)].face;
    const FT_Fixed yScale = face->size->metrics.y_scale;
    SizeMetrics m;
    m.ascent = static_cast<int>(Ceil26(FT_MulFix(face->ascender, yScale)));
    m.height = static_cast<int>(Ceil26(FT_MulFix(face->ascender - face->descender, yScale)));
    m.lineskip = static_cast<int>(Ceil26(FT_MulFix(face->height, yScale)));
    m.xScale = face->size->metrics.x_scale;
    m.xPpem = face->size->metrics.x_ppem;
    return &metrics.emplace(key, m).first->second;
  }

  // The glyph at index rendered at size, from the caches when it is there.
  GlyphPtr RenderGlyph(int weight, int size, FT_UInt index) {
    const std::uint64_t key = (static_cast<std::uint64_t>(index) << 11) | (static_cast<std::uint64_t>(size) << 1) |
                              static_cast<std::uint64_t>(weight);
    if (GlyphPtr* found = smallGlyphs.Find(key)) {
      return *found;
    }
    if (GlyphPtr* found = largeGlyphs.Find(key)) {
      return *found;
    }
    auto glyph = std::make_shared<Glyph>();
    const FT_Face face = weights[static_cast<std::size_t>(weight)].face;
    // A glyph that cannot be loaded or rendered draws nothing and takes no room.
    if (SetSize(weight, size) && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      glyph->advance = slot->advance.x;
      if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        CopyCoverage(slot, *glyph);
      }
    }
    GlyphPtr kept = std::move(glyph);
    auto& cache = kept->coverage.size() > kSmallGlyphBytes ? largeGlyphs : smallGlyphs;
    return cache.Insert(key, kept);
  }

  static void CopyCoverage(const FT_GlyphSlot slot, Glyph& glyph) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr ||
        (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)) {
      return;
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
    const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::uint8_t* dst = glyph.coverage.data() + static_cast<std::size_t>(y) * bitmap.width;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        }
      } else if (levels == 255) {
        std::memcpy(dst, src, bitmap.width);
      } else {
        for (unsigned x = 0; x < bitmap.width; ++x) {
          dst[x] = static_cast<std::uint8_t>(std::min(255, src[x] * 255 / levels));
        }
      }
    }
  }

  // The kerning between two glyphs at the metrics' size in 26.6, grid-fitted as FreeType's
  // default mode gives, from the unscaled value: the face then need not be at this size.
  FT_Pos Kerning(int weight, const SizeMetrics& m, FT_UInt left, FT_UInt right) const {
    FT_Vector delta{};
    if (FT_Get_Kerning(weights[static_cast<std::size_t>(weight)].face, left, right, FT_KERNING_UNSCALED, &delta) != 0 ||
        delta.x == 0) {
      return 0;
    }
    FT_Pos x = FT_MulFix(delta.x, m.xScale);
    if (m.xPpem < 25) {
      x = FT_MulDiv(x, m.xPpem, 25);
    }
    return (x + 32) & ~static_cast<FT_Pos>(63);
  }

  // Lays out one line (no '\n' in it) against its pen origin and the line's top; false when
  // it grows beyond what a picture may hold.
  bool LayOut(std::string_view text, int weight, int size, const SizeMetrics& m, Line& line) {
    const Weight& w = weights[static_cast<std::size_t>(weight)];
    long long pen = 0;  // 26.6
    FT_UInt previous = 0;
    line.maxY = m.height;
    for (std::size_t i = 0; i < text.size();) {
      const char32_t code = NextCodePoint(text, i);
      const FT_UInt index = FT_Get_Char_Index(w.face, code);  // 0, the face's missing glyph, when absent
      if (kerning && w.hasKerning && previous != 0 && index != 0) {
        pen += Kerning(weight, m, previous, index);
      }
      previous = index;
      GlyphPtr glyph = RenderGlyph(weight, size, index);
      const long long x = Floor26(pen) + glyph->left;
      pen += glyph->advance;
      if (glyph->width > 0) {
        const long long y = static_cast<long long>(m.ascent) - glyph->top;
        line.minX = std::min(line.minX, x);
        line.maxX = std::max(line.maxX, x + glyph->width);
        line.minY = std::min(line.minY, y);
        line.maxY = std::max(line.maxY, y + glyph->rows);
        line.glyphs.push_back({std::move(glyph), x, y});
      }
      line.maxX = std::max(line.maxX, Floor26(pen));
      if (line.Width() > kMaxSide || line.maxY - line.minY > kMaxSide) {
        return false;
      }
    }
    return true;
  }

  // Draws the line's glyphs with their pen origin at (x, y) of the coverage plane (width ×
  // height, 8 bits a pixel), clipped. Where glyphs overlap (a kerned pair, "fi") the
  // coverages combine by a bitwise or: at least the larger, at most their sum, never past
  // 255, and exactly the pictures the game's layout was tuned on.
  static void Draw(const Line& line, long long x, long long y, std::uint8_t* plane, long long width, long long height) {
    for (const PlacedGlyph& placed : line.glyphs) {
      const Glyph& g = *placed.glyph;
      const long long left = x + placed.x;
      const long long top = y + placed.y;
      const long long x0 = std::max(0LL, left);
      const long long x1 = std::min(width, left + g.width);
      for (long long row = std::max(0LL, top); row < std::min(height, top + g.rows); ++row) {
        const std::uint8_t* src = g.coverage.data() + (row - top) * g.width - left;
        std::uint8_t* dst = plane + row * width;
        for (long long col = x0; col < x1; ++col) {
          dst[col] = static_cast<std::uint8_t>(dst[col] | src[col]);
        }
      }
    }
  }

  Bitmap Render(std::string_view text, int pixelSize, bool bold, TextAlign align) {
    const int weight = bold ? 1 : 0;
    const int size = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (text.empty() || Face(weight) == nullptr) {
      return {};
    }
    const SizeMetrics* found = Metrics(weight, size);
    if (found == nullptr) {
      return {};
    }
    const SizeMetrics m = *found;
    std::vector<Line> lines;
    long long width = 0;
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      Line& line = lines.emplace_back();
      if (!LayOut(text.substr(start, end - start), weight, size, m, line)) {
        return {};
      }
      width = std::max(width, line.Width());
      if (end == text.size()) {
        break;
      }
      start = end + 1;
      if (static_cast<long long>(lines.size()) * m.lineskip > kMaxSide) {
        return {};
      }
    }
    const bool single = lines.size() == 1;
    const long long height =
        single ? lines[0].maxY - lines[0].minY : static_cast<long long>(lines.size() - 1) * m.lineskip + m.height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
      return {};
    }
    Bitmap image = Bitmap::Unwritten(static_cast<int>(width), static_cast<int>(height), true);
    if (image.empty()) {
      return image;
    }
    // Coverage is gathered a byte a pixel, a quarter of the picture's memory, and then
    // written out once.
    plane.assign(static_cast<std::size_t>(width * height), 0);
    if (single) {
      Draw(lines[0], -lines[0].minX, -lines[0].minY, plane.data(), width, height);
    } else {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Centred: both halves rounded down on their own, which puts a line with an odd room
        // half a pixel further right than rounding the room would.
        const long long offset = align == TextAlign::Left    ? 0
                                 : align == TextAlign::Right ? width - line.Width()
                                                             : width / 2 - line.Width() / 2;
        Draw(line, offset - line.minX, static_cast<long long>(i) * m.lineskip, plane.data(), width, height);
      }
    }
    const auto w = static_cast<std::size_t>(width);
    for (int y = 0; y < image.height(); ++y) {
      const std::uint8_t* src = plane.data() + static_cast<std::size_t>(y) * w;
      std::uint32_t* dst = image.Row(y);
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint32_t coverage = src[x];
        // White where covered, 0 elsewhere, without a branch.
        dst[x] = ((coverage << 24) | 0xFFFFFFU) & (0U - static_cast<std::uint32_t>(coverage != 0));
      }
    }
    return image;
  }
};

TextRasterizer::TextRasterizer(std::string regularPath, std::string boldPath) : impl_(std::make_unique<Impl>()) {
  impl_->weights[0].path = std::move(regularPath);
  impl_->weights[1].path = std::move(boldPath);
}

TextRasterizer::~TextRasterizer() = default;

void TextRasterizer::SetKerning(bool on) { impl_->kerning = on; }

Bitmap TextRasterizer::Render(std::string_view text, int pixelSize, bool bold, TextAlign align) {
  return impl_->Render(text, pixelSize, bold, align);
}

}  // namespace quarrow
