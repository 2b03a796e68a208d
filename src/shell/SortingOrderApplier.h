#pragma once
// Gives its object a drawing layer of its own (a canvas that overrides the sorting order,
// with a pointer hit tester so the object stays clickable there), and takes it away again.
#include "platform/Component.h"

namespace quarrow {

class Canvas;
class GraphicRaycaster;

class SortingOrderApplier : public Component {
 public:
  Ref<Canvas> canvas;
  Ref<GraphicRaycaster> raycaster;

  void SetSortingOrder(int sortingOrder);
  // The object falls back to its parent's drawing order. A canvas or hit tester that the
  // object carried before the first raise stays, with its own sorting restored.
  void Hide();

  void Awake() override;

 private:
  bool ownsCanvas_ = false;
  bool ownsRaycaster_ = false;
  bool authoredOverride_ = false;
  int authoredOrder_ = 0;
};

}  // namespace quarrow
