#pragma once
// The UI rectangle every scene object carries. World space is screen pixels with the
// origin at the bottom-left of the window and y pointing up; the root canvas scales the
// 540 × 960 logical layout into it.
#include <cstdint>

#include "platform/Math.h"

namespace quarrow {

class GameObject;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  [[nodiscard]] Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  [[nodiscard]] Affine2D operator*(const Affine2D& o) const;  // this after o
  [[nodiscard]] Affine2D Inverse() const;
  [[nodiscard]] float ScaleX() const;  // length of the transformed x axis
  [[nodiscard]] float ScaleY() const;
};

class RectTransform {
 public:
  explicit RectTransform(GameObject& owner) : owner_(&owner) {}

  // While one lives, no rectangle changes (the frame is being drawn): each one's size and
  // world transform are worked out once, not again for every descendant that asks.
  class FrozenScope {
   public:
    FrozenScope();
    ~FrozenScope();
    FrozenScope(const FrozenScope&) = delete;
    FrozenScope& operator=(const FrozenScope&) = delete;
  };

  Vector2 anchorMin{0.5F, 0.5F};
  Vector2 anchorMax{0.5F, 0.5F};
  Vector2 pivot{0.5F, 0.5F};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};
  Vector3 localScale{1, 1, 1};
  Vector3 localEulerAngles{};  // degrees; z turns in the plane, y spins about the vertical axis

  // Stretches over the whole parent (anchors 0 … 1, no offsets).
  void StretchToParent();
  // Anchors both corners at one point of the parent and sets the size.
  void Anchor(Vector2 anchor, Vector2 size, Vector2 position = {});

  // The resolved size (anchors spread over the parent, plus sizeDelta).
  [[nodiscard]] Vector2 Size() const;
  // The rectangle in local space: its origin is the pivot.
  [[nodiscard]] Rect rect() const;

  // Local (pivot-relative) space → world space.
  [[nodiscard]] Affine2D LocalToWorld() const;
  [[nodiscard]] Vector2 TransformPoint(Vector2 local) const { return LocalToWorld().Apply(local); }
  [[nodiscard]] Vector2 InverseTransformPoint(Vector2 world) const { return LocalToWorld().Inverse().Apply(world); }
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  void GetWorldCorners(Vector3 corners[4]) const;
  // World position of the pivot.
  [[nodiscard]] Vector3 position() const;
  void SetPosition(Vector3 world);
  // A screen point (pixels, origin bottom-left) in this rectangle's local space.
  [[nodiscard]] Vector2 ScreenPointToLocalPoint(Vector2 screen) const { return InverseTransformPoint(screen); }
  // False for a rectangle collapsed to no area (a zero scale here or above).
  [[nodiscard]] bool ContainsScreenPoint(Vector2 screen) const;

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }

 private:
  GameObject* owner_;
  // Valid while the FrozenScope of this epoch lives (0: none).
  mutable std::uint64_t worldEpoch_ = 0;
  mutable std::uint64_t sizeEpoch_ = 0;
  mutable Affine2D world_;
  mutable Vector2 size_;
};

}  // namespace quarrow
