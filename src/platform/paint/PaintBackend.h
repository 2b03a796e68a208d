#pragma once
// RenderBackend that paints a frame in memory with the game's own painter: headless frames
// and screenshots, the window's pixels when it draws in software, and the kept lower layer
// of either. Screen coordinates (origin bottom-left, y up) are flipped to the frame's rows.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DrawList.h"
#include "platform/Render.h"
#include "platform/paint/Bitmap.h"
#include "platform/paint/Painter.h"
#include "platform/paint/Pictures.h"

namespace quarrow {

class PaintBackend final : public RenderBackend {
 public:
  // Draws into target (a frame, borrowed: it must outlive the backend and keep its size);
  // sprites load from <assetsDir>/Sprites/.
  PaintBackend(Bitmap& target, std::string assetsDir);
  // The same with the pictures of another backend (which must outlive this one) shared.
  PaintBackend(Bitmap& target, std::shared_ptr<Pictures> pictures);
  PaintBackend(const PaintBackend&) = delete;
  PaintBackend& operator=(const PaintBackend&) = delete;

  void Clear(Color color) override;
  void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) override;
  void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) override;
  void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) override;

  // Completes the drawing so far (a held-back clear).
  void Flush() { SettleClear(false); }
  // The whole output in pixels.
  [[nodiscard]] PixelRect OutputBounds() const { return {0, 0, target_->width(), target_->height()}; }
  // Output pixels that command may touch, for repainting only what changed.
  [[nodiscard]] PixelRect Bounds(const DrawCommand& command);
  // Rectangles of output pixels that command paints opaquely, whatever is below.
  [[nodiscard]] std::array<PixelRect, 3> OpaqueParts(const DrawCommand& command) const;
  // Fills the command's bounds and opaque part.
  void Measure(DrawCommand& command) {
    command.bounds = Bounds(command);
    command.opaque = OpaqueParts(command);
  }
  // Limits drawing to clip (output pixels) until set again; nullopt lifts it. A pixel
  // inside is drawn exactly as without a clip.
  void SetClip(const std::optional<PixelRect>& clip);
  // Writes the pixels of source (a frame of the output's size) over area of the output as
  // they are, after the drawing so far; within the clip.
  void CopyPixels(const Bitmap& source, const PixelRect& area);
  [[nodiscard]] const std::shared_ptr<Pictures>& SharedPictures() const { return pictures_; }
  // Drops every kept picture.
  void ClearCaches() { pictures_->Clear(); }
  [[nodiscard]] std::size_t CachedPictureCount() const { return pictures_->size(); }

 private:
  // A clear waits for the next drawing, and is dropped when that covers the whole output
  // opaquely (hidden): most frames start with such a background.
  void SettleClear(bool hidden);
  // Copies picture over the sub-rectangle [u0,u1]×[v0,v1] of the quad, given in pixels from
  // its bottom-left corner along its bottom and left edges: directly where it lands upright
  // at its own size, else turned (filtered or not).
  void DrawPictureInQuad(const Bitmap& picture, bool filtered, const Vector2 corners[4], float u0, float v0, float u1,
                         float v1, Color color);

  Bitmap* target_;
  std::shared_ptr<Pictures> pictures_;
  Painter painter_;
  std::optional<Rgba> pendingClear_;
};

}  // namespace quarrow
