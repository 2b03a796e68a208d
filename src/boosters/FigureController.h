#pragma once
// A draggable figure: a group of bricks the player picks up from its slot, drags over a
// board that uses figures, and releases. The board decides on PointerUp whether the figure
// is placed (it may then empty or block it); otherwise the figure glides back to its slot.
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace quarrow {

class Brick;
class RectTransform;

class FigureController : public Component,
                         public IPointerDownHandler,
                         public IDragHandler,
                         public IPointerUpHandler,
                         public IPointerClickHandler {
 public:
  // How far above the pointer the figure is held while dragged, in the parent's units.
  float verticalOffset = 0;
  // Filled by the board that builds the figure; an empty list makes the figure inert.
  std::vector<Ref<Brick>> bricks;
  Event<FigureController*> PointerUp;
  Event<FigureController*> PointerClick;

  [[nodiscard]] bool IsBlocked() const { return isBlocked; }
  void SetIsBlocked(bool value) { isBlocked = value; }
  [[nodiscard]] Vector2 CachedPosition() const { return cachedPosition; }
  [[nodiscard]] Vector3 CachedScale() const { return cachedScale; }
  [[nodiscard]] Vector2 TargetPosition() const { return targetPosition; }
  [[nodiscard]] Vector2 CurrentOffset() const { return currentOffset; }

  // Stops the animations and puts the figure back in its slot at slot scale.
  void ResetPosition();
  // Turns the figure by `rotation` degrees in the plane and its bricks back, so that their
  // numbers stay upright.
  void Rotate(float rotation);
  // The anchored position that holds the figure at a screen point (pixels, origin
  // bottom-left): its lowest brick centre, after rotation, at the pointer's height.
  [[nodiscard]] Vector2 ScreenPointToAnchoredPosition(Vector2 screenPoint) const;

  void Awake() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  [[nodiscard]] bool IsInert() const { return bricks.empty() || isBlocked; }
  void StopAnimations();
  // Animates currentOffset from `from` to `to`, and the scale to `scale`, over 0.1 s.
  void Animate(Vector2 from, Vector2 to, Vector3 scale);

  RectTransform* rectangle = nullptr;
  Vector2 offset;
  Vector2 cachedPosition;
  Vector3 cachedScale{1, 1, 1};
  bool isBlocked = false;
  Vector2 targetPosition;
  Vector2 currentOffset;
  RoutineId offsetAnimation_ = 0;
  RoutineId scaleAnimation_ = 0;
};

}  // namespace quarrow
