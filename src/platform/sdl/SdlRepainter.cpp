#include "platform/sdl/SdlRepainter.h"

#include <utility>

#include "platform/World.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace quarrow {

SdlRepainter::SdlRepainter(SdlRenderBackend& backend)
    : backend_(backend), previous_([&backend](DrawCommand& c) { backend.Measure(c); }),
      current_([&backend](DrawCommand& c) { backend.Measure(c); }) {}

const std::vector<PixelRect>& SdlRepainter::Draw(World& world) {
  current_.Reset();
  world.Render(current_);
  const PixelRect output = backend_.OutputBounds();
  if (valid_ && partial_) {
    damage_ = Damage(previous_.commands(), current_.commands(), output, kMaxRects);
  } else {
    damage_.assign(1, output);
  }
  if (damage_.size() == 1 && damage_.front() == output) {
    current_.ReplayInto(backend_, output);
  } else {
    for (const PixelRect& r : damage_) {
      backend_.SetClip(r);
      current_.ReplayInto(backend_, r);
    }
    backend_.SetClip(std::nullopt);
  }
  backend_.Flush();
  std::swap(previous_, current_);
  valid_ = true;
  return damage_;
}

}  // namespace quarrow
