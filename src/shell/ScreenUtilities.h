#pragma once
// Small components the screens are built from. Each works on the object it sits on.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace quarrow {

class Button;
class Canvas;
class Text;
class Toggle;

// Shows content while showToggle is on; each hide button switches the toggle off.
// Derived panels override Show/Hide (and Awake, calling this one first).
class Panel : public Component {
 public:
  Ref<Toggle> showToggle;
  std::vector<Ref<Button>> hideButtons;
  Ref<GameObject> content;

  virtual void Show();
  virtual void Hide();
  void OnOptionsToggleClick(bool value);

  void Awake() override;
  void OnDestroy() override;

 private:
  ScopedConnection<bool> toggleConnection_;
  std::vector<ScopedConnection<>> hideConnections_;
};

// Freezes play (time scale 0) while enabled; enabling and disabling leaves it at 1.
class Pause : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Quits the application when the button on this object is clicked.
class QuitButton : public Component {
 public:
  static void OnClick();
  void Start() override;
};

// Marks a panel shown over the open menu: the back key hides the panel and leaves the menu
// open, so that a second press closes the menu.
class ClosedByBackKey : public Component {};

// The back key (escape) switches the toggle on this object: an open toggle closes, a
// closed one opens; an open toggle with a ClosedByBackKey panel shown hides that first.
class QuitToggle : public Component {
 public:
  bool slide = false;

  void OnEscap(bool value);
  void Update() override;
};

// Ends the current game and reloads the scene, where the board starts a new game.
class RestartButton : public Component {
 public:
  static void OnClick();
  void Start() override;
};

// Opens url with the system's link handler when the button on this object is clicked.
class OpenUrlButton : public Component {
 public:
  std::string url;

  void OnClick();
  void Start() override;
};

// Anchors this rectangle to the screen's safe area, once, on creation.
class SafeArea : public Component {
 public:
  RectTransform* rectangle = nullptr;
  Rect safeArea;  // pixels, origin bottom-left
  Vector2 minAnchor;
  Vector2 maxAnchor;

  void Awake() override;
};

// Gives the first canvas on this object or below it the main camera.
class SetCameraToCanvas : public Component {
 public:
  [[nodiscard]] Canvas* GetCanvas();
  void Start() override;

 private:
  Ref<Canvas> canvas;
};

// Makes the text on this object blink: up at 1 alpha per second, down at 1/0.7 per
// second, between 0.1 and 1. Disabling leaves it fully opaque.
class AlphaFlashing : public Component {
 public:
  Ref<Text> text;
  float alpha = 1;
  RoutineId blinking = 0;

  // One frame of the blink routine; it runs until the component is disabled.
  bool Blinking(Text* target);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool fadingIn_ = true;
};

// Spins this object about its vertical axis at 100 degrees per second.
class Rotate : public Component {
 public:
  Vector3 angle;

  void Start() override;
  void Update() override;
};

}  // namespace quarrow
