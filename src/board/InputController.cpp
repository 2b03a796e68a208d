/*
 * Translates pointer and key input into the static Left, Right, Down and Move events, whose
 * handlers run before the raising call returns. A press resets the pointer state that later drags,
 * the release and the click read. A cancelled press stays cancelled until the next one, which also
 * silences the tap component beside it. Keys are polled once per frame instead.
 */
#include "board/InputController.h"

#include <algorithm>

#include "board/GameController_Quarrow.h"
#include "platform/DefaultButton.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

Event<> InputController::Left;
Event<> InputController::Right;
Event<> InputController::Down;
Event<int> InputController::Move;

namespace {
// A zero or negative repeatInterval would keep the loop in Steps from ending; this floor makes
// each pass advance.
constexpr float kMinRepeatInterval = 0.01F;
}  // namespace

// ---------------------------------------------------------------- pointer

void PointerInputController::OnPointerDown(const PointerEventData& e) {
  isMoved = false;
  lastMoveCallback = e.position;
  pressed_ = true;
  cancelled_ = false;
}

void PointerInputController::Update() {
  if (pressed_ && !cancelled_ && Input::GetKeyDown(KeyCode::Escape)) {
    cancelled_ = true;
    // This Escape calls off the press; it opens no menu.
    Input::ConsumeKey(KeyCode::Escape);
  }
}

bool PointerInputController::OverBoard(Vector2 screen) const {
  const auto* board = FindObjectOfType<GameController_Quarrow>();
  if (board == nullptr) {
    // Without a board no release counts as outside, yet OnPointerUp still sends no drop, as it
    // needs a board too.
    return true;
  }
  const GameObject* area = board->fieldBackGround ? board->fieldBackGround.Get() : board->fieldTransform.Get();
  return area == nullptr || area->transform().ContainsScreenPoint(screen);
}

void PointerInputController::OnDrag(const PointerEventData& e) {
  if (cancelled_) {
    return;
  }
  // Measured from the last step, not the last event, so slow drags add up. With a threshold of 80,
  // a press at 100 does nothing at 150 and steps right at 185, the new origin; one jump of 200
  // still gives a single step.
  const float d = e.position.x - lastMoveCallback.x;
  if (d >= moveThreshold) {
    OnRight();
  } else if (d <= -moveThreshold) {
    OnLeft();
  } else {
    return;
  }
  isMoved = true;
  lastMoveCallback = e.position;
}

void PointerInputController::OnPointerUp(const PointerEventData& e) {
  pressed_ = false;
  if (!cancelled_ && e.dragging && !OverBoard(e.position)) {
    cancelled_ = true;
  }
  if (cancelled_) {
    return;
  }
  const auto* board = FindObjectOfType<GameController_Quarrow>();
  // A selected booster suppresses the drop on release; OnPointerClick has no such check, so a
  // click can still raise Down.
  if (board != nullptr && !board->isBoosterSelected) {
    OnDown();
  }
}

void PointerInputController::OnPointerClick(const PointerEventData& e) {
  if (isMoved || cancelled_) {
    return;
  }
  // Catches swipes too short for moveThreshold: 50 pixels to the right step once here, while
  // exactly 20 still raises Down.
  const float d = e.position.x - e.pressPosition.x;
  if (d > swipeThreshold) {
    OnRight();
  } else if (d < -swipeThreshold) {
    OnLeft();
  } else {
    OnDown();
  }
}

// ---------------------------------------------------------------- tap

void TapInputController::OnPointerDown(const PointerEventData& /*e*/) {}

void TapInputController::OnDrag(const PointerEventData& e) { SendColumnUnder(e); }

void TapInputController::OnPointerUp(const PointerEventData& e) { SendColumnUnder(e); }

void TapInputController::SendColumnUnder(const PointerEventData& e) {
  if (const auto* pointer = GetComponent<PointerInputController>(); pointer != nullptr && pointer->IsCancelled()) {
    return;
  }
  const GameObject* under = e.pointerCurrentRaycast.Get();
  if (under == nullptr || under->parent() == nullptr) {
    return;
  }
  // A sibling index of anything but a column strip (the board's background, a button
  // beside the board) is no column.
  const auto* board = FindObjectOfType<GameController_Quarrow>();
  if (board == nullptr || under->parent() != board->columnsParent.Get()) {
    return;
  }
  OnMove(under->GetSiblingIndex());
}

// ---------------------------------------------------------------- keys

int StandaloneInputController::Steps(Repeat& r) {
  if (Input::GetKeyDown(r.key)) {
    r.active = true;
    r.held = 0;
    r.nextAt = repeatDelay;
    return 1;
  }
  r.active = r.active && Input::GetKey(r.key);
  if (!r.active) {
    return 0;
  }
  r.held += Time::unscaledDeltaTime();
  int steps = 0;
  // At most one repeat per frame: a hitch does not fling the brick across the board.
  if (r.held >= r.nextAt) {
    ++steps;
    const float interval = std::max(repeatInterval, kMinRepeatInterval);
    // Skips the repeats a long frame missed: with held at 0.5, nextAt at 0.3 and an interval of
    // 0.08, nextAt ends at 0.54, yet one step is returned.
    while (r.nextAt <= r.held) {
      r.nextAt += interval;
    }
  }
  return steps;
}

void StandaloneInputController::Update() {
  // Keys reach the board past any overlay; a frozen game (paused, locked) ignores them.
  if (Time::timeScale() == 0) {
    // A key held through a pause repeats only after a fresh press.
    left_.active = right_.active = false;
    return;
  }
  for (int i = Steps(left_); i > 0; --i) {
    OnLeft();
  }
  for (int i = Steps(right_); i > 0; --i) {
    OnRight();
  }
  const bool enter = Input::GetKeyDown(KeyCode::Return) && DefaultButton::Topmost() == nullptr;
  // Tested after the arrows, so a step and a drop pressed in the same frame are sent in that
  // order.
  if (enter || Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::UpArrow) ||
      Input::GetKeyDown(KeyCode::Space)) {
    OnDown();
  }
}

}  // namespace quarrow
