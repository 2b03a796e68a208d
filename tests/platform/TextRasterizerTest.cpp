/*
 * Checks text rendering mostly by relations between pictures instead of stored images: one
 * rendering against another, a much-used rasteriser against a fresh one, and heights against line
 * metrics read separately through FreeType. The expected metrics therefore do not depend on the
 * code under test. Small helpers compare whole pictures and look for ink, meaning pixels whose
 * alpha is not zero. The font files at the rasteriser's default paths must be present for the
 * tests to pass.
 */
#include "platform/paint/TextRasterizer.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

// Whether two pictures have the same size and pixels; says where they first differ.
::testing::AssertionResult SamePixels(const Bitmap& a, const Bitmap& b) {
  // Sizes come first because the loops below run over a's size and would otherwise read outside a
  // smaller b.
  if (a.width() != b.width() || a.height() != b.height()) {
    return ::testing::AssertionFailure() << a.width() << "x" << a.height() << " against " << b.width() << "x"
                                         << b.height();
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << "): " << std::hex << a.At(x, y) << " against " << b.At(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The leftmost column with ink in rows [top, bottom); -1 when there is none.
int FirstInkColumn(const Bitmap& image, int top, int bottom) {
  // Columns form the outer loop, so the first ink met is the leftmost whichever row it is in.
  for (int x = 0; x < image.width(); ++x) {
    for (int y = top; y < bottom; ++y) {
      if ((image.At(x, y) >> 24) != 0) {
        return x;
      }
    }
  }
  return -1;
}

// Counts faint edge pixels as well as solid ones, since any nonzero alpha is ink.
int InkPixels(const Bitmap& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += (image.At(x, y) >> 24) != 0 ? 1 : 0;
    }
  }
  return count;
}

// The regular face's line metrics at size, computed here from FreeType for comparison.
struct LineMetrics {
  // The height spans ascender to descender of one line; lineskip is the distance from one line to
  // the next. Both stay 0 when the font cannot be loaded.
  int height = 0;
  int lineskip = 0;
};

LineMetrics RegularMetrics(int size) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  LineMetrics m;
  if (FT_Init_FreeType(&library) != 0) {
    return m;
  }
  if (FT_New_Face(library, TextRasterizer::kRegularFontPath, 0, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) {
    const FT_Fixed scale = face->size->metrics.y_scale;
    // The descender is negative, so subtracting it adds the part below the baseline. FT_MulFix
    // turns font units into 64ths of a pixel, and adding 63 before the division rounds up: 64
    // gives 1 pixel, 65 gives 2.
    m.height = static_cast<int>((FT_MulFix(face->ascender - face->descender, scale) + 63) / 64);
    m.lineskip = static_cast<int>((FT_MulFix(face->height, scale) + 63) / 64);
  }
  // The face can be open even though setting its size failed, so it is released apart from the
  // success path, and before its library.
  if (face != nullptr) {
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return m;
}

TEST(TextRasterizerTest, SizeGrowsWithTheTextAndTheSizeAndPixelsAreWhiteCoverage) {
  TextRasterizer text;
  int lastWidth = 0;
  for (const char* label : {"1", "12", "12,", "12,345"}) {
    SCOPED_TRACE(label);
    const Bitmap image = text.Render(label, 48, false, TextAlign::Center);
    ASSERT_FALSE(image.empty());
    EXPECT_GT(image.width(), lastWidth);
    EXPECT_TRUE(image.alpha());
    lastWidth = image.width();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const std::uint32_t pixel = image.At(x, y);
        // Coverage lives in the alpha alone, so the text can be tinted later: 0x80FFFFFF passes,
        // while 0xFF808080 and 0x00FFFFFF do not.
        ASSERT_TRUE(pixel == 0 || ((pixel & 0xFFFFFFU) == 0xFFFFFFU && (pixel >> 24) != 0)) << std::hex << pixel;
      }
    }
  }
  int lastHeight = 0;
  lastWidth = 0;
  for (const int size : {8, 12, 20, 33, 48, 96, 200}) {
    SCOPED_TRACE(size);
    const Bitmap image = text.Render("Score", size, false, TextAlign::Center);
    EXPECT_GT(image.width(), lastWidth);
    EXPECT_GT(image.height(), lastHeight);
    lastWidth = image.width();
    lastHeight = image.height();
  }
}

