/*
 * Turns quads in y-up coordinates into calls on the painter, with one path for upright quads and
 * another for turned ones. A method that paints settles the clear in pendingClear_ first, so the
 * drawing order holds although the clear is painted late. Sprites and texts are fetched as
 * pictures from pictures_ and meet in DrawPictureInQuad. Bounds and OpaqueParts paint nothing:
 * they work out from the same geometry what a command would touch or cover.
 */
#include "platform/paint/PaintBackend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/paint/Quads.h"

namespace quarrow {

using quads::AxisAligned;
using quads::Length;
using quads::PixelBox;
using quads::ToRgba;

PaintBackend::PaintBackend(Bitmap& target, std::string assetsDir)
    : PaintBackend(target, std::make_shared<Pictures>(std::move(assetsDir))) {}

PaintBackend::PaintBackend(Bitmap& target, std::shared_ptr<Pictures> pictures)
    : target_(&target), pictures_(std::move(pictures)), painter_(&target) {}

// Without a pending clear this does nothing, so callers need not check. With hidden true the clear
// is forgotten unpainted, which is right only if the next drawing replaces every pixel it would
// have set.
void PaintBackend::SettleClear(bool hidden) {
  if (!pendingClear_) {
    return;
  }
  const Rgba c = *pendingClear_;
  pendingClear_.reset();
  if (!hidden) {
    painter_.Fill(target_->Bounds(), c);
  }
}

void PaintBackend::Clear(Color color) {
  const Rgba c = ToRgba(color);
  // A second clear before any drawing simply replaces the first. The alpha is forced to 255, so a
  // clear never blends with the old frame.
  pendingClear_ = Rgba{c.r, c.g, c.b, 255};
}

void PaintBackend::FillQuad(const Vector2 corners[4], Color color, float cornerRadius) {
  // Corner 0 is the origin of the quad: its width runs to corner 3 and its height to corner 1.
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (quads::DrawsNothing(corners, w, h, color.a)) {
    return;
  }
  const auto flip = static_cast<float>(target_->height());
  const Rgba c = ToRgba(color);
  // Arcs cannot pass the middle of the shorter side: a 100 by 20 quad asked for radius 30 gets 10.
  // Under half a pixel the quad counts as square-cornered.
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  const bool rounded = r >= 0.5F;
  const std::optional<PixelBox> box = AxisAligned(corners, flip);
  if (pendingClear_) {
    // The clear may be dropped only for an upright, square-cornered, fully opaque quad reaching
    // all four edges. On a 640 by 480 target a box ending at x1 = 639 leaves a column uncovered,
    // so the clear is painted.
    SettleClear(box && !rounded && c.a == 255 && box->x0 <= 0 && box->y0 <= 0 && box->x1 >= target_->width() &&
                box->y1 >= target_->height());
  }
  if (box) {
    if (rounded) {
      painter_.FillRounded(box->Rect(), r, c);
    } else {
      painter_.Fill(box->Rect(), c);
    }
    return;
  }
  std::array<PointF, 4> q{};
  for (std::size_t i = 0; i < 4; ++i) {
    // Rows count down from the top: with a height of 480, y = 470 becomes 10.
    q[i] = {corners[i].x, flip - corners[i].y};
  }
  // FillTurned returns false only for a rounded quad that is not a rectangle, before painting
  // anything, so the second call does not blend twice.
  if (!painter_.FillTurned(q.data(), r, c)) {
    painter_.FillTurned(q.data(), 0, c);  // a rounded quad that is no rectangle keeps its corners
  }
}

void PaintBackend::DrawPictureInQuad(const Bitmap& picture, bool filtered, const Vector2 corners[4], float u0, float v0,
                                     float u1, float v1, Color color) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  const auto flip = static_cast<float>(target_->height());
  const Rgba c = ToRgba(color);
  Vector2 sub[4];
  quads::SubQuad(corners, w, h, u0, v0, u1, v1, sub);
  // Copy can mirror and stretch, but takes the nearest texel; callers therefore prepare upright
  // pictures at their landing size.
  if (const std::optional<PixelBox> box = AxisAligned(sub, flip)) {
    painter_.Copy(picture, picture.Bounds(), box->Rect(), c, box->mirrorX, box->mirrorY);
    return;
  }
  std::array<PointF, 4> q{};
  for (std::size_t i = 0; i < 4; ++i) {
    q[i] = {sub[i].x, flip - sub[i].y};
  }
  painter_.CopyTurned(picture, q.data(), c, filtered);
}

