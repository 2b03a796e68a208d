#include "platform/sdl/SdlRepainter.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/World.h"
#include "platform/sdl/Sdl.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace quarrow {

// The lower layer's pixels and the painter that draws them, with caches of its own.
struct SdlRepainter::Layer {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderBackend> backend;

  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  ~Layer() {
    backend.reset();  // its textures belong to the renderer
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (surface != nullptr) {
      SDL_FreeSurface(surface);
    }
  }
};

SdlRepainter::SdlRepainter(SdlRenderBackend& backend)
    : backend_(backend), previous_([&backend](DrawCommand& c) { backend.Measure(c); }),
      current_([&backend](DrawCommand& c) { backend.Measure(c); }) {}

SdlRepainter::~SdlRepainter() = default;

std::size_t SdlRepainter::ChooseLayerEnd() const {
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

bool SdlRepainter::UpdateLayer(std::size_t end, const PixelRect& output) {
  if (!layer_ || layer_->surface->w != output.x1 || layer_->surface->h != output.y1) {
    layer_.reset();
    layerEnd_ = 0;
    auto layer = std::make_unique<Layer>();
    layer->surface = SDL_CreateRGBSurfaceWithFormat(0, output.x1, output.y1, 32, SDL_PIXELFORMAT_RGB888);
    if (layer->surface == nullptr) {
      return false;
    }
    layer->renderer = SDL_CreateSoftwareRenderer(layer->surface);
    if (layer->renderer == nullptr) {
      return false;
    }
    layer->backend = std::make_unique<SdlRenderBackend>(layer->renderer, backend_.AssetsDir(), layer->surface);
    layer->backend->ShareTextsFrom(backend_);  // which has placed every text of the frame already
    layer_ = std::move(layer);
  }
  const std::span<const DrawCommand> now(current_.commands().data(), end);
  std::vector<PixelRect> changed{output};
  if (layerEnd_ > 0) {
    changed = Damage(std::span<const DrawCommand>(previous_.commands().data(), layerEnd_), now, output, kMaxRects);
  }
  SdlRenderBackend& painter = *layer_->backend;
  for (const PixelRect& r : changed) {
    painter.SetClip(r);
    current_.ReplayInto(painter, r, 0, end);
  }
  painter.SetClip(std::nullopt);
  painter.Flush();
  layerEnd_ = end;
  return true;
}

void SdlRepainter::Repaint(const PixelRect& area) {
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
  if (single) {
    current_.ReplayInto(backend_, area);
    return;
  }
  backend_.CopyPixels(*layer_->surface, area);
  current_.ReplayInto(backend_, area, layerEnd_, size);
}

const std::vector<PixelRect>& SdlRepainter::Draw(World& world) {
  current_.Reset();
  world.Render(current_);
  const PixelRect output = backend_.OutputBounds();
  if (valid_ && partial_) {
    damage_ = Damage(previous_.commands(), current_.commands(), output, kMaxRects);
  } else {
    damage_.assign(1, output);
  }
  const std::size_t end = partial_ && layered_ && backend_.Target() != nullptr ? ChooseLayerEnd() : 0;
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
  backend_.Flush();
  std::swap(previous_, current_);
  valid_ = true;
  return damage_;
}

}  // namespace quarrow
