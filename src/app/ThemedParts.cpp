/*
 * Each piece is a graphic component paired with a SetThemeColor that names its colour slot. Body
 * and Label add the graphic first and then call Tint, which looks that graphic up on the same
 * object; AccentLabel alone goes without a tint. Buttons and modal cards are layered on these, and
 * MenuPanel reaches ScrimAndCard through HiddenModal, so all three work on one panel object. No
 * state is kept between calls.
 */
#include "app/ThemedParts.h"

#include "app/ScreenParts.h"
#include "platform/GameObject.h"
#include "platform/UI.h"
#include "shell/ScreenUtilities.h"

namespace quarrow::ThemedParts {

using ScreenParts::Stretched;

SetThemeColor* Tint(GameObject* obj, Kind kind, int index, std::optional<float> ownAlpha) {
  auto* tint = obj->AddComponent<SetThemeColor>();
  tint->colorType = kind;
  tint->index = index;
  // The graphic has to be on obj already, because its alpha is written once, here. With setAlpha
  // off the tint leaves that value alone, so a caption at 0.62 stays at 0.62 when the theme
  // changes.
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

namespace {

// A text that shrinks to fit and lets pointer hits through, in the default colour.
Text* FittedText(GameObject* obj, const std::string& text, float size, bool bold) {
  auto* label = obj->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->bold = bold;
  label->raycastTarget = false;
  label->shrinkToFit = true;
  return label;
}

}  // namespace

Text* Label(GameObject* obj, const std::string& text, float size, bool bold, std::optional<float> ownAlpha) {
  Text* label = FittedText(obj, text, size, bold);
  Tint(obj, Kind::Text, 0, ownAlpha);
  return label;
}

Text* AccentLabel(GameObject* obj, const std::string& text, float size, bool bold) {
  Text* label = FittedText(obj, text, size, bold);
  // Set directly and without Tint, since a SetThemeColor on this object would replace the fixed
  // colour.
  label->color = kOnAccent;
  return label;
}

Text* InnerLabel(GameObject* parent, const std::string& text, float size, bool bold) {
  GameObject* obj = Stretched("Label", parent);
  // The label is stretched, so sizeDelta is relative to the parent: under a button 200 wide the
  // text gets 176.
  obj->transform().sizeDelta = {-24, 0};
  return Label(obj, text, size, bold);
}

Button* CardButton(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset,
                   const std::string& caption, bool primary, float captionSize) {
  GameObject* obj = ScreenParts::Pinned(name, parent, anchor, size, offset);
  // The primary look is slot 1 of Kind::Button, the quiet one slot 0 of Kind::Empty.
  Body(obj, primary ? Kind::Button : Kind::Empty, 16, primary ? 1 : 0);
  auto* button = obj->AddComponent<Button>();
  InnerLabel(obj, caption, captionSize, primary);
  return button;
}

Modal ScrimAndCard(GameObject* panel, const char* scrimName, const char* cardName, Vector2 size) {
  Modal modal;
  modal.panel = panel;
  // Created before the card, so that the card, as the later sibling, lies over it.
  GameObject* scrim = Stretched(scrimName, panel);
  scrim->AddComponent<Image>()->color = kScrim;
  modal.scrim = scrim->AddComponent<Button>();
  modal.card = ScreenParts::Pinned(cardName, panel, {0.5F, 0.5F}, size);
  Body(modal.card, Kind::Field, 28);
  return modal;
}

Modal HiddenModal(GameObject* parent, const char* name, const char* scrimName, const char* cardName, Vector2 size) {
  GameObject* panel = Stretched(name, parent);
  // Switched off before it gets children, so nothing built inside shows until the panel is opened.
  panel->SetActive(false);
  return ScrimAndCard(panel, scrimName, cardName, size);
}

Modal MenuPanel(GameObject* menuContent, Toggle* menuToggle, const char* name, const char* scrimName,
                const char* cardName, float width) {
  const Modal modal = HiddenModal(menuContent, name, scrimName, cardName, {width, 0});
  modal.panel->AddComponent<ScreenParts::HiddenOnToggle>()->toggle = menuToggle;
  modal.panel->AddComponent<ClosedByBackKey>();
  return modal;
}

}  // namespace quarrow::ThemedParts
