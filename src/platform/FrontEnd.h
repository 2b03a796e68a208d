#pragma once
// A driver of the one frame loop: a window with frames on demand, or fixed headless frames.
// app/ opens one, starts the game on its screen size and hands it the World.
#include <string>

#include "platform/Math.h"

namespace quarrow {

class World;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Pixels of the screen the game lays out on and draws to.
  [[nodiscard]] virtual Vector2Int ScreenSize() const = 0;
  // Frames of world until the player closes the front end or the game asks to quit.
  // Whatever a frame throws passes through.
  virtual void Run(World& world) = 0;
  // Draws the current frame of world into a PNG file; false with error filled on failure.
  [[nodiscard]] virtual bool Screenshot(World& world, const std::string& path, std::string& error) = 0;
};

}  // namespace quarrow
