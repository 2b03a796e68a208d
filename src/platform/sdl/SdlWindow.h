#pragma once
// The window front end: SDL2, resizable, HiDPI-aware, frames on demand. While something
// moves, frames run at the display's rate; otherwise the loop blocks until input or the
// next timed deadline. With QUARROW_FRAME_REPORT=FILE in the environment, the window
// writes its frame figures there when it closes (see ReportFrames in SdlWindow.cpp).
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/FrontEnd.h"

namespace quarrow {

struct WindowSettings {
  int width = 540;  // window units
  int height = 960;
  std::string assetsDir;  // sprites load from <assetsDir>/Sprites/
  RendererChoice renderer = RendererChoice::Auto;
  // Opens the default sound output once the first frame is shown (opening it can take a
  // tenth of a second), and installs it for the window's lifetime.
  bool sound = true;
};

class SdlWindow final : public FrontEnd {
 public:
  // Opens the window on the display named in the environment. Without one, writes one line
  // on err that suggests --headless and returns null.
  [[nodiscard]] static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::ostream& err);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  [[nodiscard]] Vector2Int ScreenSize() const override;
  void Run(World& world) override;
  [[nodiscard]] bool Screenshot(World& world, const std::string& path, std::string& error) override;
  [[nodiscard]] RenderPath Path() const;

 private:
  struct Impl;
  explicit SdlWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarrow
