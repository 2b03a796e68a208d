#include "platform/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/Application.h"
#include "platform/World.h"

namespace quarrow {

namespace {

// How much a pressed button's colour keeps of its brightness.
constexpr float kPressedShade = 0.85F;

Canvas* ParentCanvas(const GameObject& obj) {
  const GameObject* p = obj.parent();
  return p != nullptr ? p->GetComponentInParent<Canvas>() : nullptr;
}

struct ScreenQuad {
  Vector2 corners[4];
  float width = 0;   // bottom edge length in pixels
  float height = 0;  // left edge length in pixels
  float scale = 1;   // pixels per logical unit (the smaller axis)
  float scaleY = 1;  // pixels per logical unit vertically
};

ScreenQuad QuadOf(const RectTransform& t) {
  ScreenQuad q;
  Vector3 world[4];
  t.GetWorldCorners(world);
  for (int i = 0; i < 4; ++i) {
    q.corners[i] = world[i].xy();
  }
  const Vector2 right = q.corners[3] - q.corners[0];
  const Vector2 up = q.corners[1] - q.corners[0];
  q.width = std::hypot(right.x, right.y);
  q.height = std::hypot(up.x, up.y);
  const Affine2D m = t.LocalToWorld();
  q.scale = std::min(m.ScaleX(), m.ScaleY());
  q.scaleY = m.ScaleY();
  return q;
}

// Below this many pixels a side counts as collapsed.
constexpr float kMinSide = 1e-3F;

}  // namespace

// ---------------------------------------------------------------- canvas

Vector2Int Screen::MinimumSize(bool landscape) {
  const Vector2 reference = landscape ? Canvas::kLandscapeReferenceResolution : Canvas::kReferenceResolution;
  return {static_cast<int>(std::ceil(reference.x * Canvas::kMinReadableScale)),
          static_cast<int>(std::ceil(reference.y * Canvas::kMinReadableScale))};
}

bool Canvas::isRootCanvas() const { return ParentCanvas(*gameObject()) == nullptr; }

bool Canvas::IsLandscape() { return Screen::width() > Screen::height(); }

Vector2 Canvas::CurrentReferenceResolution() {
  return IsLandscape() ? kLandscapeReferenceResolution : kReferenceResolution;
}

float Canvas::ScaleFactor() {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  const Vector2 reference = CurrentReferenceResolution();
  const float s = std::min(w / reference.x, h / reference.y);
  // A window with no area (minimised) keeps a usable scale instead of dividing by zero.
  return s > 0 ? s : 1.0F;
}

void Canvas::FitToScreen() {
  if (!isRootCanvas()) {
    return;
  }
  const float s = ScaleFactor();
  RectTransform& t = transform();
  t.anchorMin = {0, 0};
  t.anchorMax = {0, 0};
  t.pivot = {0, 0};
  t.anchoredPosition = {0, 0};
  t.localEulerAngles = {};
  t.sizeDelta = {static_cast<float>(std::max(Screen::width(), 0)) / s,
                 static_cast<float>(std::max(Screen::height(), 0)) / s};
  t.localScale = {s, s, 1};
}

int Canvas::EffectiveSortingOrder() const {
  if (overrideSorting) {
    return sortingOrder;
  }
  const Canvas* parent = ParentCanvas(*gameObject());
  return parent != nullptr ? parent->EffectiveSortingOrder() : sortingOrder;
}

void Canvas::Awake() {
  if (isRootCanvas()) {
    FitToScreen();
  }
}

// ---------------------------------------------------------------- graphics

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

void Image::Draw(RenderBackend& backend) const {
  if (color.a <= 0) {
    return;
  }
  ScreenQuad q = QuadOf(transform());
  if (q.width < kMinSide || q.height < kMinSide) {
    return;
  }
  const float radius = std::clamp(cornerRadius * q.scale, 0.0F, std::min(q.width, q.height) / 2);
  if (sprite.empty()) {
    backend.FillQuad(q.corners, color, radius);
  } else {
    backend.DrawSprite(q.corners, sprite, color, radius);
  }
}

void Text::Draw(RenderBackend& backend) const {
  if (color.a <= 0 || text.empty()) {
    return;
  }
  ScreenQuad q = QuadOf(transform());
  if (q.width < kMinSide || q.height < kMinSide) {
    return;
  }
  // Rasterised at its size at rest, or while its transform is scaled (a pulse, a squash)
  // at the nearest sixth of an octave from it, stretched the rest of the way: an animated
  // label reuses a few rasterisations instead of needing a new one every frame.
  const float canvasScale = Canvas::ScaleFactor();
  const float relative = q.scaleY / canvasScale;
  if (!(relative > 0) || !std::isfinite(relative)) {
    return;
  }
  constexpr float kStepsPerOctave = 6;
  const float step = std::exp2(std::round(std::log2(relative) * kStepsPerOctave) / kStepsPerOctave);
  TextStyle style;
  style.pixelSize = fontSize * canvasScale * step;
  style.scale = relative / step;
  if (style.pixelSize <= 0) {
    return;
  }
  style.bold = bold;
  style.align = alignment;
  style.valign = verticalAlignment;
  style.shrinkToFit = shrinkToFit;
  backend.DrawText(q.corners, text, style, color);
}

// ---------------------------------------------------------------- button

void Button::Awake() {
  if (!targetGraphic) {
    targetGraphic = GetComponent<Graphic>();
  }
}

void Button::OnPointerDown(const PointerEventData& /*e*/) {
  if (!interactable || pressed_) {
    return;
  }
  Graphic* g = targetGraphic.Get();
  if (g == nullptr) {
    return;
  }
  pressed_ = true;
  restColor_ = g->color;
  g->color = {restColor_.r * kPressedShade, restColor_.g * kPressedShade, restColor_.b * kPressedShade, restColor_.a};
}

void Button::OnPointerUp(const PointerEventData& /*e*/) { Release(); }

void Button::OnDisable() { Release(); }

void Button::Release() {
  if (!pressed_) {
    return;
  }
  pressed_ = false;
  if (Graphic* g = targetGraphic.Get()) {
    g->color = restColor_;
  }
}

void Button::OnPointerClick(const PointerEventData& /*e*/) { Press(); }

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) {
    return;
  }
  onClick.Invoke();
}