TEST(TextRasterizerTest, EmptyTextIsEmptyAndSpacesKeepTheirRoom) {
  TextRasterizer text;
  EXPECT_TRUE(text.Render("", 32, false, TextAlign::Center).empty());
  const Bitmap one = text.Render(" ", 32, false, TextAlign::Center);
  const Bitmap three = text.Render("   ", 32, false, TextAlign::Center);
  ASSERT_FALSE(one.empty());
  // The exact multiple means that each space adds the same whole number of pixels, with no
  // rounding of the sum.
  EXPECT_EQ(three.width(), 3 * one.width());
  EXPECT_EQ(three.height(), RegularMetrics(32).height);
  EXPECT_EQ(InkPixels(three), 0);
}

TEST(TextRasterizerTest, LinesStackALineskipApartAndEmptyLinesCount) {
  TextRasterizer text;
  for (const int size : {7, 12, 20, 48, 97}) {
    SCOPED_TRACE(size);
    const LineMetrics m = RegularMetrics(size);
    // Zero metrics mean the comparison font did not load, and the sums below would then be
    // meaningless.
    ASSERT_GT(m.height, 0);
    // A text of n lines is (n - 1) * lineskip + height tall: the last line takes its full height,
    // not a lineskip. The empty middle line below still counts, giving two lineskips.
    EXPECT_EQ(text.Render("Two\nlines", size, false, TextAlign::Center).height(), m.lineskip + m.height);
    EXPECT_EQ(text.Render("A\n\nB", size, false, TextAlign::Left).height(), 2 * m.lineskip + m.height);
    // The picture is as wide as its widest line.
    EXPECT_EQ(text.Render("ab\nabcdef\nabc", size, false, TextAlign::Right).width(),
              text.Render("abcdef", size, false, TextAlign::Right).width());
  }
}

TEST(TextRasterizerTest, AlignmentPlacesTheShorterLineWithinTheWidest) {
  TextRasterizer text;
  // Over these sizes the widths take every parity: a centred line with an odd room sits at
  // half the width less half its own, each rounded down.
  for (int size = 30; size < 42; ++size) {
    SCOPED_TRACE(size);
    const int lineskip = RegularMetrics(size).lineskip;
    const Bitmap longLine = text.Render("WWWWWWWW", size, false, TextAlign::Left);
    const Bitmap shortLine = text.Render("ab", size, false, TextAlign::Left);
    const int width = longLine.width();
    // The first letter's ink need not start at the picture's edge, so this gap is measured and
    // added to each expected offset.
    const int shortInk = FirstInkColumn(shortLine, 0, shortLine.height());
    const struct {
      TextAlign align;
      // For widths 100 and 35 the centred offset is 50 - 17 = 33, whereas halving the difference
      // would give 32.
      int offset;
    } cases[] = {{TextAlign::Left, 0},
                 {TextAlign::Center, width / 2 - shortLine.width() / 2},
                 {TextAlign::Right, width - shortLine.width()}};
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.align));
      const Bitmap both = text.Render("WWWWWWWW\nab", size, false, c.align);
      ASSERT_EQ(both.width(), width);
      // Rows from lineskip down belong to the second line. W does not reach below the baseline, so
      // no ink of the first line strays into them.
      EXPECT_EQ(FirstInkColumn(both, lineskip, both.height()), c.offset + shortInk);
      EXPECT_EQ(FirstInkColumn(both, 0, lineskip), FirstInkColumn(longLine, 0, longLine.height()));
    }
  }
}

