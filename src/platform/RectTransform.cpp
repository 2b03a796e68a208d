/*
 * Computes where a rectangle lies from its anchors, pivot, offsets, rotation and scale. Size and
 * LocalToWorld climb the parent chain recursively, and corners, hit tests and positions are all
 * derived from them. While a FrozenScope is alive, both store their result in the transform under
 * the current epoch and return it on later calls. Layout fields must therefore stay unchanged
 * inside a scope, or reads will keep giving the earlier values.
 */
#include "platform/RectTransform.h"

#include <cmath>
#include <numbers>

#include "platform/GameObject.h"

namespace quarrow {

// The result applies o first and this second, so parent * local carries a child's point through
// the parent.
Affine2D Affine2D::operator*(const Affine2D& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// The translation is the inverse linear part applied to (tx, ty), negated. A zero determinant
// gives all zeros, which sends every point to (0, 0).
Affine2D Affine2D::Inverse() const {
  const float det = a * d - b * c;
  if (det == 0) {
    return {0, 0, 0, 0, 0, 0};
  }
  const float inv = 1.0F / det;
  const float na = d * inv;
  const float nb = -b * inv;
  const float nc = -c * inv;
  const float nd = a * inv;
  return {na, nb, nc, nd, -(na * tx + nc * ty), -(nb * tx + nd * ty)};
}

float Affine2D::ScaleX() const { return std::hypot(a, b); }
float Affine2D::ScaleY() const { return std::hypot(c, d); }

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::Anchor(Vector2 anchor, Vector2 size, Vector2 position) {
  anchorMin = anchor;
  anchorMax = anchor;
  sizeDelta = size;
  anchoredPosition = position;
}

namespace {
const RectTransform* ParentRect(const RectTransform& t) {
  const GameObject* p = t.gameObject().parent();
  return p != nullptr ? &p->transform() : nullptr;
}
}  // namespace

namespace {
int frozenDepth = 0;
std::uint64_t frozenEpoch = 0;  // 0 while nothing is frozen
std::uint64_t lastEpoch = 0;
}  // namespace

RectTransform::FrozenScope::FrozenScope() {
  if (frozenDepth++ == 0) {
    // A fresh epoch makes results cached in earlier scopes stale without visiting any transform;
    // nested scopes share the outermost one's epoch.
    frozenEpoch = ++lastEpoch;
  }
}

RectTransform::FrozenScope::~FrozenScope() {
  if (--frozenDepth == 0) {
    frozenEpoch = 0;
  }
}

Vector2 RectTransform::Size() const {
  if (frozenEpoch != 0 && sizeEpoch_ == frozenEpoch) {
    return size_;
  }
  const RectTransform* p = ParentRect(*this);
  const Vector2 parentSize = p != nullptr ? p->Size() : Vector2{};
  // With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20, the width is 800 *
  // 0.5 - 20 = 380. Without a parent, the size is sizeDelta alone.
  const Vector2 size{parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                     parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  if (frozenEpoch != 0) {
    size_ = size;
    sizeEpoch_ = frozenEpoch;
  }
  return size;
}

Rect RectTransform::rect() const {
  const Vector2 s = Size();
  // The pivot is the local origin: a width of 100 with pivot 0.5 runs from -50 to 50.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2D RectTransform::LocalToWorld() const {
  if (frozenEpoch != 0 && worldEpoch_ == frozenEpoch) {
    return world_;
  }
  const RectTransform* p = ParentRect(*this);
  Affine2D parent;
  Vector2 origin = anchoredPosition;
  if (p != nullptr) {
    parent = p->LocalToWorld();
    const Rect pr = p->rect();
    // The anchor reference point inside the parent, then the pivot's place relative to it.
    const Vector2 anchorMinPos{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
    const Vector2 spread{pr.width * (anchorMax.x - anchorMin.x), pr.height * (anchorMax.y - anchorMin.y)};
    // For a parent 800 wide with pivot 0.5, anchors 0.25 and 0.75 give a minimum of -200 and a
    // spread of 400; a pivot of 0.5 adds 200, so the origin is 0 plus anchoredPosition.
    origin = anchorMinPos + Vector2{spread.x * pivot.x, spread.y * pivot.y} + anchoredPosition;
  }
  const float rad = localEulerAngles.z * std::numbers::pi_v<float> / 180.0F;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  // A spin about the vertical axis shows as a narrowing of the x axis.
  const float spin = std::cos(localEulerAngles.y * std::numbers::pi_v<float> / 180.0F);
  // A spin of 60 degrees halves the width; past 90 degrees the cosine is negative and the
  // rectangle is mirrored.
  const float sx = localScale.x * spin;
  const float sy = localScale.y;
  // Scales first, then rotates about the pivot, then moves the pivot to origin.
  const Affine2D local{cs * sx, sn * sx, -sn * sy, cs * sy, origin.x, origin.y};
  const Affine2D world = parent * local;
  if (frozenEpoch != 0) {
    world_ = world;
    worldEpoch_ = frozenEpoch;
  }
  return world;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Affine2D m = LocalToWorld();
  const Rect r = rect();
  // Corners go bottom left, top left, top right, bottom right, in local terms.
  const Vector2 bl = m.Apply({r.x, r.y});
  const Vector2 tl = m.Apply({r.x, r.y + r.height});
  const Vector2 tr = m.Apply({r.x + r.width, r.y + r.height});
  const Vector2 br = m.Apply({r.x + r.width, r.y});
  corners[0] = {bl.x, bl.y, 0};
  corners[1] = {tl.x, tl.y, 0};
  corners[2] = {tr.x, tr.y, 0};
  corners[3] = {br.x, br.y, 0};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  const Affine2D m = LocalToWorld();
  // A singular transform has no inverse: every screen point would map to the pivot.
  if (m.a * m.d - m.b * m.c == 0) {
    return false;
  }
  return rect().Contains(m.Inverse().Apply(screen));
}

Vector3 RectTransform::position() const {
  const Vector2 p = LocalToWorld().Apply({0, 0});
  return {p.x, p.y, 0};
}

void RectTransform::SetPosition(Vector3 world) {
  // Move the pivot to the world point: shift the anchored position by the difference,
  // expressed in the parent's local space.
  const RectTransform* p = ParentRect(*this);
  const Vector2 current = LocalToWorld().Apply({0, 0});
  // Without a parent, anchoredPosition is already in world units.
  if (p == nullptr) {
    anchoredPosition = anchoredPosition + (world.xy() - current);
    return;
  }
  // Under a parent scaled by 2, a world shift of 10 changes anchoredPosition by 5. If the parent's
  // transform is singular, both points map to zero and the position stays as it was.
  const Affine2D inv = p->LocalToWorld().Inverse();
  const Vector2 a = inv.Apply(world.xy());
  const Vector2 b = inv.Apply(current);
  anchoredPosition = anchoredPosition + (a - b);
}

}  // namespace quarrow
