#pragma once
// The button that the Enter key presses while its dialog is shown.
#include "platform/Component.h"

namespace quarrow {

class Button;

// Sits on an object with a Button. While several are shown, Enter presses the one of the
// dialog drawn on top (the highest sorting order, the later in the hierarchy on a tie).
class DefaultButton : public Component {
 public:
  // The default button Enter would press now, or null when no dialog offers one.
  [[nodiscard]] static DefaultButton* Topmost();
  [[nodiscard]] Button* button() const;

  void Update() override;
};

}  // namespace quarrow