TEST(TextRasterizerTest, BoldIsWiderThanRegular) {
  TextRasterizer text;
  for (const char* label : {"Quarrow", "12,345", "Game Over"}) {
    SCOPED_TRACE(label);
    EXPECT_GT(text.Render(label, 32, true, TextAlign::Center).width(),
              text.Render(label, 32, false, TextAlign::Center).width());
  }
}

TEST(TextRasterizerTest, KerningWhenAskedBringsPairsCloser) {
  TextRasterizer text;
  const Bitmap plain = text.Render("AVAWAY To", 48, false, TextAlign::Center);
  // Kerning is off until asked for and then stays on for this object, which is why the digits
  // below are compared with a new rasteriser.
  text.SetKerning(true);
  const Bitmap kerned = text.Render("AVAWAY To", 48, false, TextAlign::Center);
  EXPECT_LT(kerned.width(), plain.width());
  EXPECT_EQ(kerned.height(), plain.height());
  // Digits have no kerning pairs: score labels do not move.
  EXPECT_TRUE(SamePixels(text.Render("12,345", 48, false, TextAlign::Center),
                         TextRasterizer().Render("12,345", 48, false, TextAlign::Center)));
}

TEST(TextRasterizerTest, MalformedUtf8DrawsTheReplacementCharacter) {
  // Each malformed sequence becomes a single U+FFFD, not one for each byte: C0 AF gives one.
  // Decoding resumes at the first byte that cannot continue the sequence, so in E2 82 C3 BC the
  // pair C3 BC is still drawn as its own letter.
  const struct {
    const char* name;
    // A C++ hex escape swallows every hex digit after it, so the letters that follow one here are
    // outside A to F; \"\\x80b\" would be read as one escape.
    std::string bad;
    std::string good;
  } cases[] = {
      {"truncated pair at the end", "A\xC3", "A\xEF\xBF\xBD"},
      {"truncated triple at the end", "A\xE2\x82", "A\xEF\xBF\xBD"},
      {"truncated quadruple before a letter", "\xF0\x9F\x98Z", "\xEF\xBF\xBDZ"},
      {"overlong slash", "q\xC0\xAFz", "q\xEF\xBF\xBDz"},
      {"overlong triple", "\xE0\x80\xAF", "\xEF\xBF\xBD"},
      {"surrogate", "x\xED\xA0\x80y", "x\xEF\xBF\xBDy"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD"},
      {"lone continuation", "1\x80z", "1\xEF\xBF\xBDz"},
      {"never a lead byte", "\xFF", "\xEF\xBF\xBD"},
      {"truncated triple before a pair", "\xE2\x82\xC3\xBC", "\xEF\xBF\xBD\xC3\xBC"},
  };
  TextRasterizer text;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A heap buffer of exactly the text's bytes, with no terminator after it, so that a read
    // past the end is caught by the address sanitizer.
    const auto bytes = std::make_unique<char[]>(c.bad.size());
    std::copy(c.bad.begin(), c.bad.end(), bytes.get());
    const Bitmap bad = text.Render(std::string_view(bytes.get(), c.bad.size()), 24, false, TextAlign::Center);
    ASSERT_FALSE(bad.empty());
    EXPECT_TRUE(SamePixels(bad, text.Render(c.good, 24, false, TextAlign::Center)));
  }
}

TEST(TextRasterizerTest, ACodePointWithoutAGlyphDrawsTheMissingGlyph) {
  TextRasterizer text;
  // Private-use code points the face has no glyph for.
  const Bitmap missing = text.Render("\xEE\x80\x80", 24, false, TextAlign::Center);
  // Without ink in the picture, the comparison below would also hold for two blank pictures.
  EXPECT_GT(InkPixels(missing), 0);
  EXPECT_TRUE(SamePixels(missing, text.Render("\xEE\x80\x81", 24, false, TextAlign::Center)));
}

