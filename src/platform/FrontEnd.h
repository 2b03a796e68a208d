#pragma once
// A driver of the one frame loop: a window with frames on demand, or fixed headless frames.
// app/ opens one, starts the game on its screen size and hands it the World.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace quarrow {

class World;

// How a window draws: with the game's own painter into the window's pixels, or through the
// accelerated renderer. Auto takes the renderer only when a real GPU is behind it.
enum class RendererChoice { Auto, Software, Gpu };
enum class RenderPath { Painter, Gpu };

// "auto", "software" or "gpu".
[[nodiscard]] std::optional<RendererChoice> ParseRendererChoice(std::string_view text);
// True when a device name that an accelerated renderer reports (OpenGL's GL_RENDERER)
// names a rasteriser on the CPU: llvmpipe, softpipe, swrast and their kin.
[[nodiscard]] bool IsSoftwareRasteriser(std::string_view deviceName);
// The path for a window, given the device of the accelerated renderer, or nullopt when none
// could be created.
[[nodiscard]] RenderPath ChooseRenderPath(RendererChoice choice, std::optional<std::string_view> acceleratedDevice);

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
