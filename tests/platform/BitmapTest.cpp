#include "platform/paint/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace quarrow {
namespace {

// Pictures come from malloc, frames for offscreen use are mapped apart in whole huge pages:
// sizes below and above a huge page's, and a 4K frame.
struct Size {
  int width;
  int height;
};
const Size kSizes[] = {{3, 5}, {511, 512}, {512, 512}, {540, 960}, {1024, 512}, {1025, 513}, {2160, 3840}};

// Every pixel of b, first to last row, equal to value (stops at the first that is not).
::testing::AssertionResult AllPixels(const Bitmap& b, std::uint32_t value) {
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.At(x, y) != value) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << b.At(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BitmapTest, PicturesOfEverySizeHoldEveryPixelAndOutliveMoves) {
  std::vector<Bitmap> kept;
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    Bitmap zero = Bitmap::Filled(s.width, s.height, false, 0);
    ASSERT_FALSE(zero.empty());
    EXPECT_EQ(zero.stride(), s.width);
    EXPECT_TRUE(AllPixels(zero, 0));
    Bitmap frame = Bitmap::Frame(s.width, s.height);
    ASSERT_FALSE(frame.empty());
    EXPECT_FALSE(frame.alpha());
    EXPECT_TRUE(AllPixels(frame, 0));
    frame.Row(s.height - 1)[s.width - 1] = 7;
    kept.push_back(std::move(frame));
    const Bitmap grey = Bitmap::Filled(s.width, s.height, true, 0x80808080U);
    EXPECT_TRUE(AllPixels(grey, 0x80808080U));

    // Written to the last byte, copied, then moved about: the pixels go with the picture.
    Bitmap written = Bitmap::Unwritten(s.width, s.height, true);
    ASSERT_FALSE(written.empty());
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        written.Row(y)[x] = static_cast<std::uint32_t>(y * s.width + x);
      }
    }
    Bitmap copy = written.Copy();
    Bitmap moved = std::move(written);
    EXPECT_TRUE(written.empty());  // NOLINT(bugprone-use-after-move): a moved-from picture is empty
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        ASSERT_EQ(copy.At(x, y), static_cast<std::uint32_t>(y * s.width + x));
        ASSERT_EQ(moved.At(x, y), copy.At(x, y));
      }
    }
    zero = std::move(moved);  // the zeroed picture's pixels are freed here
    EXPECT_EQ(zero.At(s.width - 1, s.height - 1), static_cast<std::uint32_t>(s.height * s.width - 1));
    kept.push_back(std::move(zero));
  }
  // Freed in an order of their own, after pictures of other sizes came and went.
  while (!kept.empty()) {
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2));
  }
}

TEST(BitmapTest, SizesOutOfRangeGiveAnEmptyPicture) {
  for (const Size s : {Size{0, 5}, Size{5, -1}, Size{1 << 16, 1 << 16}}) {
    EXPECT_TRUE(Bitmap::Unwritten(s.width, s.height, false).empty()) << s.width << "x" << s.height;
    EXPECT_TRUE(Bitmap::Filled(s.width, s.height, false, 0).empty()) << s.width << "x" << s.height;
    EXPECT_TRUE(Bitmap::Filled(s.width, s.height, false, 7).empty()) << s.width << "x" << s.height;
    EXPECT_TRUE(Bitmap::Frame(s.width, s.height).empty()) << s.width << "x" << s.height;
  }
}

}  // namespace
}  // namespace quarrow
