#include "board/InputController.h"

#include "board/GameController_Quarrow.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace quarrow {

Event<> InputController::Left;
Event<> InputController::Right;
Event<> InputController::Down;
Event<int> InputController::Move;

// ---------------------------------------------------------------- pointer

void PointerInputController::OnPointerDown(const PointerEventData& e) {
  isMoved = false;
  lastMoveCallback = e.position;
}

void PointerInputController::OnDrag(const PointerEventData& e) {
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

void PointerInputController::OnPointerUp(const PointerEventData& /*e*/) {
  const auto* board = FindObjectOfType<GameController_Quarrow>();
  if (board != nullptr && !board->isBoosterSelected) {
    OnDown();
  }
}

void PointerInputController::OnPointerClick(const PointerEventData& e) {
  if (isMoved) {
    return;
  }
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

void StandaloneInputController::Update() {
  // Keys reach the board past any overlay; a frozen game (paused, locked) ignores them.
  if (Time::timeScale() == 0) {
    return;
  }
  if (Input::GetKeyDown(KeyCode::LeftArrow)) {
    OnLeft();
  }
  if (Input::GetKeyDown(KeyCode::RightArrow)) {
    OnRight();
  }
  if (Input::GetKeyDown(KeyCode::DownArrow)) {
    OnDown();
  }
}

}  // namespace quarrow
