#pragma once
// Builders of themed pieces of the authored screens: bodies and labels that take the
// current theme's colours. Sizes are logical units of the 540 × 960 reference.
#include <optional>
#include <string>

#include "platform/Math.h"
#include "themes/ThemedViews.h"

namespace quarrow {

class Button;
class GameObject;
class Image;
class Text;
class Toggle;

namespace ThemedParts {

using Kind = SetThemeColor::ColorType;

// The same under every theme: the dimming behind a modal card, the alpha of captions over
// the theme's text colour, and text on an accent body.
inline constexpr Color kScrim{0, 0, 0, 0.62F};
inline constexpr float kCaptionAlpha = 0.62F;
inline constexpr Color kOnAccent{1, 1, 1, 1};

// Themes the graphic on obj. With ownAlpha the graphic keeps that alpha under every theme.
SetThemeColor* Tint(GameObject* obj, Kind kind, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A rounded image themed from one slot.
Image* Body(GameObject* obj, Kind kind, float radius, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A text in the theme's text colour that shrinks to fit and lets pointer hits through.
Text* Label(GameObject* obj, const std::string& text, float size, bool bold,
            std::optional<float> ownAlpha = std::nullopt);
// A text in kOnAccent, whatever the theme, that shrinks to fit and lets pointer hits through.
Text* AccentLabel(GameObject* obj, const std::string& text, float size, bool bold);
// A child label over the whole of its parent, 12 units in from either side.
Text* InnerLabel(GameObject* parent, const std::string& text, float size, bool bold);

// A rounded button pinned at anchor of parent: the accent body with a bold caption
// (primary) or the quiet one.
Button* CardButton(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset,
                   const std::string& caption, bool primary, float captionSize = 24);

// Rows stacked down a card from its top edge, in logical units.
class Rows {
 public:
  explicit Rows(float top) : y_(top) {}
  // The top of the next row, height tall; the row after it starts gap further down.
  float Next(float height, float gap = 14) {
    const float top = y_;
    y_ += height + gap;
    return top;
  }
  void Skip(float space) { y_ += space; }
  // From the card's top edge to below the last row's gap: the card's height.
  [[nodiscard]] float Height() const { return y_; }

 private:
  float y_;
};

// A modal card over the whole of its panel. The scrim takes the clicks that would reach
// what lies below; the themed card is centred, size.y 0 until its rows are known.
struct Modal {
  GameObject* panel = nullptr;
  Button* scrim = nullptr;
  GameObject* card = nullptr;
};
Modal ScrimAndCard(GameObject* panel, const char* scrimName, const char* cardName, Vector2 size);
// A hidden panel over the whole of parent, with its scrim and card.
Modal HiddenModal(GameObject* parent, const char* name, const char* scrimName, const char* cardName, Vector2 size);
// A hidden panel over the open menu, on menuContent: put away whenever menuToggle switches,
// and closed by the back key before the menu is.
Modal MenuPanel(GameObject* menuContent, Toggle* menuToggle, const char* name, const char* scrimName,
                const char* cardName, float width);

}  // namespace ThemedParts
}  // namespace quarrow
