#include "shell/SortingOrderApplier.h"

#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

void SortingOrderApplier::Awake() {
  canvas = GetComponent<Canvas>();
  raycaster = GetComponent<GraphicRaycaster>();
  if (const Canvas* authored = canvas.Get()) {
    authoredOverride_ = authored->overrideSorting;
    authoredOrder_ = authored->sortingOrder;
  }
}

void SortingOrderApplier::SetSortingOrder(int sortingOrder) {
  // A second raise only moves the layer: one canvas per object is enough.
  Canvas* layer = canvas.Get();
  if (layer == nullptr) {
    layer = gameObject()->AddComponent<Canvas>();
    canvas = layer;
    ownsCanvas_ = true;
  }
  layer->overrideSorting = true;
  layer->sortingOrder = sortingOrder;
  if (!raycaster) {
    raycaster = gameObject()->AddComponent<GraphicRaycaster>();
    ownsRaycaster_ = true;
  }
}

void SortingOrderApplier::Hide() {
  if (ownsRaycaster_) {
    if (GraphicRaycaster* r = raycaster.Get()) {
      quarrow::Destroy(r);
    }
    raycaster.Reset();
    ownsRaycaster_ = false;
  }
  if (ownsCanvas_) {
    if (Canvas* c = canvas.Get()) {
      // Drawn and hit-tested in the parent's order from now on, not only once the deferred
      // destroy has run.
      c->overrideSorting = false;
      quarrow::Destroy(c);
    }
    canvas.Reset();
    ownsCanvas_ = false;
  } else if (Canvas* authored = canvas.Get()) {
    authored->overrideSorting = authoredOverride_;
    authored->sortingOrder = authoredOrder_;
  }
}

}  // namespace quarrow