// ---------------------------------------------------------------- toggle

void Toggle::SetIsOn(bool value) {
  if (value == isOn_) {
    return;
  }
  isOn_ = value;
  Refresh();
  onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  Refresh();
}

void Toggle::OnPointerClick(const PointerEventData& /*e*/) {
  if (!interactable || !isActiveAndEnabled()) {
    return;
  }
  SetIsOn(!isOn_);
}

void Toggle::Awake() { Refresh(); }

void Toggle::Refresh() {
  if (GameObject* g = graphic.Get()) {
    g->SetActive(isOn_);
  }
}

// ---------------------------------------------------------------- lookups

namespace {

template <class T>
std::vector<T*>& Registry() {
  static std::vector<T*> all;
  return all;
}

template <class T>
void Unregister(T* item) {
  auto& all = Registry<T>();
  all.erase(std::remove(all.begin(), all.end(), item), all.end());
}

// Where an object stands in hierarchy order: its scene (the active one first), then the
// sibling index of each ancestor from its root down. Sorting by these gives the order of a
// walk of the hierarchy.
std::vector<int> HierarchyPath(const GameObject& o) {
  std::vector<int> path;
  for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
    path.push_back(p->GetSiblingIndex());
  }
  path.push_back(o.scene() == &World::Current().PersistentScene() ? 1 : 0);
  std::reverse(path.begin(), path.end());
  return path;
}

// What FindObjectsOfType<T> finds by walking the scene: the T on objects active in the
// hierarchy, those waiting to be freed left out, in hierarchy order.
template <class T>
std::vector<T*> Registered() {
  // The answer holds while nothing is added, removed, moved or (de)activated.
  struct Cached {
    std::uint64_t hierarchy = 0;
    std::uint64_t activation = 0;
    std::vector<T*> result;
  };
  static Cached cached;
  const std::uint64_t hierarchy = World::HierarchyVersion();
  const std::uint64_t activation = GameObject::ActivationEpoch();
  if (cached.hierarchy == hierarchy && cached.activation == activation) {
    return cached.result;
  }
  std::vector<std::pair<std::vector<int>, T*>> found;
  for (T* item : Registry<T>()) {
    GameObject* owner = item->gameObject();
    if (owner == nullptr || !owner->activeInHierarchy()) {
      continue;
    }
    const std::vector<T*> live = owner->template GetComponents<T>();
    if (std::find(live.begin(), live.end(), item) == live.end()) {
      continue;
    }
    found.emplace_back(found.empty() && Registry<T>().size() == 1 ? std::vector<int>{} : HierarchyPath(*owner), item);
  }
  // Components of one object keep the order they were added in.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& entry : found) {
    out.push_back(entry.second);
  }
  cached = {hierarchy, activation, out};
  return out;
}

}  // namespace

Canvas::Canvas() { Registry<Canvas>().push_back(this); }
Canvas::~Canvas() { Unregister(this); }
Camera::Camera() { Registry<Camera>().push_back(this); }
Camera::~Camera() { Unregister(this); }

template <>
std::vector<Canvas*> FindObjectsOfType<Canvas>() {
  return Registered<Canvas>();
}
template <>
std::vector<Camera*> FindObjectsOfType<Camera>() {
  return Registered<Camera>();
}

// ---------------------------------------------------------------- camera

Camera* Camera::main() {
  if (!World::Exists()) {
    return nullptr;
  }
  Camera* first = nullptr;
  for (Camera* c : FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) {
      continue;
    }
    if (c->gameObject()->tag == "MainCamera") {
      return c;
    }
    if (first == nullptr) {
      first = c;
    }
  }
  return first;
}

}  // namespace quarrow
