#pragma once
// The window front end: SDL2, resizable, HiDPI-aware, frames on demand. While something
// moves, frames run at the display's rate; otherwise the loop blocks until input or the
// next timed deadline.
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/FrontEnd.h"

namespace quarrow {

struct WindowSettings {
  int width = 540;  // window units
  int height = 960;
  std::string assetsDir;  // sprites load from <assetsDir>/Sprites/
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

 private:
  struct Impl;
  explicit SdlWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarrow
