#pragma once
// Components that give scene elements the current theme's colours and follow changes.
#include "platform/Component.h"
#include "themes/ThemeController.h"
#include "themes/ThemePreset.h"

namespace quarrow {

class SetThemeColor : public Component {
 public:
  enum class ColorType : std::int32_t {
    Text = 0,
    Background = 1,
    Field = 2,
    Label = 3,
    Sprite = 4,
    Empty = 5,
    Button = 6
  };

  ColorType colorType = ColorType::Text;
  std::int32_t index = 0;
  bool setAlpha = true;

  // Colours the graphic (text or image) on this object from the chosen slot.
  void UpdateColor(const ThemePreset& theme);
  // Restyles a level button: type outside 1 … 6 means Text; difficulty 1 writes type and
  // index into DifficultyController's simple element, 2 into its infinite one, any other
  // writes nothing; then this element re-applies the current theme.
  void SetColorTypeAndIndex(int difficulty, int type, int colorIndex);

  void OnEnable() override;
  void OnDisable() override;

 private:
  ScopedConnection<const ThemePreset&> themeConnection_;
};

// Puts the theme's background picture and tint on the image of this object.
class SetThemeBackground : public Component {
 public:
  Ref<class Image> image;
  void UpdateColor(const ThemePreset& theme);
  void Start() override;
  void OnDestroy() override;

 private:
  ScopedConnection<const ThemePreset&> themeConnection_;
};

// Clears the camera of this object with the theme's background colour.
class SetCameraColor : public Component {
 public:
  void UpdateColor(const ThemePreset& theme);
  void Start() override;
  void OnDestroy() override;

 private:
  ScopedConnection<const ThemePreset&> themeConnection_;
};

}  // namespace quarrow
