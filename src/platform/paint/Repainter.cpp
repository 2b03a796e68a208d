#include "platform/paint/Repainter.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/World.h"
#include "platform/paint/PaintBackend.h"

namespace quarrow {

// The lower layer's pixels and the painter that draws them, with caches of its own. Its
// pixels are painted in tiles. A new layer (or one whose commands all changed) is painted a
// share of its tiles each frame, and repaints draw every command where it is not painted
// yet: no frame pays for painting, and faulting in, the whole layer at once. Tiles where
// its picture changed afterwards are painted again when a repaint copies from them.
struct Repainter::Layer {
  static constexpr int kTile = 32;  // pixels along each side of a tile
  // A new layer is painted whole in this many frames at most.
  static constexpr int kFramesToPaint = 32;
  enum class Tile : std::uint8_t { Unpainted, Stale, Valid };
  Bitmap pixels;
  std::unique_ptr<PaintBackend> backend;
  int tilesX = 0;
  int tilesY = 0;
  // Per tile, row by row: Valid where its pixels hold the picture of the layer's commands,
  // Stale where they hold an older one.
  std::vector<Tile> tiles;
  std::size_t unpainted = 0;  // tiles still Unpainted
  std::size_t cursor = 0;     // where painting ahead goes on

  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  ~Layer() = default;
  [[nodiscard]] Tile& At(int x, int y) { return tiles[static_cast<std::size_t>(y * tilesX + x)]; }
  // The tiles that area (within the layer) meets: [x0, x1) × [y0, y1).
  [[nodiscard]] static PixelRect Tiles(const PixelRect& area) {
    return {area.x0 / kTile, area.y0 / kTile, (area.x1 + kTile - 1) / kTile, (area.y1 + kTile - 1) / kTile};
  }
  void Reset() {
    tiles.assign(static_cast<std::size_t>(tilesX * tilesY), Tile::Unpainted);
    unpainted = tiles.size();
    cursor = 0;
  }
  void MarkStale(const PixelRect& area) {
    const PixelRect t = Tiles(area);
    for (int y = t.y0; y < t.y1; ++y) {
      for (int x = t.x0; x < t.x1; ++x) {
        if (At(x, y) == Tile::Valid) {
          At(x, y) = Tile::Stale;
        }
      }
    }
  }
  [[nodiscard]] bool Unpainted(const PixelRect& area) {
    if (unpainted == 0) {
      return false;
    }
    const PixelRect t = Tiles(area);
    for (int y = t.y0; y < t.y1; ++y) {
      for (int x = t.x0; x < t.x1; ++x) {
        if (At(x, y) == Tile::Unpainted) {
          return true;
        }
      }
    }
    return false;
  }
  // Marks tile (x, y) Valid; returns whether it was not.
  bool Paint(int x, int y) {
    Tile& tile = At(x, y);
    if (tile == Tile::Valid) {
      return false;
    }
    unpainted -= tile == Tile::Unpainted ? 1 : 0;
    tile = Tile::Valid;
    return true;
  }
};

Repainter::Repainter(PaintBackend& backend)
    : backend_(backend), previous_([&backend](DrawCommand& c) { backend.Measure(c); }),
      current_([&backend](DrawCommand& c) { backend.Measure(c); }) {}

Repainter::~Repainter() = default;

std::size_t Repainter::ChooseLayerEnd() const {
  const std::vector<DrawCommand>& now = current_.commands();
  const std::vector<DrawCommand>& before = previous_.commands();
  if (before.empty()) {
    // A first frame cannot tell what stands still: a layer made now would be painted and
    // copied for nothing when only one frame is drawn (a screenshot at start-up).
    return 0;
  }
  const long long large = backend_.OutputBounds().Area() / kLargeShare;
  std::size_t end = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].bounds.Area() < large) {
      continue;
    }
    // A large command that changes (a fading overlay) ends the layer below it: the layer
    // pays only while it stands still.
    const bool kept = std::any_of(before.begin(), before.end(), [&](const DrawCommand& c) { return c.SameAs(now[i]); });
    if (!kept) {
      break;
    }
    end = i + 1;
  }
  return end < now.size() ? end : 0;
}

bool Repainter::UpdateLayer(std::size_t end, const PixelRect& output) {
  if (!layer_ || layer_->pixels.width() != output.x1 || layer_->pixels.height() != output.y1) {
    layer_.reset();
    layerEnd_ = 0;
    auto layer = std::make_unique<Layer>();
    // Left unwritten: clearing it would touch every page at once.
    layer->pixels = Bitmap::Unwritten(output.x1, output.y1, false);
    if (layer->pixels.empty()) {
      return false;
    }
    // The frame's pictures, decoded and placed already.
    layer->backend = std::make_unique<PaintBackend>(layer->pixels, backend_.SharedPictures());
    layer->tilesX = (output.x1 + Layer::kTile - 1) / Layer::kTile;
    layer->tilesY = (output.y1 + Layer::kTile - 1) / Layer::kTile;
    layer_ = std::move(layer);
  }
  if (layerEnd_ == 0) {
    layer_->Reset();
  } else {
    const std::span<const DrawCommand> now(current_.commands().data(), end);
    for (const PixelRect& r :
         Damage(std::span<const DrawCommand>(previous_.commands().data(), layerEnd_), now, output, kMaxRects)) {
      layer_->MarkStale(r);
    }
  }
  layerEnd_ = end;
  return true;
}