void PaintBackend::DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) {
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  if (quads::DrawsNothing(corners, w, h, tint.a)) {
    return;
  }
  // A sprite may have clear texels, so it never hides the clear, whatever its size.
  SettleClear(false);
  const Bitmap* picture = pictures_->Sprite(sprite);
  if (picture == nullptr) {
    // A missing sprite shows as a grey quad that keeps the tint's alpha but not its colour.
    FillQuad(corners, Color{0.6F, 0.6F, 0.6F, tint.a}, cornerRadius);
    return;
  }
  const float r = std::min(cornerRadius, std::min(w, h) / 2);
  // Upright: resized (and rounded) once per size in output pixels, then copied directly.
  if (const std::optional<PixelBox> box = AxisAligned(corners, static_cast<float>(target_->height()))) {
    const IntRect dst = box->Rect();
    const int radius = r >= 0.5F ? static_cast<int>(std::lround(r)) : 0;
    if (!dst.Empty()) {
      if (const Bitmap* resized = pictures_->ResizedSprite(sprite, *picture, dst.w, dst.h, radius)) {
        DrawPictureInQuad(*resized, true, corners, 0, 0, w, h, tint);
      }
    }
    return;
  }
  if (r >= 0.5F) {
    // The turned picture is rounded in its own texels, so the radius is scaled: 8 pixels on a
    // 64-texel picture drawn 128 wide become 4 texels. The minimum of 1 keeps a small radius from
    // vanishing.
    const int texelRadius = std::max(1, static_cast<int>(std::lround(r * static_cast<float>(picture->width()) / w)));
    if (const Bitmap* rounded = pictures_->RoundedSprite(sprite, *picture, texelRadius)) {
      picture = rounded;
    }
  }
  DrawPictureInQuad(*picture, true, corners, 0, 0, w, h, tint);
}

void PaintBackend::DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) {
  // Text that gets no placement leaves the clear pending, so a covering quad after it can still
  // replace that clear.
  const std::optional<Pictures::TextPlacement> placed = pictures_->PlaceText(corners, text, style, color);
  if (!placed) {
    return;
  }
  SettleClear(false);
  const Pictures::Text& entry = *placed->entry;
  const Bitmap* pixels = &entry.pixels;
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  Vector2 sub[4];
  quads::SubQuad(corners, w, h, placed->u0, placed->v0, placed->u1, placed->v1, sub);
  if (const std::optional<PixelBox> box = AxisAligned(sub, static_cast<float>(target_->height()))) {
    const IntRect dst = box->Rect();
    // A picture of exactly the landing size spares Copy its column lookup, unless it is mirrored.
    if ((dst.w != pixels->width() || dst.h != pixels->height()) && !dst.Empty()) {
      pixels = pictures_->StretchedText(entry, dst.w, dst.h);
    }
  }
  DrawPictureInQuad(*pixels, false, corners, placed->u0, placed->v0, placed->u1, placed->v1, color);
}

// The result may be too large but must not be too small, or a repaint would miss changed pixels.
// Text is measured by its placed rectangle, not by the command's quad.
PixelRect PaintBackend::Bounds(const DrawCommand& command) {
  const PixelRect whole = OutputBounds();
  if (command.kind == DrawCommand::Kind::Clear) {
    return whole;
  }
  std::array<Vector2, 4> corners = command.corners;
  if (command.kind == DrawCommand::Kind::Text) {
    const std::optional<Pictures::TextPlacement> placed =
        pictures_->PlaceText(command.corners.data(), command.name, command.style, command.color);
    if (!placed) {
      return {};
    }
    const float w = Length(corners[3] - corners[0]);
    const float h = Length(corners[1] - corners[0]);
    quads::SubQuad(command.corners.data(), w, h, placed->u0, placed->v0, placed->u1, placed->v1, corners.data());
  }
  float minX = corners[0].x;
  float maxX = corners[0].x;
  float minY = corners[0].y;
  float maxY = corners[0].y;
  for (const Vector2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // One sum tests all four limits: an infinity stays infinite, and opposite infinities add up to
  // NaN.
  if (!std::isfinite(minX + maxX + minY + maxY)) {
    return whole;  // nothing sensible is drawn, but nothing is assumed either
  }
  // A pixel of margin: the painter rounds edges to whole pixels and may touch the next.
  const auto flip = static_cast<float>(whole.y1);
  // Converting a float beyond the range of int is undefined, so values are clamped first, with
  // room left for the margin.
  constexpr float kLimit = 1e7F;
  auto pixel = [&](float v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
  // The flip swaps top and bottom: at height 480, y from 100.5 to 200 gives rows 280 to 380, or
  // 279 to 381 with the margin.
  return PixelRect{pixel(std::floor(minX)) - 1, pixel(std::floor(flip - maxY)) - 1, pixel(std::ceil(maxX)) + 1,
                   pixel(std::ceil(flip - minY)) + 1}
      .Intersection(whole);
}

// Here the error must go the other way from Bounds: a pixel wrongly called opaque would hide what
// has to be drawn below it. Sprites and texts therefore report nothing.
std::array<PixelRect, 3> PaintBackend::OpaqueParts(const DrawCommand& command) const {
  const PixelRect whole = OutputBounds();
  if (command.kind == DrawCommand::Kind::Clear) {
    return {whole};  // drawn at full alpha
  }
  if (command.kind != DrawCommand::Kind::Quad || quads::ToByte(command.color.a) != 255) {
    return {};
  }
  const Vector2* corners = command.corners.data();
  const float w = Length(corners[3] - corners[0]);
  const float h = Length(corners[1] - corners[0]);
  const std::optional<PixelBox> box = AxisAligned(corners, static_cast<float>(whole.y1));
  if (w < quads::kMinSide || h < quads::kMinSide || !box) {
    return {};
  }
  const PixelRect rect{box->x0, box->y0, box->x1, box->y1};
  const float r = std::min(command.cornerRadius, std::min(w, h) / 2);
  if (r < 0.5F) {
    return {rect.Intersection(whole)};
  }
  // Rounded: the bands between the corners, and the rectangle whose corners touch the arcs
  // (a pixel centre inset by (r − ½)(1 − 1/√2) is fully covered); each with a pixel spare.
  const int inset = static_cast<int>(std::ceil(r)) + 1;
  // For a 100 by 60 quad with r = 10, inset is 11 and diagonal is ceil(2.78) + 1 = 4, giving parts
  // of 100 by 38, 78 by 60 and 92 by 52.
  const int diagonal = static_cast<int>(std::ceil((r - 0.5F) * (1 - 1 / std::sqrt(2.0F)))) + 1;
  return {
      PixelRect{rect.x0, rect.y0 + inset, rect.x1, rect.y1 - inset}.Intersection(whole),
      PixelRect{rect.x0 + inset, rect.y0, rect.x1 - inset, rect.y1}.Intersection(whole),
      PixelRect{rect.x0 + diagonal, rect.y0 + diagonal, rect.x1 - diagonal, rect.y1 - diagonal}.Intersection(whole)};
}

void PaintBackend::CopyPixels(const Bitmap& source, const PixelRect& area) {
  // Settled later, the clear would paint over the pasted pixels.
  SettleClear(false);
  painter_.Paste(source, IntRect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0});
}

void PaintBackend::SetClip(const std::optional<PixelRect>& clip) {
  // A clear asked for under the old clip must be painted under it, before the limits change.
  SettleClear(false);
  if (!clip) {
    painter_.SetClip(nullptr);
    return;
  }
  const IntRect r{clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0};
  // The painter copies the rectangle, so passing the address of a local is enough.
  painter_.SetClip(&r);
}

}  // namespace quarrow
