/*
 * Paints graphics, background images and the camera from the current theme. Each component applies
 * the theme once and subscribes to changes, so both the first paint and later ones go through its
 * UpdateColor. SetThemeColor is connected between OnEnable and OnDisable; it misses changes while
 * disabled and catches up when enabled again. The other two stay connected from Start to
 * OnDestroy.
 */
#include "themes/ThemedViews.h"

#include <string>

#include "platform/Log.h"
#include "platform/UI.h"
#include "progress/LevelType.h"

namespace quarrow {

void SetThemeColor::UpdateColor(const ThemePreset& theme) {
  Graphic* graphic = GetComponent<Graphic>();
  if (graphic == nullptr) {
    return;
  }
  Color c;
  switch (colorType) {
    case ColorType::Text:
      c = theme.text;
      break;
    case ColorType::Background:
      c = theme.backgroundColor;
      break;
    case ColorType::Field:
      c = theme.fieldColor;
      break;
    case ColorType::Label:
      c = PaletteAt(theme.labelColors, index);
      break;
    case ColorType::Sprite:
      c = PaletteAt(theme.spriteColors, index);
      break;
    case ColorType::Empty:
      c = theme.emptyColor;
      break;
    case ColorType::Button:
      c = PaletteAt(theme.buttonColors, index);
      break;
    // The enum has a fixed underlying type, so a stored number outside the listed values can get
    // here. It is logged and the graphic keeps its colour.
    default:
      Debug::LogError("SetThemeColor on " + gameObject()->name + ": colour type " +
                      std::to_string(static_cast<int>(colorType)) + " does not exist");
      return;
  }
  // With setAlpha off only the hue follows the theme: a graphic at alpha 0.3 stays at 0.3.
  if (!setAlpha) {
    c.a = graphic->color.a;
  }
  graphic->color = c;
}

void SetThemeColor::SetColorTypeAndIndex(int difficulty, int type, int colorIndex) {
  // 6 gives Button, while 7, 0 and negative numbers give Text.
  const ColorType newType = (type >= 1 && type <= 6) ? static_cast<ColorType>(type) : ColorType::Text;
  if (difficulty == 1 || difficulty == 2) {
    if (DifficultyController* controller = DifficultyController::Instance()) {
      SetThemeColor* target = (difficulty == 1 ? controller->simple : controller->infinite).Get();
      if (target != nullptr) {
        target->colorType = newType;
        target->index = colorIndex;
      }
    }
  }
  // Repaints this component from its own slot. A different element written above takes its new
  // slot at its next UpdateColor.
  UpdateColor(ThemeController::Instance().CurrentTheme());
}

void SetThemeColor::OnEnable() {
  ThemeController& controller = ThemeController::Instance();
  // Ends a connection left from an earlier enable before a new one is made.
  themeConnection_.Disconnect();
  themeConnection_ = controller.SubscribeThemeChanged([this](const ThemePreset& t) { UpdateColor(t); });
  UpdateColor(controller.CurrentTheme());
}

void SetThemeColor::OnDisable() { themeConnection_.Disconnect(); }

void SetThemeBackground::UpdateColor(const ThemePreset& theme) {
  Image* target = image.Get();
  if (target == nullptr) {
    return;
  }
  target->sprite = theme.backgroundSprite;
  target->color = theme.backgroundColor;
}

void SetThemeBackground::Start() {
  // Must come before UpdateColor, which returns without painting while image is unset.
  image = GetComponent<Image>();
  ThemeController& controller = ThemeController::Instance();
  UpdateColor(controller.CurrentTheme());
  themeConnection_ = controller.SubscribeThemeChanged([this](const ThemePreset& t) { UpdateColor(t); });
}

void SetThemeBackground::OnDestroy() { themeConnection_.Disconnect(); }

void SetCameraColor::UpdateColor(const ThemePreset& theme) {
  if (Camera* camera = GetComponent<Camera>()) {
    camera->backgroundColor = theme.backgroundColor;
  }
}

void SetCameraColor::Start() {
  ThemeController& controller = ThemeController::Instance();
  UpdateColor(controller.CurrentTheme());
  themeConnection_ = controller.SubscribeThemeChanged([this](const ThemePreset& t) { UpdateColor(t); });
}

void SetCameraColor::OnDestroy() { themeConnection_.Disconnect(); }

}  // namespace quarrow
