#pragma once
// What a drawing back end must provide. Coordinates are screen pixels, origin bottom-left,
// y up; a quad is given by its four corners bottom-left, top-left, top-right, bottom-right.
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace quarrow {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
  float pixelSize = 16;  // font size in screen pixels
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool shrinkToFit = false;  // reduce the size until the text fits the quad's width
  // The text is rasterised at pixelSize and drawn stretched by this factor.
  float scale = 1;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void Clear(Color color) = 0;
  // cornerRadius in pixels; 0 for a sharp quad.
  virtual void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) = 0;
  // A picture from assets/Sprites/<name>.png, stretched over the quad and tinted.
  virtual void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) = 0;
  virtual void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) = 0;
};

}  // namespace quarrow
