#pragma once
// The pictures frames are drawn from: sprites decoded from <assetsDir>/Sprites/<name>.png,
// texts rasterised in white, and the copies of both resized to where they land, each made
// once and kept for the frames after it (bounded, least recently used dropped first). The
// back ends that paint one output share one set: a window's frame and its kept lower layer
// draw the same pictures.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/Render.h"
#include "platform/paint/Bitmap.h"
#include "platform/paint/LruCache.h"
#include "platform/paint/TextRasterizer.h"

namespace quarrow {

class Pictures {
 public:
  // Entries each cache keeps at most.
  static constexpr std::size_t kTextCacheSize = 384;
  static constexpr std::size_t kSpriteCacheSize = 128;
  static constexpr std::size_t kResizedCacheSize = 128;
  static constexpr std::size_t kStretchedTextCacheSize = 96;

  struct Text {
    std::string key;  // the text, its size, weight and alignment: one rasterisation
    Bitmap pixels;    // white, alpha the coverage
  };
  // Where a text lands in its quad: its rasterisation and the part of the quad it covers, in
  // pixels from the quad's bottom-left corner along its edges.
  struct TextPlacement {
    const Text* entry = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };

  explicit Pictures(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // The decoded sprite; null (with one warning per name) when it cannot be read.
  const Bitmap* Sprite(const std::string& name);
  // The sprite resized to width × height output pixels (Painter::Resized) with corners of
  // radius pixels; null when memory runs out.
  const Bitmap* ResizedSprite(const std::string& name, const Bitmap& base, int width, int height, int radius);
  // The sprite at its own size with corners rounded by texelRadius texels.
  const Bitmap* RoundedSprite(const std::string& name, const Bitmap& base, int texelRadius);

  // text rasterised at pixelSize; null when it cannot be.
  const Text* RenderedText(std::string_view text, int pixelSize, bool bold, TextAlign align);
  // The text of style in the quad, fitted and aligned; nullopt when nothing is drawn.
  std::optional<TextPlacement> PlaceText(const Vector2 corners[4], std::string_view text, const TextStyle& style,
                                         Color color);
  // entry's pixels stretched to width × height (Painter::Stretched), made once; entry's
  // own pixels when memory runs out (stretched while drawn instead).
  const Bitmap* StretchedText(const Text& entry, int width, int height);

  // Drops every kept picture.
  void Clear();
  [[nodiscard]] std::size_t size() const {
    return texts_.size() + sprites_.size() + resized_.size() + stretchedTexts_.size();
  }

 private:
  std::string assetsDir_;
  TextRasterizer rasterizer_;
  LruCache<std::string, Text> texts_{kTextCacheSize};
  LruCache<std::string, Bitmap> sprites_{kSpriteCacheSize};
  LruCache<std::string, Bitmap> resized_{kResizedCacheSize};
  // Labels drawn at a size between their rasterisations (Text steps sizes by a sixth of an
  // octave) are stretched once, not every frame.
  LruCache<std::string, Bitmap> stretchedTexts_{kStretchedTextCacheSize};
  std::unordered_set<std::string> missingSprites_;
};

}  // namespace quarrow
