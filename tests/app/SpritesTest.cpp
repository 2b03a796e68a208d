// The shipped sprites decode to the pixels the frames were drawn from before the game read
// PNGs itself.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/PngFile.h"

namespace quarrow {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// FNV-1a over the size and the ARGB words, row by row, low byte first.
std::uint64_t Checksum(const SDL_Surface& s) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFFU;
      h *= 1099511628211ULL;
    }
  };
  mix(static_cast<std::uint32_t>(s.w));
  mix(static_cast<std::uint32_t>(s.h));
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      mix(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch)[x]);
    }
  }
  return h;
}

// Every sprite decodes to the pixels that SDL_image's loader gave (converted to ARGB8888),
// which the drawn frames were made of.
TEST(SpritesTest, EverySpriteDecodesToTheReferencePixels) {
  struct Case {
    const char* name;
    std::uint64_t checksum;
  };
  const Case cases[] = {
      {"BoosterClearBrick", 0xa1eac0d1295360f3ULL},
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
      {"SoundOff", 0xa6df328ff5774da3ULL},
      {"SoundOn", 0x23a5177d2dfa9403ULL},
      {"Video", 0x94a4c968ebac1073ULL}
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const SurfacePtr picture(
        LoadPng(std::string(QUARROW_SOURCE_ASSETS_DIR) + "/Sprites/" + c.name + ".png", error));
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(Checksum(*picture), c.checksum);
  }
}

}  // namespace
}  // namespace quarrow
