#pragma once
// Small builders of the authored screens: placed rectangles and drawing layers.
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

}  // namespace quarrow::ScreenParts
