#pragma once
// Small builders of the authored screens: placed rectangles and drawing layers.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace quarrow::ScreenParts {

// An object anchored at one point of its parent, with its pivot at that point.
inline GameObject* Pinned(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset = {}) {
  GameObject* obj = GameObject::Create(name, parent);
  RectTransform& t = obj->transform();
  t.anchorMin = anchor;
  t.anchorMax = anchor;
  t.pivot = anchor;
  t.sizeDelta = size;
  t.anchoredPosition = offset;
  return obj;
}

inline GameObject* Stretched(const char* name, GameObject* parent) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().StretchToParent();
  return obj;
}

// A child over the whole of canvas that draws, and takes pointer hits, in its own order.
inline GameObject* Layer(const char* name, GameObject* canvas, int sortingOrder) {
  GameObject* layer = Stretched(name, canvas);
  auto* c = layer->AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = sortingOrder;
  layer->AddComponent<GraphicRaycaster>();
  return layer;
}

// Each click on button sets obj's active flag to active (a panel's opener and its close).
inline void SetsActive(Button* button, GameObject* obj, bool active) {
  button->onClick.Add([target = Ref<GameObject>(obj), active] {
    if (GameObject* o = target.Get()) {
      o->SetActive(active);
    }
  });
}

// Hides its object whenever the toggle switches either way, so that a panel over the menu
// card is put away when the menu opens or closes.
class HiddenOnToggle : public Component {
 public:
  Ref<Toggle> toggle;
  void Start() override {
    if (Toggle* t = toggle.Get()) {
      changed_ = t->onValueChanged.Connect([this](bool /*on*/) { gameObject()->SetActive(false); });
    }
  }

 private:
  ScopedConnection<bool> changed_;
};

}  // namespace quarrow::ScreenParts
