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

// Turns drags on its area into sideways steps and a release into a drop. A press ends
// without a drop when Escape is pressed while it is held, or when a drag is released
// outside the board's background.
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
  void Update() override;

  // The press in progress (or the one just released) was called off: it sends nothing more.
  [[nodiscard]] bool IsCancelled() const { return cancelled_; }

 private:
  [[nodiscard]] bool OverBoard(Vector2 screen) const;

  Vector2 lastMoveCallback;
  bool isMoved = false;
  bool pressed_ = false;
  bool cancelled_ = false;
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

// Left and right arrows step the brick, repeating while held: the first repeat after
// repeatDelay, then one every repeatInterval (unscaled seconds). Down, Up, Space and Enter
// drop, once per frame however many are pressed; Enter is left to the dialog shown when
// one has a default button.
class StandaloneInputController : public InputController {
 public:
  float repeatDelay = 0.3F;
  float repeatInterval = 0.08F;

  void Update() override;

 private:
  struct Repeat {
    KeyCode key;
    bool active = false;  // pressed while play ran, and still held
    float held = 0;       // seconds since the press
    float nextAt = 0;     // held time of the next repeat
  };
  // Steps due this frame for one arrow.
  int Steps(Repeat& r);

  Repeat left_{KeyCode::LeftArrow};
  Repeat right_{KeyCode::RightArrow};
};

}  // namespace quarrow
