/*
 * Shows points as a "+N" label that climbs, fades and removes itself. Spawn builds the object and
 * its text, Start takes the place it was given as the base, and Update works out position and
 * opacity afresh from that base and the elapsed time.
 */
#include "board/PointsPopup.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "shell/ReduceMotion.h"

namespace quarrow {

namespace {
constexpr Color kPointsColor = Color::Hex(0xFFF3C4);
constexpr Vector2 kSize{160, 48};
}  // namespace

PointsPopup* PointsPopup::Spawn(GameObject* parent, Vector3 worldPosition, std::int64_t points, float fontSize) {
  GameObject* obj = GameObject::Create("PointsPopup", parent);
  obj->transform().sizeDelta = kSize;
  obj->transform().SetPosition(worldPosition);
  auto* text = obj->AddComponent<Text>();
  text->text = "+" + std::to_string(points);
  text->fontSize = fontSize;
  text->bold = true;
  text->color = kPointsColor;
  text->raycastTarget = false;
  return obj->AddComponent<PointsPopup>();
}

void PointsPopup::Start() {
  start_ = transform().anchoredPosition;
  // With reduced motion the points stay where they appeared and only fade.
  if (ReduceMotion::IsOn()) {
    rise = 0;
  }
}

void PointsPopup::Update() {
  elapsed_ += Time::deltaTime();
  // Leaving here also keeps a duration of 0 out of the division below.
  if (elapsed_ >= duration) {
    quarrow::Destroy(gameObject());
    return;
  }
  const float u = Mathf::Clamp01(elapsed_ / duration);
  // With the default 0.7 seconds and 70 units, 0.525 seconds give u = 0.75: 52.5 units up and an
  // opacity of 0.5.
  transform().anchoredPosition = start_ + Vector2{0, rise * u};
  if (Text* text = GetComponent<Text>()) {
    // Fully visible for the first half, then fading out.
    text->color.a = u < 0.5F ? 1.0F : (1 - u) * 2;
  }
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

}  // namespace quarrow
