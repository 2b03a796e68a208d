#pragma once
// Keys (per frame) and pointer notifications (delivered by the event system to the
// topmost object under the pointer that handles them, searching up through its parents).
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace quarrow {

class GameObject;

enum class KeyCode { LeftArrow, RightArrow, DownArrow, UpArrow, Escape, Space, Return, Count };

namespace Input {
[[nodiscard]] bool GetKeyDown(KeyCode key);  // pressed in this frame
[[nodiscard]] bool GetKeyUp(KeyCode key);    // released in this frame
[[nodiscard]] bool GetKey(KeyCode key);      // held
// Marks this frame's press of key as handled: later readers see neither this press nor
// its release, so one key press does one thing.
void ConsumeKey(KeyCode key);
// The characters typed in this frame (UTF-8), a backspace as '\b'.
[[nodiscard]] const std::string& inputString();
}  // namespace Input

// Positions are screen pixels, origin bottom-left.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;                          // since the previous notification
  Ref<GameObject> pointerCurrentRaycast;  // the topmost object under the pointer, if any
  Ref<GameObject> pointerPress;           // the object that received the press
  bool dragging = false;
};

// Handlers are found by interface on the components of the handling object; every
// component of that object with the interface receives the notification.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// A release over the pressed object that did not turn into a drag. Arrives after the up.
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
// Each pointer motion once the press has moved past the drag threshold.
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace quarrow
