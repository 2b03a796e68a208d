#pragma once
// The plain view of a board piece: a body image that reports clicks.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"

namespace quarrow {

class Image;

class Brick : public Component, public IPointerClickHandler {
 public:
  Event<Brick*> PointerClick;
  Ref<Image> sprite;  // the body; its colour comes from the theme

  // The brick's own rectangle, cached on creation.
  [[nodiscard]] RectTransform& Rectangle() const { return rectangle_ != nullptr ? *rectangle_ : transform(); }

  void Awake() override;
  void OnPointerClick(const PointerEventData& e) override;
  // Destroys the brick's scene object (at the end of the frame).
  void Destroy();

 private:
  RectTransform* rectangle_ = nullptr;
};

}  // namespace quarrow
