/*
 * Serves pictures from least-recently-used caches keyed by strings that spell out what makes each
 * result differ; a miss makes the picture and inserts it. Sprites are decoded once, and their
 * resized or rounded copies are derived from the caller's base bitmap. PlaceText picks a
 * rasterisation through RenderedText and computes where it lands, and StretchedText can then
 * derive a copy from that entry. Returned pointers refer to pictures the caches own, so none may
 * be held across Clear.
 */
#include "platform/paint/Pictures.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/paint/Painter.h"
#include "platform/paint/PngFile.h"
#include "platform/paint/Quads.h"

namespace quarrow {

const Bitmap* Pictures::Sprite(const std::string& name) {
  if (Bitmap* found = sprites_.Find(name)) {
    return found;
  }
  // Failed names are remembered apart from the cache, so a missing file costs one disk attempt and
  // not one per frame.
  if (missingSprites_.contains(name)) {
    return nullptr;
  }
  const std::string path = assetsDir_ + "/Sprites/" + name + ".png";
  std::string error = "no name";
  // An empty name never reaches the disk and keeps the preset error text.
  Bitmap pixels = name.empty() ? Bitmap() : LoadPng(path, error);
  if (pixels.empty()) {
    missingSprites_.insert(name);
    Debug::LogWarning("missing sprite \"" + name + "\" (" + path + "): " + error);
    return nullptr;
  }
  return &sprites_.Insert(name, std::move(pixels));
}

const Bitmap* Pictures::ResizedSprite(const std::string& name, const Bitmap& base, int width, int height, int radius) {
  // Only the name stands for base in the key, so base must be that name's sprite: another bitmap
  // under the same name would get the first one's copy.
  const std::string key =
      name + '\x1f' + std::to_string(width) + 'x' + std::to_string(height) + 'r' + std::to_string(radius);
  if (Bitmap* found = resized_.Find(key)) {
    return found;
  }
  Bitmap pixels = Painter::Resized(base, width, height);
  if (pixels.empty()) {
    return nullptr;
  }
  // Rounded after resizing, so the radius counts output pixels and the corners are not scaled.
  if (radius > 0) {
    Painter::RoundCorners(pixels, static_cast<float>(radius));
  }
  return &resized_.Insert(key, std::move(pixels));
}

const Bitmap* Pictures::RoundedSprite(const std::string& name, const Bitmap& base, int texelRadius) {
  // Shares sprites_ with the plain sprites; the separator keeps "name" and its rounded copies
  // apart.
  const std::string key = name + '\x1f' + std::to_string(texelRadius);
  if (Bitmap* found = sprites_.Find(key)) {
    return found;
  }
  Bitmap pixels = base.Copy();
  if (pixels.empty()) {
    return nullptr;
  }
  Painter::RoundCorners(pixels, static_cast<float>(texelRadius));
  return &sprites_.Insert(key, std::move(pixels));
}

const Pictures::Text* Pictures::RenderedText(std::string_view text, int pixelSize, bool bold, TextAlign align) {
  const bool multiline = text.find('\n') != std::string_view::npos;
  std::string key(text);
  key += '\x1f';
  key += std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  // Alignment only matters between lines, so a single-line text shares one entry across all
  // alignments.
  if (multiline) {
    key += static_cast<char>('0' + static_cast<int>(align));
  }
  if (Text* found = texts_.Find(key)) {
    return found;
  }
  Bitmap pixels = rasterizer_.Render(text, pixelSize, bold, align);
  if (pixels.empty()) {
    return nullptr;
  }
  return &texts_.Insert(key, Text{key, std::move(pixels)});
}

std::optional<Pictures::TextPlacement> Pictures::PlaceText(const Vector2 corners[4], std::string_view text,
                                                           const TextStyle& style, Color color) {
  const float w = quads::Length(corners[3] - corners[0]);
  const float h = quads::Length(corners[1] - corners[0]);
  // The negated comparisons also turn away NaN, which would pass a plain "< 1" test.
  if (text.empty() || quads::DrawsNothing(corners, w, h, color.a) || !(style.pixelSize >= 1) || !(style.scale > 0)) {
    return std::nullopt;
  }
  // The quad's width in the rasterisation's pixels.
  const float room = w / style.scale;
  int size = std::min(TextRasterizer::kMaxPixelSize, static_cast<int>(std::lround(style.pixelSize)));
  const Text* entry = RenderedText(text, size, style.bold, style.align);
  if (entry == nullptr) {
    return std::nullopt;
  }
  if (style.shrinkToFit && static_cast<float>(entry->pixels.width()) > room) {
    // Glyph widths do not scale exactly with the size: step down until it fits.
    size = std::max(1, static_cast<int>(static_cast<float>(size) * room / static_cast<float>(entry->pixels.width())));
    entry = RenderedText(text, size, style.bold, style.align);
    while (entry != nullptr && static_cast<float>(entry->pixels.width()) > room && size > 1) {
      entry = RenderedText(text, --size, style.bold, style.align);
    }
    if (entry == nullptr) {
      return std::nullopt;
    }
  }
  const float tw = std::round(static_cast<float>(entry->pixels.width()) * style.scale);
  const float th = std::round(static_cast<float>(entry->pixels.height()) * style.scale);
  float u0 = 0;
  // Left keeps 0. Text wider than the quad gives a negative start: w 100 and tw 120 centre at -10.
  if (style.align == TextAlign::Center) {
    u0 = (w - tw) / 2;
  }
  if (style.align == TextAlign::Right) {
    u0 = w - tw;
  }
  float v0 = (h - th) / 2;
  if (style.valign == TextVAlign::Top) {
    // v runs up from the bottom edge, so the top is the larger offset.
    v0 = h - th;
  }
  if (style.valign == TextVAlign::Bottom) {
    v0 = 0;
  }
  // Whole pixels keep glyphs sharp under nearest sampling.
  u0 = std::round(u0);
  v0 = std::round(v0);
  return TextPlacement{entry, u0, v0, u0 + tw, v0 + th};
}

const Bitmap* Pictures::StretchedText(const Text& entry, int width, int height) {
  std::string key = entry.key;
  key += '\x1f';
  key += std::to_string(width);
  key += 'x';
  key += std::to_string(height);
  if (Bitmap* found = stretchedTexts_.Find(key)) {
    return found;
  }
  Bitmap pixels = Painter::Stretched(entry.pixels, width, height);
  if (pixels.empty()) {
    // The fallback is not cached, so the next call tries to stretch again.
    return &entry.pixels;
  }
  return &stretchedTexts_.Insert(key, std::move(pixels));
}

// missingSprites_ stays, so names that failed are not tried again.
void Pictures::Clear() {
  texts_.Clear();
  sprites_.Clear();
  resized_.Clear();
  stretchedTexts_.Clear();
}

}  // namespace quarrow
