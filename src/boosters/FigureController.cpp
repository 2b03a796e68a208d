/*
 * Lets a figure of bricks be dragged and brings it home on release. The place shown is
 * targetPosition plus currentOffset, which Update writes each frame: dragging moves the target,
 * while the animations run on the offset and the scale. Press and release adjust the offset to the
 * new target, so each glide has a fixed starting place.
 */
#include "boosters/FigureController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "board/Brick.h"
#include "board/NumberedBrick.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace quarrow {

void FigureController::Awake() {
  rectangle = &transform();
  offset = {0, verticalOffset};
  // The place and scale found here are the home the figure returns to, so it must be laid out
  // before Awake.
  cachedPosition = rectangle->anchoredPosition;
  cachedScale = rectangle->localScale;
  targetPosition = cachedPosition;
}

void FigureController::Update() {
  if (IsInert()) {
    return;
  }
  rectangle->anchoredPosition = targetPosition + currentOffset;
}

void FigureController::StopAnimations() {
  StopRoutine(offsetAnimation_);
  StopRoutine(scaleAnimation_);
}

void FigureController::Animate(Vector2 from, Vector2 to, Vector3 scale) {
  currentOffset = from;
  offsetAnimation_ = StartRoutine(MoveHelper::DoLerp(from, to, [this](Vector2 v) { currentOffset = v; }));
  scaleAnimation_ = StartRoutine(MoveHelper::DoLocalScale(*rectangle, scale));
}

void FigureController::ResetPosition() {
  StopAnimations();
  targetPosition = cachedPosition;
  currentOffset = {0, 0};
  rectangle->localScale = cachedScale;
  rectangle->anchoredPosition = cachedPosition;
}

void FigureController::Rotate(float rotation) {
  rectangle->localEulerAngles.z = rotation;
  for (const Ref<Brick>& b : bricks) {
    if (Brick* brick = b.Get()) {
      // Turned back by the same angle, so the bricks stay upright while their places turn.
      brick->Rectangle().localEulerAngles.z = -rotation;
    }
  }
}

// Finds the anchored position at which the lowest brick is level with the pointer and the figure's
// pivot is at the pointer's x. Without a parent the screen point is used as it is.
Vector2 FigureController::ScreenPointToAnchoredPosition(Vector2 screenPoint) const {
  Vector2 local = screenPoint;
  Vector2 anchorPoint{};
  if (const GameObject* parent = gameObject()->parent()) {
    const RectTransform& p = parent->transform();
    local = p.ScreenPointToLocalPoint(screenPoint);
    // An anchored position counts from the anchor reference point, a local point from the
    // parent's pivot: the two agree when the figure is anchored at the parent's pivot.
    const Rect pr = p.rect();
    const RectTransform& t = *rectangle;
    // With a parent 400 wide and pivoted at its centre, and both anchors at its left edge, x is
    // -200, so a local x of 30 becomes 230.
    anchorPoint = {pr.x + pr.width * (t.anchorMin.x + (t.anchorMax.x - t.anchorMin.x) * t.pivot.x),
                   pr.y + pr.height * (t.anchorMin.y + (t.anchorMax.y - t.anchorMin.y) * t.pivot.y)};
  }
  const float rad = rectangle->localEulerAngles.z * std::numbers::pi_v<float> / 180.0F;
  const float sn = std::sin(rad);
  const float cs = std::cos(rad);
  float minY = std::numeric_limits<float>::max();
  for (const Ref<Brick>& b : bricks) {
    if (const Brick* brick = b.Get()) {
      const Vector2 at = brick->Rectangle().anchoredPosition;
      // The brick's height after the figure's turn: at 90 degrees a brick at (40, 0) counts as 40
      // high.
      minY = std::min(minY, at.x * sn + at.y * cs);
    }
  }
  if (minY == std::numeric_limits<float>::max()) {
    minY = 0;  // every brick is gone: hold the figure by its pivot
  }
  return {local.x - anchorPoint.x, local.y - anchorPoint.y - minY};
}

void FigureController::OnPointerDown(const PointerEventData& e) {
  if (IsInert()) {
    return;
  }
  gameObject()->SetAsLastSibling();
  targetPosition = ScreenPointToAnchoredPosition(e.position);
  StopAnimations();
  // The first offset cancels the jump of the target: home (0, 0) and target (30, 10) give (-30,
  // -10), so the figure sets out from home.
  Animate(cachedPosition - targetPosition, offset, {1, 1, 1});
}

void FigureController::OnDrag(const PointerEventData& e) {
  if (IsInert()) {
    return;
  }
  targetPosition = ScreenPointToAnchoredPosition(e.position);
}

void FigureController::OnPointerUp(const PointerEventData& /*e*/) {
  if (isBlocked) {
    return;
  }
  // Listeners are told before the return starts, while the target is still where the figure was
  // dropped.
  if (!bricks.empty()) {
    PointerUp.Invoke(this);
  }
  StopAnimations();
  // Must come before the target changes: it moves the distance from home into the offset. Home (0,
  // 0), target (30, 10) and offset (0, 50) give (30, 60), the same place as before.
  currentOffset = targetPosition - cachedPosition + currentOffset;
  targetPosition = cachedPosition;
  Animate(currentOffset, {0, 0}, cachedScale);
}

void FigureController::OnPointerClick(const PointerEventData& /*e*/) {
  if (!bricks.empty()) {
    PointerClick.Invoke(this);
  }
}

}  // namespace quarrow
