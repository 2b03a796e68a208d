#pragma once
// Internal: the look shared by the monetize button and the price label.
#include <string>

#include "platform/Math.h"
#include "platform/World.h"

namespace quarrow {

class GameObject;
class Text;

namespace MonetizeViews {
inline constexpr const char* kVideoSprite = "Video";
inline constexpr const char* kLoadingSprite = "Loading";

// A gold coin, side layout units across.
GameObject* CoinIcon(const char* name, GameObject* parent, float side);
// A video icon in the theme's text colour.
GameObject* VideoIcon(const char* name, GameObject* parent, float side);
// A themed text filling obj, not hit by the pointer.
Text* Caption(GameObject* obj, const std::string& text, float size, bool bold);
}  // namespace MonetizeViews

}  // namespace quarrow
