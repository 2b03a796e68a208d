// The accelerated renderer's back end, run on SDL's software renderer: it draws the pictures
// the painter draws, from the same decoded sprites and rasterised texts, in the same places.
#include "platform/sdl/SdlRenderBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "platform/paint/Offscreen.h"
#include "platform/paint/PngFile.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 240;
constexpr int kH = 160;

// The array sits in a struct so that Box can return it. Where Box(...).c is passed straight to a
// call, the temporary lives until that call has returned, but a pointer to it must not be kept
// longer.
struct Quad {
  Vector2 c[4];
};
// The corners run (x, y), (x, y + h), (x + w, y + h), (x + w, y): Box(10, 10, 100, 60) gives (10,
// 10), (10, 70), (110, 70), (110, 10).
Quad Box(float x, float y, float w, float h) { return {{{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}}}; }

// Holds two back ends that read the same temporary assets folder: one draws through an SDL
// software renderer into surface_, the other into an offscreen picture. Draw sends a scene to
// both, and Differing then compares them pixel by pixel.
class SdlRenderBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sdl::Load(error)) << error;
    fs::create_directories(assets_.path() / "Sprites");
    Bitmap sprite = Bitmap::Unwritten(16, 16, true);
    ASSERT_FALSE(sprite.empty());
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The halves have different colours so that a mirrored or shifted sprite changes pixels,
        // which a plain square would hide.
        sprite.Row(y)[x] = x < 8 ? 0xFFE04020U : 0xFF20C0E0U;  // two halves
      }
    }
    ASSERT_TRUE(SavePng(sprite, (assets_.path() / "Sprites" / "Halves.png").string(), error)) << error;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    gpu_ = std::make_unique<SdlRenderBackend>(renderer_, assets_.path().string());
    painter_ = Offscreen::Create(kW, kH, assets_.path().string(), error);
    ASSERT_NE(painter_, nullptr) << error;
  }
  void TearDown() override {
    // The back end was given the renderer and the renderer draws into the surface, so they go in
    // that order. A failed assertion in SetUp still leads here, hence the null checks.
    gpu_.reset();
    if (renderer_ != nullptr) {
      SDL_DestroyRenderer(renderer_);
    }
    if (surface_ != nullptr) {
      SDL_FreeSurface(surface_);
    }
  }

  // Draws the scene with both back ends.
  void Draw(const std::function<void(RenderBackend&)>& scene) {
    scene(*gpu_);
    // SDL may queue draw commands, and GpuPixel reads the surface's memory directly, so the queue
    // has to be carried out first.
    SDL_RenderFlush(renderer_);
    scene(painter_->backend());
  }
  [[nodiscard]] std::uint32_t GpuPixel(int x, int y) const {
    // The pitch is in bytes and rows may be padded, so the row step is pitch / 4 pixels, not kW.
    // The mask drops the top byte, which this format leaves unused.
    return static_cast<const std::uint32_t*>(surface_->pixels)[y * (surface_->pitch / 4) + x] & 0xFFFFFFU;
  }
  // Pixels where a channel differs by more than tolerance.
  int Differing(int tolerance) {
    int n = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t a = GpuPixel(x, y);
        const std::uint32_t b = painter_->PixelAt(x, y);
        for (int shift : {0, 8, 16}) {
          // The channels become signed before the subtraction, since an unsigned 10 - 20 would
          // wrap to a huge difference.
          if (std::abs(static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU)) > tolerance) {
            ++n;
            break;
          }
        }
      }
    }
    return n;
  }
  // Counts the pixels of the SDL picture that are not the background, so it means something only
  // after a Clear to 0x101820.
  int Lit() {
    int n = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        n += GpuPixel(x, y) != 0x101820U ? 1 : 0;
      }
    }
    return n;
  }

  test::TempDir assets_{"quarrow-gpu"};
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderBackend> gpu_;
  std::unique_ptr<Offscreen> painter_;
};

// Rasterisers differ at edges by a pixel here and there; anything misplaced, missing or
// wrongly coloured differs over whole areas.
TEST_F(SdlRenderBackendTest, DrawsWhatThePainterDraws) {
  struct Case {
    const char* name;
    std::function<void(RenderBackend&)> scene;
  };
  TextStyle label;
  label.pixelSize = 28;
  label.bold = true;
  TextStyle lines;
  lines.pixelSize = 14;
  lines.align = TextAlign::Left;
  const Case cases[] = {
      {"fills",
       [](RenderBackend& b) {
         b.FillQuad(Box(10, 10, 100, 60).c, Color{0.9F, 0.5F, 0.1F, 1}, 0);
         b.FillQuad(Box(60, 40, 120, 80).c, Color{0.2F, 0.6F, 1, 0.5F}, 0);
       }},
      {"rounded",
       [](RenderBackend& b) {
         b.FillQuad(Box(20, 20, 200, 120).c, Color{1, 1, 1, 1}, 24);
       }},
      {"sprite, tinted and rounded",
       [](RenderBackend& b) {
         b.DrawSprite(Box(10, 10, 96, 96).c, "Halves", Color{1, 1, 1, 1}, 0);
         b.DrawSprite(Box(120, 10, 96, 96).c, "Halves", Color{1, 0.5F, 0.5F, 0.75F}, 16);
       }},
      {"texts",
       [&](RenderBackend& b) {
         b.DrawText(Box(0, 80, kW, 60).c, "2,048", label, Color{1, 1, 1, 1});
         b.DrawText(Box(10, 10, 200, 60).c, "Best\nscore 12", lines, Color{1, 0.8F, 0.2F, 1});
       }},
      {"missing sprite",
       [](RenderBackend& b) {
         b.DrawSprite(Box(40, 40, 60, 60).c, "Nowhere", Color{1, 1, 1, 1}, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw([&](RenderBackend& b) {
      // These are the bytes 0x10, 0x18 and 0x20 that Lit takes for background; the two have to
      // change together.
      b.Clear(Color{16 / 255.0F, 24 / 255.0F, 32 / 255.0F, 1});
      c.scene(b);
    });
    // Two blank pictures would agree perfectly, so something must have been drawn. This holds for
    // the missing sprite too, which has to leave a visible mark.
    EXPECT_GT(Lit(), 400);
    // Fewer than 240 * 160 / 100 = 384 pixels may be off by more than 24 in some channel.
    EXPECT_LT(Differing(24), kW * kH / 100);
  }
}

TEST_F(SdlRenderBackendTest, TextureCachesStayBounded) {
  TextStyle style;
  style.pixelSize = 12;
  for (int i = 0; i < 1000; ++i) {
    gpu_->DrawText(Box(0, 0, kW, kH).c, std::to_string(i), style, Color{1, 1, 1, 1});
  }
  // 199 different corner radii, from 0.25 to 49.75, each on a box of the same size.
  for (int r = 1; r < 200; ++r) {
    gpu_->FillQuad(Box(0, 0, kW, kH).c, Color{1, 1, 1, 1}, static_cast<float>(r) / 4);
  }
  EXPECT_LE(gpu_->CachedTextureCount(), SdlRenderBackend::kTextTextureCacheSize + SdlRenderBackend::kMaskCacheSize);
  // The lower bound shows that textures are really kept: a cache that stored nothing would pass
  // the upper one.
  EXPECT_GE(gpu_->CachedTextureCount(), SdlRenderBackend::kTextTextureCacheSize);
}

}  // namespace
}  // namespace quarrow
