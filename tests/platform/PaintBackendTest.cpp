/*
 * Draws quads, texts and sprites into an off-screen surface of 200 by 100 pixels and judges the
 * result by reading pixels back. The fixture gives each test a new surface cleared to black, so a
 * lit pixel means something was painted there. Shapes are given in screen space with y going up,
 * while pixels are read by rows counted from the top, and Row converts between the two. Sprites
 * are saved as PNG files in a temporary assets directory and then drawn by name. Tests that draw
 * several cases clear the surface between them wherever old paint could hide a mistake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "platform/Log.h"
#include "platform/paint/Offscreen.h"
#include "platform/paint/PngFile.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 200;
constexpr int kH = 100;
// Pixels compare as 0xRRGGBB without alpha: a texel of 0xFF00FF00 reads back as 0x00FF00.
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;

// The array is wrapped in a struct so that Box can return it and a list of cases can hold it; the
// drawing calls are handed the bare array c.
struct Quad {
  Vector2 c[4];
};

// An axis-aligned quad in screen space (origin bottom-left): bottom-left, top-left,
// top-right, bottom-right.
Quad Box(float x, float y, float w, float h) { return {{{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}}}; }

// Rows of the surface count from the top, screen y from the bottom.
int Row(float screenY) { return kH - 1 - static_cast<int>(screenY); }

class PaintBackendTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can use off_ without
  // checking it for null.
  void SetUp() override {
    fs::create_directories(assets_.path() / "Sprites");
    std::string error;
    off_ = Offscreen::Create(kW, kH, assets_.path().string(), error);
    ASSERT_NE(off_, nullptr) << error;
    off_->backend().Clear(Color{0, 0, 0, 1});
  }
  void TearDown() override { off_.reset(); }

  PaintBackend& backend() { return off_->backend(); }
  unsigned Pixel(int x, int row) { return off_->PixelAt(x, row); }
  // Pixels of the surface that are not black, inside [x0, x1) × rows [r0, r1).
  int Lit(int x0, int x1, int r0, int r1) {
    int n = 0;
    for (int r = r0; r < r1; ++r) {
      for (int x = x0; x < x1; ++x) {
        n += Pixel(x, r) != kBlack ? 1 : 0;
      }
    }
    return n;
  }
  int LitTotal() { return Lit(0, kW, 0, kH); }
  // Mean column of the lit pixels.
  double LitCentreX() {
    double sum = 0;
    int n = 0;
    for (int r = 0; r < kH; ++r) {
      for (int x = 0; x < kW; ++x) {
        if (Pixel(x, r) != kBlack) {
          sum += x;
          ++n;
        }
      }
    }
    // No column is negative, so a blank surface cannot pass for text centred somewhere.
    return n > 0 ? sum / n : -1;
  }
  // The file goes to Sprites/name.png under the assets directory, while the tests draw it by the
  // bare name. A failed ASSERT leaves only this helper, not the test that called it.
  void WriteSprite(const std::string& name, std::uint32_t argb) {
    const Bitmap s = Bitmap::Filled(16, 16, true, argb);
    ASSERT_FALSE(s.empty());
    std::string error;
    ASSERT_TRUE(SavePng(s, (assets_.path() / "Sprites" / (name + ".png")).string(), error)) << error;
  }

  // Declared before off_, so the directory outlives the surface that was created with its path.
  test::TempDir assets_{"quarrow-render"};
  std::unique_ptr<Offscreen> off_;
};

TEST_F(PaintBackendTest, SharpQuadFillsExactlyItsPixelsWithScreenYUp) {
  const Quad q = Box(10, 0, 30, 20);  // touches the bottom of the screen
  backend().FillQuad(q.c, Color{1, 1, 1, 1}, 0);
  EXPECT_EQ(Pixel(10, kH - 1), kWhite);   // bottom-left pixel, bottom row of the surface
  EXPECT_EQ(Pixel(39, kH - 20), kWhite);  // top-right pixel
  EXPECT_EQ(Pixel(10, kH - 21), kBlack);  // just above
  EXPECT_EQ(Pixel(40, kH - 1), kBlack);   // just right
  EXPECT_EQ(Pixel(9, kH - 1), kBlack);
  // The probes above show where the edges are; the total of 600 shows that no other pixel was
  // touched and none inside was missed.
  EXPECT_EQ(LitTotal(), 30 * 20);
}

TEST_F(PaintBackendTest, RoundedQuadCoversItsCentreAndEdgesButNotItsCorners) {
  // Covers x 20 to 180 and y 10 to 90. With radius 20 the corner arcs are centred 20 in from both
  // sides, the bottom-left one at (40, 30).
  const Quad q = Box(20, 10, 160, 80);
  backend().FillQuad(q.c, Color{1, 1, 1, 1}, 20);
  EXPECT_EQ(Pixel(100, Row(50)), kWhite);         // centre
  EXPECT_EQ(Pixel(21, Row(50)), kWhite);          // middle of the left edge
  EXPECT_EQ(Pixel(100, Row(88.5F)), kWhite);      // middle of the top edge
  EXPECT_EQ(Pixel(20, Row(10)), kBlack);          // bottom-left corner pixel
  EXPECT_EQ(Pixel(179, Row(89)), kBlack);         // top-right corner pixel
  // The pixel's centre (23.5, 86.5) lies 16.5 from the arc's centre (40, 70) both ways, about 23.3
  // in all, which is more than the radius of 20.
  EXPECT_EQ(Pixel(23, Row(86)), kBlack);          // inside the box, outside the arc
  // Here the centre (26.5, 16.5) is about 19.1 from (40, 30), inside the radius by more than half
  // a pixel, so the colour is full.
  EXPECT_EQ(Pixel(20 + 6, Row(10 + 6)), kWhite);  // inside the arc (6,6 from the corner)
  // Row(90) + 1 is 10, so this counts rows 0 to 9, the ones from y 90 upwards.
  EXPECT_EQ(Lit(0, kW, 0, Row(90) + 1), 0);       // nothing above the box
  // The arc is anti-aliased: some pixels on it are neither background nor full colour.
  int partial = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const unsigned p = Pixel(20 + x, Row(10 + static_cast<float>(y)));
      partial += p != kBlack && p != kWhite ? 1 : 0;
    }
  }
  EXPECT_GT(partial, 5);
}

TEST_F(PaintBackendTest, RadiusLargerThanHalfTheSideGivesAPill) {
  const Quad q = Box(20, 40, 160, 20);
  // Half the shorter side is 10, so a radius of 500 has to act as 10: the ends become half circles
  // about (30, 50) and (170, 50).
  backend().FillQuad(q.c, Color{1, 1, 1, 1}, 500);
  EXPECT_EQ(Pixel(100, Row(50)), kWhite);
  EXPECT_EQ(Pixel(21, Row(50)), kWhite);  // the round end reaches the side at mid-height
  // The centre (21.5, 41.5) is about 12 from (30, 50), outside the end's radius of 10.
  EXPECT_EQ(Pixel(21, Row(41)), kBlack);
  EXPECT_EQ(Pixel(178, Row(58)), kBlack);
}

TEST_F(PaintBackendTest, RotatedQuadIsDrawnInItsOrientation) {
  // A diamond: the square of side 40√2 turned by 45° about (100, 50).
  const float r = 40;
  // The corners keep Box's order, starting from the bottom one: bottom, left, top, right.
  const Quad q{{{100, 50 - r}, {100 - r, 50}, {100, 50 + r}, {100 + r, 50}}};
  struct Case {
    float cornerRadius;
    bool tipLit;  // the pixel just inside the top corner
  };
  for (const Case c : {Case{0, true}, Case{15, false}}) {
    // Without this the white tip of the sharp case would still be there when the rounded one is
    // checked.
    backend().Clear(Color{0, 0, 0, 1});
    backend().FillQuad(q.c, Color{1, 1, 1, 1}, c.cornerRadius);
    EXPECT_EQ(Pixel(100, Row(50)), kWhite) << c.cornerRadius;
    // The tip is at y 90 and this pixel's centre at y 87.5. With radius 15 the arc's centre is
    // 15√2, about 21.2, below the tip, so the shape ends near y 83.8 and the pixel stays outside.
    EXPECT_EQ(Pixel(100, Row(50 + r - 3)) == kWhite, c.tipLit) << c.cornerRadius;
    EXPECT_EQ(Pixel(100, Row(50 + r - 20)), kWhite) << c.cornerRadius;
    // Filling the bounding box instead of the diamond would light this pixel: its distances from
    // the centre add up to 70, and the diamond ends at 40.
    EXPECT_EQ(Pixel(100 - 35, Row(50 + 35)), kBlack) << c.cornerRadius;  // corner of the bounding box
    EXPECT_EQ(Pixel(100 + 35, Row(50 - 35)), kBlack) << c.cornerRadius;
  }
}

// What the repainter skips below a command must be painted over by it in full.
TEST_F(PaintBackendTest, OpaquePartIsExactlyTheFillColourAndNothingElseClaimsOne) {
  struct Case {
    const char* name;
    Quad quad;
    float radius;
    float alpha;
    bool opaque;  // some part is claimed
  };
  const Case cases[] = {
      {"sharp", Box(20.3F, 10.6F, 120.4F, 60.2F), 0, 1, true},
      {"rounded", Box(20, 10, 150, 70), 18, 1, true},
      {"pill", Box(30, 30, 140, 40), 40, 1, true},
      {"small radius", Box(10, 10, 30, 30), 0.6F, 1, true},
      {"translucent", Box(20, 10, 150, 70), 0, 0.99F, false},
      {"turned", {{{100, 10}, {60, 50}, {100, 90}, {140, 50}}}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend().Clear(Color{0, 0, 0, 1});
    backend().FillQuad(c.quad.c, Color{1, 1, 1, c.alpha}, c.radius);
    // Describes the same quad, colour and radius that were just painted. The two must stay in
    // step, or the claim would be checked against another shape.
    DrawCommand command;
    command.kind = DrawCommand::Kind::Quad;
    std::copy(c.quad.c, c.quad.c + 4, command.corners.begin());
    command.color = Color{1, 1, 1, c.alpha};
    command.cornerRadius = c.radius;
    bool claimed = false;
    for (const PixelRect& opaque : backend().OpaqueParts(command)) {
      // The claim may come as several rectangles, some of them empty; one that is not empty is
      // enough to count.
      claimed = claimed || !opaque.Empty();
      // The rectangles are in surface pixels with their far edges left out, and y is already a row
      // from the top, so Row is not applied.
      for (int y = opaque.y0; y < opaque.y1; ++y) {
        for (int x = opaque.x0; x < opaque.x1; ++x) {
          // White over black makes a partly covered pixel show up as grey, so a claim that reaches
          // even one pixel too far fails here.
          ASSERT_EQ(Pixel(x, y), kWhite) << x << "," << y;
        }
      }
    }
    // Claiming nothing would pass the loop above unnoticed, so the shapes that do have an opaque
    // part must claim some of it.
    EXPECT_EQ(claimed, c.opaque);
  }
}

TEST_F(PaintBackendTest, TranslucentColourBlendsOverWhatIsThere) {
  const Quad q = Box(0, 0, 50, 50);
  backend().FillQuad(q.c, Color{0, 0, 1, 1}, 0);
  backend().FillQuad(q.c, Color{1, 0, 0, 0.5F}, 0);
  const unsigned p = Pixel(25, Row(25));
  // Half of red over full blue leaves 127.5 in each of the two channels; the tolerance allows for
  // rounding either way.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 2);
  backend().FillQuad(Box(60, 0, 20, 20).c, Color{1, 1, 1, 0}, 0);  // invisible
  EXPECT_EQ(Pixel(70, Row(10)), kBlack);
}

TEST_F(PaintBackendTest, DegenerateQuadsDrawNothing) {
  // Width 0 with height 50: no area, though the corners do not all coincide.
  const Quad flat = Box(10, 10, 0, 50);
  backend().FillQuad(flat.c, Color{1, 1, 1, 1}, 5);
  backend().DrawText(flat.c, "text", TextStyle{}, Color{1, 1, 1, 1});
  EXPECT_EQ(LitTotal(), 0);
}

TEST_F(PaintBackendTest, QuadsFarBeyondAnyScreenAreNotDrawn) {
  // A turned square of side about 1.4e6 over the surface, as an effect with an absurd size
  // made: the software rasteriser crashed on it.
  const float r = 1e6F;
  const Quad huge{{{100, 50 - r}, {100 - r, 50}, {100, 50 + r}, {100 + r, 50}}};
  const float nan = std::nanf("");
  // Comparisons with NaN are false, so a check of the form "greater than the limit" would let this
  // corner through. The other three corners are ordinary points.
  const Quad notANumber{{{nan, 0}, {0, 10}, {10, 10}, {10, 0}}};
  for (const Quad& q : {huge, notANumber}) {
    for (const float radius : {0.0F, 3e5F}) {
      SCOPED_TRACE(radius);
      backend().FillQuad(q.c, Color{1, 1, 1, 1}, radius);
      backend().DrawText(q.c, "far", TextStyle{}, Color{1, 1, 1, 1});
      // No sprite of this name was saved. A missing sprite is normally drawn as a placeholder, so
      // the black surface shows that such quads are turned down for placeholders too.
      backend().DrawSprite(q.c, "Far", Color{1, 1, 1, 1}, radius);
    }
  }
  EXPECT_EQ(LitTotal(), 0);
  // The limit is well beyond what a screen shows: a quad reaching past the edges is drawn.
  backend().FillQuad(Box(-5000, -5000, 10000, 10000).c, Color{1, 1, 1, 1}, 0);
  EXPECT_EQ(Pixel(100, Row(50)), kWhite);
}

TEST_F(PaintBackendTest, TextDrawsInsideItsQuadInTheTextColour) {
  const Quad q = Box(10, 20, 180, 60);
  TextStyle style;
  style.pixelSize = 24;
  backend().DrawText(q.c, "Quarrow 2048", style, Color{1, 0, 0, 1});
  // Rows 20 to 79, which is y 20 to 80, and columns 10 to 189: exactly the quad.
  const int inside = Lit(10, 190, Row(80) + 1, Row(20) + 1);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(inside, LitTotal());
  // The style sets no alignment, so this also pins the default to centred: the middle is 10 + 180
  // / 2 = 100. The tolerance is there because the letters' ink is not symmetrical.
  EXPECT_NEAR(LitCentreX(), 100, 12);
  for (int r = 0; r < kH; ++r) {
    for (int x = 0; x < kW; ++x) {
      const unsigned p = Pixel(x, r);
      // The mask takes green and blue together. Smoothed edges may be darker reds, but coloured
      // fringes from subpixel smoothing would fail.
      ASSERT_EQ(p & 0x00FFFF, 0U) << "only red may be drawn, got " << std::hex << p;
    }
  }
}

TEST_F(PaintBackendTest, AlignmentMovesTheTextWithinItsQuad) {
  const Quad q = Box(0, 0, kW, kH);
  struct Case {
    TextAlign align;
    TextVAlign valign;
    int minX, maxX, minRow, maxRow;  // where the ink's bounding box must lie
  };
  const Case cases[] = {
      {TextAlign::Left, TextVAlign::Top, 0, 80, 0, 40},
      {TextAlign::Right, TextVAlign::Bottom, 120, kW, 60, kH},
      {TextAlign::Center, TextVAlign::Middle, 60, 140, 30, 70},
  };
  for (const Case& c : cases) {
    backend().Clear(Color{0, 0, 0, 1});
    TextStyle style;
    style.pixelSize = 20;
    style.align = c.align;
    style.valign = c.valign;
    backend().DrawText(q.c, "Abc", style, Color{1, 1, 1, 1});
    const int total = LitTotal();
    // Ensures there is ink at all; otherwise the comparison below would pass as 0 equal to 0.
    ASSERT_GT(total, 20);
    EXPECT_EQ(Lit(c.minX, c.maxX, c.minRow, c.maxRow), total)
        << "align " << static_cast<int>(c.align) << " valign " << static_cast<int>(c.valign);
  }
}

TEST_F(PaintBackendTest, TextScaleStretchesTheRasterisedText) {
  const Quad q = Box(0, 0, kW, kH);
  TextStyle style;
  style.pixelSize = 20;
  // Width of the ink's bounding box in columns. On a blank surface it is -1 - 200 + 1 = -200,
  // which the check on plain rejects.
  auto inkWidth = [&] {
    int left = kW;
    int right = -1;
    for (int r = 0; r < kH; ++r) {
      for (int x = 0; x < kW; ++x) {
        if (Pixel(x, r) != kBlack) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return right - left + 1;
  };
  backend().DrawText(q.c, "Abc", style, Color{1, 1, 1, 1});
  const int plain = inkWidth();
  ASSERT_GT(plain, 10);
  backend().Clear(Color{0, 0, 0, 1});
  // The pixel size stays 20, so any growth comes from the scale alone.
  style.scale = 2;
  backend().DrawText(q.c, "Abc", style, Color{1, 1, 1, 1});
  EXPECT_NEAR(inkWidth(), 2 * plain, 3);
  // The stretched text must grow about the quad's middle, not away from one side.
  EXPECT_NEAR(LitCentreX(), 100, 12);
}

// Labels between two rasterised sizes are drawn from stretched copies kept from frame to
// frame: a backend that drew the others before paints each exactly as a fresh one does.
TEST_F(PaintBackendTest, KeptStretchedTextsPaintAsFreshOnes) {
  struct Case {
    const char* text;
    float pixelSize;
    bool bold;
    float scale;
  };
  // Each of the next four cases differs from the first in one thing only: weight, text, size or
  // scale. A kept copy found again without regard to that one thing would paint the wrong picture.
  // The last case repeats the first after the others have been drawn.
  const Case cases[] = {{"2048", 20, false, 1.06F}, {"2048", 20, true, 1.06F},  {"4096", 20, false, 1.06F},
                        {"2048", 21, false, 1.06F}, {"2048", 20, false, 0.94F}, {"2048", 20, false, 1.06F}};
  const Quad q = Box(0, 0, kW, kH);
  auto picture = [&](Offscreen& off, const Case& c) {
    TextStyle style;
    style.pixelSize = c.pixelSize;
    style.bold = c.bold;
    style.scale = c.scale;
    off.backend().Clear(Color{0, 0, 0, 1});
    off.backend().DrawText(q.c, c.text, style, Color{1, 0.5F, 0.25F, 1});
    std::vector<unsigned> pixels;
    for (int r = 0; r < kH; ++r) {
      for (int x = 0; x < kW; ++x) {
        pixels.push_back(off.PixelAt(x, r));
      }
    }
    return pixels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pixelSize) + (c.bold ? " bold" : "") + " scaled " +
                 std::to_string(c.scale));
    std::string error;
    // A new surface for each case has drawn nothing before, while off_ carries on through the
    // whole loop with whatever it kept.
    auto fresh = Offscreen::Create(kW, kH, assets_.path().string(), error);
    ASSERT_NE(fresh, nullptr) << error;
    const std::vector<unsigned> expected = picture(*fresh, c);
    EXPECT_EQ(picture(*off_, c), expected);
  }
}

TEST_F(PaintBackendTest, ShrinkToFitKeepsLongTextInsideTheQuadWidth) {
  const Quad q = Box(50, 30, 100, 40);
  const std::string text = "a rather long line of text";
  TextStyle style;
  style.pixelSize = 30;
  backend().DrawText(q.c, text, style, Color{1, 1, 1, 1});
  // Proves that the text really is too wide for the 100 pixels; if it fitted anyway, the second
  // half of the test would show nothing.
  EXPECT_GT(Lit(0, 50, 0, kH) + Lit(150, kW, 0, kH), 0);  // overflows without shrinking

  backend().Clear(Color{0, 0, 0, 1});
  style.shrinkToFit = true;
  backend().DrawText(q.c, text, style, Color{1, 1, 1, 1});
  EXPECT_GT(LitTotal(), 50);
  EXPECT_EQ(Lit(50, 150, 0, kH), LitTotal());
}

TEST_F(PaintBackendTest, SpriteIsStretchedAndTinted) {
  WriteSprite("Green", 0xFF00FF00);
  const Quad q = Box(0, 0, 100, 100);
  backend().DrawSprite(q.c, "Green", Color{1, 1, 1, 1}, 0);
  // This pixel and the next are opposite corners of the quad. Exact green there means that
  // stretching 16 texels over 100 pixels does not fade the picture's edges.
  EXPECT_EQ(Pixel(0, kH - 1), 0x00FF00U);
  EXPECT_EQ(Pixel(99, 0), 0x00FF00U);
  EXPECT_EQ(Pixel(100, 50), kBlack);
  backend().DrawSprite(Box(100, 0, 100, 100).c, "Green", Color{1, 1, 1, 0.5F}, 0);
  // Half of full green over black is 127.5.
  EXPECT_NEAR(static_cast<int>((Pixel(150, 50) >> 8) & 0xFF), 128, 2);
}

// Turned pictures are mapped back texel by texel.
TEST_F(PaintBackendTest, TurnedSpritesAndTextsAreDrawnInTheirOrientation) {
  WriteSprite("Green", 0xFF00FF00);
  const float r = 40;  // a diamond of side 40√2 about (100, 50)
  const Quad diamond{{{100, 50 - r}, {100 - r, 50}, {100, 50 + r}, {100 + r, 50}}};
  backend().DrawSprite(diamond.c, "Green", Color{1, 1, 1, 1}, 0);
  EXPECT_EQ(Pixel(100, Row(50)), 0x00FF00U);
  EXPECT_EQ(Pixel(100, Row(50 + r - 10)), 0x00FF00U);
  EXPECT_EQ(Pixel(100 - 35, Row(50 + 35)), kBlack);  // corner of the bounding box
  EXPECT_EQ(Pixel(100 + 35, Row(50 - 35)), kBlack);

  backend().Clear(Color{0, 0, 0, 1});
  // Text along a quad turned a quarter: it reads upwards, so it is taller than wide.
  const Quad turned{{{120, 0}, {80, 0}, {80, 100}, {120, 100}}};
  TextStyle style;
  style.pixelSize = 24;
  backend().DrawText(turned.c, "Quarrow", style, Color{1, 1, 1, 1});
  int minX = kW, maxX = -1, minRow = kH, maxRow = -1;
  for (int row = 0; row < kH; ++row) {
    for (int x = 0; x < kW; ++x) {
      if (Pixel(x, row) != kBlack) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
      }
    }
  }
  // On a blank surface maxX is still -1 and minX still 200, so this stops before the bounds below
  // are compared.
  ASSERT_GE(maxX, minX) << "nothing drawn";
  EXPECT_GE(minX, 80);
  EXPECT_LE(maxX, 120);
  EXPECT_GT(maxRow - minRow, 2 * (maxX - minX));
}

TEST_F(PaintBackendTest, MirroredQuadMirrorsTheSprite) {
  Bitmap s = Bitmap::Unwritten(2, 1, true);
  ASSERT_FALSE(s.empty());
  s.Row(0)[0] = 0xFFFF0000;  // red on the left
  s.Row(0)[1] = 0xFF00FF00;
  std::string error;
  ASSERT_TRUE(SavePng(s, (assets_.path() / "Sprites" / "Halves.png").string(), error)) << error;
  const Quad upright = Box(0, 0, 100, 100);
  // Left and right corners trade places within each pair, while top and bottom stay as they are.
  const Quad mirrored{{upright.c[3], upright.c[2], upright.c[1], upright.c[0]}};  // scale x by −1
  backend().DrawSprite(upright.c, "Halves", Color{1, 1, 1, 1}, 0);
  EXPECT_EQ(Pixel(5, 50), 0xFF0000U);
  backend().DrawSprite(mirrored.c, "Halves", Color{1, 1, 1, 1}, 0);
  // The sprite is opaque and covers the same area, so it replaces the upright one without a Clear.
  // Columns 5 and 95 are far from the seam at 50.
  EXPECT_EQ(Pixel(5, 50), 0x00FF00U);
  EXPECT_EQ(Pixel(95, 50), 0xFF0000U);
}

TEST_F(PaintBackendTest, RoundedSpriteLeavesItsCornersClear) {
  WriteSprite("Green", 0xFF00FF00);
  backend().DrawSprite(Box(0, 0, 100, 100).c, "Green", Color{1, 1, 1, 1}, 30);
  EXPECT_EQ(Pixel(50, 50), 0x00FF00U);
  EXPECT_EQ(Pixel(0, 0), kBlack);
  EXPECT_EQ(Pixel(99, 99), kBlack);
  // The middle of the left side lies between the arcs, so it keeps its colour up to the edge.
  EXPECT_EQ(Pixel(0, 50), 0x00FF00U);
}

TEST_F(PaintBackendTest, MissingSpriteDrawsAPlaceholderAndWarnsOncePerName) {
  const LogCapture log;
  const Quad q = Box(0, 0, 50, 50);
  // Three draws of one missing name may warn only once; with the other name below that makes the
  // two warnings expected.
  for (int i = 0; i < 3; ++i) {
    backend().DrawSprite(q.c, "Nowhere", Color{1, 1, 1, 1}, 0);
  }
  backend().DrawSprite(Box(60, 0, 50, 50).c, "Elsewhere", Color{1, 1, 1, 1}, 0);
  // What the placeholder looks like is left open; it only has to be visible on black.
  EXPECT_NE(Pixel(25, Row(25)), kBlack);
  EXPECT_NE(Pixel(85, Row(25)), kBlack);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("Nowhere"));
  EXPECT_TRUE(log.Contains("Elsewhere"));
}

TEST_F(PaintBackendTest, PictureCachesStayBounded) {
  const Quad q = Box(0, 0, kW, kH);
  TextStyle style;
  style.pixelSize = 12;
  for (int i = 0; i < 1000; ++i) {
    backend().DrawText(q.c, std::to_string(i), style, Color{1, 1, 1, 1});
  }
  // Radii from 0.25 to 49.75 in quarter steps, all different and all below 50, half the quad's
  // shorter side, so none is cut down to the same shape as another.
  for (int r = 1; r < 200; ++r) {
    backend().FillQuad(q.c, Color{1, 1, 1, 1}, static_cast<float>(r) / 4);
  }
  // The limit is the room of the two text caches alone, so the 199 rounded fills get no allowance
  // of their own.
  EXPECT_LE(backend().CachedPictureCount(), Pictures::kTextCacheSize + Pictures::kStretchedTextCacheSize);
  // The 1000 different labels must have filled the text cache; a backend that kept nothing would
  // otherwise pass.
  EXPECT_GE(backend().CachedPictureCount(), Pictures::kTextCacheSize);
}

}  // namespace
}  // namespace quarrow
