#pragma once
// Draws a World's frames into a backend that paints a memory surface, repainting only the
// pixels where a frame can differ from the one drawn before it: each frame is recorded as
// commands, compared with the last, and only the commands over the changed rectangles are
// drawn again, clipped to them.
#include <cstddef>
#include <vector>

#include "platform/DrawList.h"

namespace quarrow {

class SdlRenderBackend;
class World;

class SdlRepainter {
 public:
  // Changed areas are joined into at most this many rectangles.
  static constexpr std::size_t kMaxRects = 8;

  // backend is borrowed; it must draw into a target surface that nothing else draws into
  // between frames (or Invalidate is called).
  explicit SdlRepainter(SdlRenderBackend& backend);

  // Draws world's frame, flushed; returns the rectangles repainted (empty: the picture
  // stands as it was).
  const std::vector<PixelRect>& Draw(World& world);
  // What the last Draw repainted.
  [[nodiscard]] const std::vector<PixelRect>& LastRepainted() const { return damage_; }
  // The next Draw repaints everything.
  void Invalidate() { valid_ = false; }
  // With partial off, every frame repaints everything.
  void SetPartial(bool partial) { partial_ = partial; }

 private:
  SdlRenderBackend& backend_;
  DrawList previous_;
  DrawList current_;
  std::vector<PixelRect> damage_;
  bool valid_ = false;
  bool partial_ = true;
};

}  // namespace quarrow
