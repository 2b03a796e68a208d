#pragma once
// Draws a World's frames into a backend that paints a frame in memory, repainting only the
// pixels where a frame can differ from the one drawn before it: each frame is recorded as
// commands, compared with the last, and only the commands over the changed rectangles are
// drawn again, clipped to them.
//
// The frame's lower layer (its commands up to the last large one that has not changed since
// the frame before: background, board, column strips) is kept as pixels of its own, painted
// over the frames after it appears and painted again only where it changed; a changed
// rectangle starts from a copy of those pixels instead of drawing every layer again.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/DrawList.h"

namespace quarrow {

class PaintBackend;
class World;

class Repainter {
 public:
  // Changed areas are joined into at most this many rectangles.
  static constexpr std::size_t kMaxRects = 8;
  // A command covering at least 1/kLargeShare of the output may end the lower layer.
  static constexpr long long kLargeShare = 16;

  // backend is borrowed; nothing else may draw into its frame between frames (or
  // Invalidate is called).
  explicit Repainter(PaintBackend& backend);
  ~Repainter();
  Repainter(const Repainter&) = delete;
  Repainter& operator=(const Repainter&) = delete;

  // Draws world's frame, flushed; returns the rectangles repainted (empty: the picture
  // stands as it was).
  const std::vector<PixelRect>& Draw(World& world);
  // What the last Draw repainted.
  [[nodiscard]] const std::vector<PixelRect>& LastRepainted() const { return damage_; }
  // The next Draw repaints everything.
  void Invalidate() { valid_ = false; }
  // With partial off, every frame repaints everything, drawing every command.
  void SetPartial(bool partial) { partial_ = partial; }
  // With layered off, no lower layer is kept: changed rectangles draw every command over them.
  void SetLayered(bool layered) { layered_ = layered; }
  // How many leading commands of the last frame the lower layer held (0: none).
  [[nodiscard]] std::size_t LayerCommands() const { return layerEnd_; }

 private:
  struct Layer;
  // The end of the lower layer in the frame just recorded; 0 for none.
  [[nodiscard]] std::size_t ChooseLayerEnd() const;
  // Makes the layer stand for the current frame's commands [0, end): the tiles where its
  // picture changed are marked to be painted again; false when it has no surface.
  bool UpdateLayer(std::size_t end, const PixelRect& output);
  // Paints the layer's tiles over area that do not hold its picture.
  void FillLayer(const PixelRect& area);
  // Paints the next share of the layer's tiles that were never painted.
  void PaintLayerAhead();
  // Paints the layer's tiles [from, to) of tile row ty; FinishLayerPainting ends a series.
  void PaintLayerRun(int ty, int from, int to);
  void FinishLayerPainting();
  void Repaint(const PixelRect& area);

  PaintBackend& backend_;
  DrawList previous_;
  DrawList current_;
  std::vector<PixelRect> damage_;
  std::unique_ptr<Layer> layer_;
  // The layer holds the picture of previous_'s commands [0, layerEnd_) (current_'s once the
  // frame is drawn); 0: it holds nothing.
  std::size_t layerEnd_ = 0;
  bool valid_ = false;
  bool partial_ = true;
  bool layered_ = true;
};

}  // namespace quarrow
