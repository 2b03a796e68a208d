#pragma once
// Texts rasterised with FreeType in the game's two faces, regular and bold, as pictures the
// painter copies (or a renderer makes textures of).
#include <memory>
#include <string>
#include <string_view>

#include "platform/Render.h"
#include "platform/paint/Bitmap.h"

namespace quarrow {

class TextRasterizer {
 public:
  static constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Sizes above this are rasterised at it.
  static constexpr int kMaxPixelSize = 512;

  // The faces are read from these files when first needed.
  explicit TextRasterizer(std::string regularPath = kRegularFontPath, std::string boldPath = kBoldFontPath);
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  // text (UTF-8) at pixelSize (pixels per em) as a new picture with alpha: white, its alpha
  // the glyphs' coverage. Lines break at '\n' only, each placed by align within the widest.
  // Empty for an empty text, or when the face cannot be read (logged once per face).
  [[nodiscard]] Bitmap Render(std::string_view text, int pixelSize, bool bold, TextAlign align);

  // Whether pairs of glyphs are kerned from the face's kerning table. Off by default: the
  // game's layout (centring, shrink-to-fit, label sizes) was tuned on unkerned texts.
  void SetKerning(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarrow
