#include "app/ThemedParts.h"

#include "app/ScreenParts.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace quarrow::ThemedParts {

using ScreenParts::Stretched;

SetThemeColor* Tint(GameObject* obj, Kind kind, int index, std::optional<float> ownAlpha) {
  auto* tint = obj->AddComponent<SetThemeColor>();
  tint->colorType = kind;
  tint->index = index;
  if (ownAlpha) {
    tint->setAlpha = false;
    if (auto* g = obj->GetComponent<Graphic>()) {
      g->color.a = *ownAlpha;
    }
  }
  return tint;
}

Image* Body(GameObject* obj, Kind kind, float radius, int index, std::optional<float> ownAlpha) {
  auto* image = obj->AddComponent<Image>();
  image->cornerRadius = radius;
  Tint(obj, kind, index, ownAlpha);
  return image;
}

Text* Label(GameObject* obj, const std::string& text, float size, bool bold, std::optional<float> ownAlpha) {
  auto* label = obj->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->bold = bold;
  label->raycastTarget = false;
  label->shrinkToFit = true;
  Tint(obj, Kind::Text, 0, ownAlpha);
  return label;
}

Text* InnerLabel(GameObject* parent, const std::string& text, float size, bool bold) {
  GameObject* obj = Stretched("Label", parent);
  obj->transform().sizeDelta = {-24, 0};
  return Label(obj, text, size, bold);
}

}  // namespace quarrow::ThemedParts
