// The shipped sprites decode to the pixels the frames were drawn from before the game read
// PNGs itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/paint/PngFile.h"

namespace quarrow {
namespace {

// FNV-1a over the size and the ARGB words, row by row, low byte first.
std::uint64_t Checksum(const Bitmap& s) {
  std::uint64_t h = 1469598103934665603ULL;
  // Mixes one 32-bit word into the running hash, a byte at a time: xor first, then multiply. The
  // product wraps around at 64 bits, which is well defined for unsigned numbers. The stored
  // checksums depend on this exact order and on both constants, so a change to either means new
  // values for the whole table.
  auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      // Shifting picks the bytes by value and not by memory layout, so the result is the same on
      // every machine. The word 0x00000102 gives 0x02, 0x01, 0 and 0.
      h ^= (v >> (8 * i)) & 0xFFU;
      h *= 1099511628211ULL;
    }
  };
  // The size goes in before the pixels, so that a 2 × 3 and a 3 × 2 picture with the same run of
  // pixels get different checksums.
  mix(static_cast<std::uint32_t>(s.width()));
  mix(static_cast<std::uint32_t>(s.height()));
  // The rows form the outer loop. Swapping the two loops would visit the same pixels in another
  // order and give another checksum.
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      mix(s.At(x, y));
    }
  }
  return h;
}

// Every sprite decodes to the pixels that SDL_image's loader gave (converted to ARGB8888),
// which the drawn frames were made of.
TEST(SpritesTest, EverySpriteDecodesToTheReferencePixels) {
  // The name is the file name without its folder and extension, and it also labels a failure.
  struct Case {
    const char* name;
    std::uint64_t checksum;
  };
  // The list is written out by hand and the folder is not scanned, so a new sprite is checked only
  // once it has an entry here. A sprite that is redrawn on purpose needs a new checksum, because a
  // change in a single pixel is meant to fail.
  const Case cases[] = {{"BoosterClearBrick", 0xa1eac0d1295360f3ULL},
                        {"BoosterClearHorizontalLine", 0x998e5442760d74d3ULL},
                        {"BoosterClearNumber", 0x9f9c5667f67e7913ULL},
                        {"BoosterClearVerticalLine", 0x6943c2ed316b6a93ULL},
                        {"BoosterExplosion", 0x04d17f5bc1a423ceULL},
                        {"BoosterUndo", 0x45f18b0da096a408ULL},
                        {"Loading", 0xda8f84a03f1fbf03ULL},
                        {"Pips01", 0xb47c4ca9acdff933ULL},
                        {"Pips02", 0x749178bdb9587c03ULL},
                        {"Pips03", 0x05703bf8536caa53ULL},
                        {"Pips04", 0xeff1b00a36138723ULL},
                        {"Pips05", 0x2165f639d25eed73ULL},
                        {"Pips06", 0x7e5bce72d94d8643ULL},
                        {"Pips07", 0x33b2d8149aa146d3ULL},
                        {"Pips08", 0x8834e5c264c7e2c3ULL},
                        {"Pips09", 0x757faebfbed73293ULL},
                        {"Pips10", 0x3677f76e34a37ec3ULL},
                        {"Pips11", 0x8aa74e4c45c21513ULL},
                        {"Pips12", 0x6ddd5a2d969b2a63ULL},
                        {"Pips13", 0x28529d892398f2f3ULL},
                        {"Pips14", 0xaffe299d93d0a2c3ULL},
                        {"Pips15", 0xee6bc7cc06c950d3ULL},
                        {"Pips16", 0x961501100e1c9653ULL},
                        {"Pips17", 0xfc420a3a6a3df203ULL},
                        {"Pips18", 0x575e817f07e4bf53ULL},
                        {"Pips19", 0xbdb1fbb5dd66ee63ULL},
                        {"Pips20", 0xb7e030af68cce4f3ULL},
                        {"Pips21", 0x96cdd2e65d11dac3ULL},
                        {"Pips22", 0x1d3065f4696f3af3ULL},
                        {"Pips23", 0x8b166e4dd34f6903ULL},
                        {"Pips24", 0x092416087dddf273ULL},
                        {"Pips25", 0x7003100e00d3d603ULL},
                        {"Pips26", 0x358fd03200f69cf3ULL},
                        {"Pips27", 0x1b15f47dc88e29abULL},
                        {"Pips28", 0xf0de77e6cb2507dbULL},
                        {"Pips29", 0xe26b49ebe1635ad3ULL},
                        {"Pips30", 0x8a96921103c80e83ULL},
                        {"Pips31", 0x952d7ddaab84f633ULL},
                        {"Pips32", 0x4855fb8cccf0862bULL},
                        {"Pips33", 0x08b98bb9e0aa7adbULL},
                        {"Pips34", 0xa6cca5324f8952f3ULL},
                        {"Pips35", 0x907801a292fdc2a3ULL},
                        {"Pips36", 0x8ab0d8cf7c746123ULL},
                        {"Pips37", 0xa3f20a06c390c0e3ULL},
                        {"Pips38", 0x5061ce5af9789a73ULL},
                        {"Pips39", 0x9744596f52deba93ULL},
                        {"Pips40", 0xddbbcd256cd93423ULL},
                        {"Pips41", 0xd6e37f1a056a3ad3ULL},
                        {"Pips42", 0xc8c232dbf0f01a2bULL},
                        {"Pips43", 0xd3193f5070d7d5dbULL},
                        {"Pips44", 0x7ea194643b0ddb93ULL},
                        {"Pips45", 0x4b927bddfafa5883ULL},
                        {"Pips46", 0xc1808b0205baae63ULL},
                        {"Pips47", 0x5cfab394e485b393ULL},
                        {"Pips48", 0x6e7f96d1a9e9f9a3ULL},
                        {"Pips49", 0xae27f546968621d3ULL},
                        {"Pips50", 0x6dbab0235b2d0f63ULL},
                        {"Pips51", 0x49380bbdd6f90463ULL},
                        {"Pips52", 0x064e18890faa8af3ULL},
                        {"Pips53", 0x33d06e98c63377c3ULL},
                        {"Pips54", 0xbdf6e587eb6e4fd3ULL},
                        {"Pips55", 0xe2eaf5fb42895423ULL},
                        {"Pips56", 0x80c11f5ccbbb78b3ULL},
                        {"Pips57", 0x207da27d2a8a44d3ULL},
                        {"Pips58", 0x65d76b43c92e3ee3ULL},
                        {"Pips59", 0x918d69c4c52b7623ULL},
                        {"Pips60", 0x49bf09d59cf57bf3ULL},
                        {"SoundOff", 0xa6df328ff5774da3ULL},
                        {"SoundOn", 0x23a5177d2dfa9403ULL},
                        {"Video", 0x94a4c968ebac1073ULL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // For "Pips07" this reads Sprites/Pips07.png below the source assets folder. A file that
    // cannot be read comes back as an empty picture, with the reason in error.
    const Bitmap picture = LoadPng(std::string(QUARROW_SOURCE_ASSETS_DIR) + "/Sprites/" + c.name + ".png", error);
    // An empty picture ends the whole test here, while the two checks below only record a failure
    // and let the remaining sprites be compared.
    ASSERT_FALSE(picture.empty()) << error;
    // The checksum covers only the size and the pixel words, so the picture's alpha flag needs a
    // check of its own.
    EXPECT_TRUE(picture.alpha());
    EXPECT_EQ(Checksum(picture), c.checksum);
  }
}

}  // namespace
}  // namespace quarrow
