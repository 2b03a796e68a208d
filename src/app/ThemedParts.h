#pragma once
// Builders of themed pieces of the authored screens: bodies and labels that take the
// current theme's colours. Sizes are logical units of the 540 × 960 reference.
#include <optional>
#include <string>

#include "themes/ThemedViews.h"

namespace quarrow {

class GameObject;
class Image;
class Text;

namespace ThemedParts {

using Kind = SetThemeColor::ColorType;

// Themes the graphic on obj. With ownAlpha the graphic keeps that alpha under every theme.
SetThemeColor* Tint(GameObject* obj, Kind kind, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A rounded image themed from one slot.
Image* Body(GameObject* obj, Kind kind, float radius, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A text in the theme's text colour that shrinks to fit and lets pointer hits through.
Text* Label(GameObject* obj, const std::string& text, float size, bool bold,
            std::optional<float> ownAlpha = std::nullopt);
// A child label over the whole of its parent, 12 units in from either side.
Text* InnerLabel(GameObject* parent, const std::string& text, float size, bool bold);

}  // namespace ThemedParts
}  // namespace quarrow
