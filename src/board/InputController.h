#pragma once
// The one hub through which player input reaches the board, and the three components that
// feed it: drags and releases on the board, touches on a column, and the arrow keys.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace quarrow {

class InputController : public Component {
 public:
  // Shared by all instances; handlers run synchronously in the order they were added.
  static Event<> Left;     // one column left
  static Event<> Right;    // one column right
  static Event<> Down;     // drop (or fire the armed booster)
  static Event<int> Move;  // go to this column index

 protected:
  static void OnLeft() { Left.Invoke(); }
  static void OnRight() { Right.Invoke(); }
  static void OnDown() { Down.Invoke(); }
  static void OnMove(int value) { Move.Invoke(value); }
};

// Turns drags on its area into sideways steps and a release into a drop.
class PointerInputController : public InputController,
                               public IPointerDownHandler,
                               public IPointerUpHandler,
                               public IPointerClickHandler,
                               public IDragHandler {
 public:
  float swipeThreshold = 20;  // screen pixels between press and release that make a swipe
  float moveThreshold = 80;   // screen pixels of drag that make one sideways step

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  Vector2 lastMoveCallback;
  bool isMoved = false;
};

// Sends the column under the pointer while it drags and when it is released. Only the
// board's column strips count: anything else under the pointer sends nothing.
class TapInputController : public InputController,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IDragHandler {
 public:
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  void SendColumnUnder(const PointerEventData& e);
};

// Left, right and down arrows, on the frame they are pressed.
class StandaloneInputController : public InputController {
 public:
  void Update() override;
};

}  // namespace quarrow
