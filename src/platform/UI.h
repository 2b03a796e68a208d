#pragma once
// Canvases and widgets: image, text, button, toggle; the camera that clears the screen.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/Render.h"

namespace quarrow {

// A canvas groups the graphics below it. The root canvas (one without a canvas above it)
// scales the 540 × 960 logical layout to a portrait screen and the 960 × 720 one to a
// landscape screen (wider than tall); a nested canvas with overrideSorting
// draws its subtree in its own sortingOrder. Only graphics whose nearest canvas has a
// GraphicRaycaster can be hit by the pointer.
class Canvas : public Component {
 public:
  static constexpr Vector2 kReferenceResolution{540, 960};
  static constexpr Vector2 kLandscapeReferenceResolution{960, 720};
  Canvas();
  ~Canvas() override;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool overrideSorting = false;
  int sortingOrder = 0;
  Ref<class Camera> worldCamera;

  [[nodiscard]] bool isRootCanvas() const;
  // True while the screen is wider than tall: the root canvas then scales the landscape
  // reference, and screens lay themselves out for it.
  [[nodiscard]] static bool IsLandscape();
  // The reference the root canvas scales to the screen now.
  [[nodiscard]] static Vector2 CurrentReferenceResolution();
  // Screen pixels per logical unit of the root canvas.
  [[nodiscard]] static float ScaleFactor();
  // Below this scale the smallest text (14 units) falls under 10.5 pixels
  // (Screen::MinimumSize).
  static constexpr float kMinReadableScale = 0.75F;
  // Lays a root canvas over the whole screen. Called by the frame loop.
  void FitToScreen();
  // The sorting order this canvas draws in (its own when it overrides, else its parent's).
  [[nodiscard]] int EffectiveSortingOrder() const;

  void Awake() override;
};

// Makes the graphics of its canvas hittable.
class GraphicRaycaster : public Component {};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  // Draws the graphic over its object's rectangle. Called by the frame loop.
  virtual void Draw(RenderBackend& backend) const = 0;
  // The nearest canvas at or above this object.
  [[nodiscard]] Canvas* canvas() const;
};

class Image : public Graphic {
 public:
  std::string sprite;      // empty: a plain colour body
  float cornerRadius = 0;  // logical units
  void Draw(RenderBackend& backend) const override;
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 28;  // logical units
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  TextVAlign verticalAlignment = TextVAlign::Middle;
  bool shrinkToFit = false;
  void Draw(RenderBackend& backend) const override;
};

// A clickable control; darkens its target graphic while pressed.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Event<> onClick;
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object

  void Awake() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  // Restores the colour of a press that will never see its release.
  void OnDisable() override;
  // Clicks the button as the player would (used by scripts and tests).
  void Press();

 private:
  void Release();
  bool pressed_ = false;
  Color restColor_{};
};

// An on/off control; a click flips it. The optional graphic object is shown while on.
class Toggle : public Component, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  bool interactable = true;
  Ref<GameObject> graphic;

  [[nodiscard]] bool isOn() const { return isOn_; }
  // Notifies onValueChanged when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(const PointerEventData& e) override;
  void Awake() override;

 private:
  void Refresh();
  bool isOn_ = false;
};

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  Color backgroundColor{0, 0, 0, 1};
  // The first active camera tagged "MainCamera", else the first active camera; may be null.
  [[nodiscard]] static Camera* main();
};

// Canvases and cameras are looked up every frame; these answer from the few that exist
// instead of walking the scene, in the same hierarchy order.
template <class T>
std::vector<T*> FindObjectsOfType();
template <>
std::vector<Canvas*> FindObjectsOfType<Canvas>();
template <>
std::vector<Camera*> FindObjectsOfType<Camera>();

}  // namespace quarrow
