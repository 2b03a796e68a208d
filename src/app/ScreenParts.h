#pragma once
// Building blocks of the authored screens: objects placed in their parent, themed bodies and
// labels. Sizes and offsets are logical units of the 540 × 960 reference.
#include <optional>
#include <string>

#include "platform/Math.h"
#include "themes/ThemedViews.h"

namespace quarrow {

class GameObject;
class Image;
class Text;

namespace screen {

using Kind = SetThemeColor::ColorType;

GameObject* Node(const char* name, GameObject* parent);
// An object anchored at one point of its parent, with its pivot at that point.
GameObject* Pinned(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset = {});
GameObject* Stretched(const char* name, GameObject* parent);
// Themes the graphic on obj. With ownAlpha the graphic keeps that alpha under every theme.
SetThemeColor* Tint(GameObject* obj, Kind kind, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A rounded image themed from one slot.
Image* Body(GameObject* obj, Kind kind, float radius, int index = 0, std::optional<float> ownAlpha = std::nullopt);
// A text in the theme's text colour that shrinks to fit and lets pointer hits through.
Text* Label(GameObject* obj, const std::string& text, float size, bool bold,
            std::optional<float> ownAlpha = std::nullopt);
// A child label over the whole of its parent, 12 units in from either side.
Text* InnerLabel(GameObject* parent, const std::string& text, float size, bool bold);

}  // namespace screen
}  // namespace quarrow