TEST(TextRasterizerTest, AFaceThatCannotBeReadGivesEmptyPicturesAndOneError) {
  test::TempDir dir("text");
  const std::string notAFont = (dir.path() / "not-a-font.ttf").string();
  // The temporary stream is closed at the end of this statement, so the contents are on disk
  // before a rasteriser opens the file.
  std::ofstream(notAFont) << "this is not a font";
  const std::string missing = (dir.path() / "missing.ttf").string();
  // One path does not exist and the other exists but fails to parse; both must end the same way.
  for (const std::string& path : {missing, notAFont}) {
    SCOPED_TRACE(path);
    LogCapture log;
    TextRasterizer text(path, TextRasterizer::kBoldFontPath);
    EXPECT_TRUE(text.Render("Score", 32, false, TextAlign::Center).empty());
    EXPECT_TRUE(text.Render("Best", 20, false, TextAlign::Left).empty());
    // Two renders at different sizes and alignments give one message, so the failure is remembered
    // instead of being told per call.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(path));
    // The other weight is not affected.
    EXPECT_FALSE(text.Render("Score", 32, true, TextAlign::Center).empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
}

// Renders a text, disturbs the rasteriser's state with many other glyphs, and renders the same
// text again. A glyph cached under the wrong size or weight, or a face left at another size, would
// change the second picture.
TEST(TextRasterizerTest, CachedGlyphsDrawAsAFreshRasteriserDoes) {
  TextRasterizer warm;
  const std::string a = "Best 12,345";
  const Bitmap first = warm.Render(a, 48, false, TextAlign::Center);
  // Other sizes and weights in between change the faces' sizes; enough distinct glyphs to
  // go round the glyph cache.
  std::string many;
  for (char c = '!'; c <= '~'; ++c) {
    many += c;
  }
  // 14 sizes of 94 characters make 1316 different glyphs; even sizes are bold and odd ones
  // regular.
  for (int size = 10; size < 24; ++size) {
    ASSERT_FALSE(warm.Render(many, size, size % 2 == 0, TextAlign::Left).empty());
  }
  ASSERT_FALSE(warm.Render("B", 300, false, TextAlign::Left).empty());
  const Bitmap again = warm.Render(a, 48, false, TextAlign::Center);
  EXPECT_TRUE(SamePixels(first, again));
  // Matching only its own first picture would not show an error present from the start, so a new
  // rasteriser has to agree too.
  EXPECT_TRUE(SamePixels(again, TextRasterizer().Render(a, 48, false, TextAlign::Center)));
  EXPECT_TRUE(SamePixels(warm.Render(many, 11, false, TextAlign::Left),
                         TextRasterizer().Render(many, 11, false, TextAlign::Left)));
}

TEST(TextRasterizerTest, SizesAreClampedAndHugePicturesRefused) {
  TextRasterizer text;
  // Out-of-range sizes are drawn at the nearest limit instead of refused: 5000 becomes
  // kMaxPixelSize and -3 becomes 1.
  EXPECT_TRUE(SamePixels(text.Render("8", 5000, false, TextAlign::Center),
                         text.Render("8", TextRasterizer::kMaxPixelSize, false, TextAlign::Center)));
  EXPECT_TRUE(
      SamePixels(text.Render("8", -3, false, TextAlign::Center), text.Render("8", 1, false, TextAlign::Center)));
  // Some 60,000 pixels wide, or tall.
  EXPECT_TRUE(text.Render(std::string(200, 'W'), 400, false, TextAlign::Center).empty());
  std::string tall;
  for (int i = 0; i < 200; ++i) {
    tall += "W\n";
  }
  EXPECT_TRUE(text.Render(tall, 400, false, TextAlign::Center).empty());
  // The same size with two short lines is drawn, so the refusals above come from the extent of the
  // picture and not from the size of 400.
  EXPECT_FALSE(text.Render("W\nW", 400, false, TextAlign::Center).empty());
}

}  // namespace
}  // namespace quarrow