void Repainter::PaintLayerRun(int ty, int from, int to) {
  Layer& layer = *layer_;
  const PixelRect run =
      PixelRect{from * Layer::kTile, ty * Layer::kTile, to * Layer::kTile, (ty + 1) * Layer::kTile}.Intersection(
          PixelRect{0, 0, layer.pixels.width(), layer.pixels.height()});
  layer.backend->SetClip(run);
  current_.ReplayInto(*layer.backend, run, 0, layerEnd_);
}

void Repainter::FinishLayerPainting() {
  layer_->backend->SetClip(std::nullopt);
  layer_->backend->Flush();
}

void Repainter::FillLayer(const PixelRect& area) {
  Layer& layer = *layer_;
  const PixelRect tiles = Layer::Tiles(area);
  bool painted = false;
  for (int ty = tiles.y0; ty < tiles.y1; ++ty) {
    // Each run of tiles to paint in this row is painted as one rectangle.
    for (int tx = tiles.x0; tx < tiles.x1;) {
      const int first = tx;
      while (tx < tiles.x1 && layer.Paint(tx, ty)) {
        ++tx;
      }
      if (tx > first) {
        PaintLayerRun(ty, first, tx);
        painted = true;
      } else {
        ++tx;
      }
    }
  }
  if (painted) {
    FinishLayerPainting();
  }
}

void Repainter::PaintLayerAhead() {
  Layer& layer = *layer_;
  if (layer.unpainted == 0) {
    return;
  }
  const std::size_t count = layer.tiles.size();
  std::size_t budget = (count + Layer::kFramesToPaint - 1) / Layer::kFramesToPaint;
  const auto width = static_cast<std::size_t>(layer.tilesX);
  while (budget > 0 && layer.unpainted > 0) {
    // The next run of Unpainted tiles in reading order, within one row.
    std::size_t i = layer.cursor % count;
    while (layer.tiles[i] != Layer::Tile::Unpainted) {
      i = (i + 1) % count;
    }
    const auto ty = static_cast<int>(i / width);
    const auto first = static_cast<int>(i % width);
    int tx = first;
    while (budget > 0 && tx < layer.tilesX && layer.At(tx, ty) == Layer::Tile::Unpainted) {
      layer.Paint(tx, ty);
      ++tx;
      --budget;
    }
    PaintLayerRun(ty, first, tx);
    layer.cursor = static_cast<std::size_t>(ty) * width + static_cast<std::size_t>(tx);
  }
  FinishLayerPainting();
}

void Repainter::Repaint(const PixelRect& area) {
  const std::vector<DrawCommand>& commands = current_.commands();
  const std::size_t size = commands.size();
  if (layerEnd_ == 0 || current_.LastHiding(area, layerEnd_, size) < size) {
    current_.ReplayInto(backend_, area);
    return;
  }
  // Where the layer is a single opaque fill, filling costs no more than copying.
  const std::size_t hiding = current_.LastHiding(area, 0, layerEnd_);
  bool single = hiding < layerEnd_ && commands[hiding].kind != DrawCommand::Kind::Sprite;
  for (std::size_t i = hiding + 1; single && i < layerEnd_; ++i) {
    single = !commands[i].bounds.Meets(area);
  }
  // Where the layer is not painted yet, drawing its commands costs no more than painting
  // them into it, which the frames ahead do a share at a time.
  if (single || layer_->Unpainted(area)) {
    current_.ReplayInto(backend_, area);
    return;
  }
  FillLayer(area);
  backend_.CopyPixels(layer_->pixels, area);
  current_.ReplayInto(backend_, area, layerEnd_, size);
}

const std::vector<PixelRect>& Repainter::Draw(World& world) {
  current_.Reset();
  world.Render(current_);
  const PixelRect output = backend_.OutputBounds();
  if (valid_ && partial_) {
    damage_ = Damage(previous_.commands(), current_.commands(), output, kMaxRects);
  } else {
    damage_.assign(1, output);
  }
  const std::size_t end = partial_ && layered_ ? ChooseLayerEnd() : 0;
  if (end == 0 || !UpdateLayer(end, output)) {
    layerEnd_ = 0;
  }
  if (damage_.size() == 1 && damage_.front() == output) {
    Repaint(output);
  } else {
    for (const PixelRect& r : damage_) {
      backend_.SetClip(r);
      Repaint(r);
    }
    backend_.SetClip(std::nullopt);
  }
  if (layerEnd_ > 0) {
    PaintLayerAhead();
  }
  backend_.Flush();
  std::swap(previous_, current_);
  valid_ = true;
  return damage_;
}

}  // namespace quarrow
