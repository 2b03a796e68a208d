#pragma once
// The headless front end: fixed 1/60 s frames, no display and no sound device; frames are
// drawn offscreen only for screenshots.
#include <memory>
#include <string>

#include "platform/FrontEnd.h"
#include "platform/sdl/SdlOffscreen.h"

namespace quarrow {

class SdlHeadless final : public FrontEnd {
 public:
  static constexpr float kFrameSeconds = 1.0F / 60;

  // A screen of width × height pixels; Run plays `frames` frames. On failure returns null
  // and fills error.
  [[nodiscard]] static std::unique_ptr<SdlHeadless> Create(int width, int height, int frames,
                                                           const std::string& assetsDir, std::string& error);

  [[nodiscard]] Vector2Int ScreenSize() const override { return size_; }
  // Stops early when the game asks to quit.
  void Run(World& world) override;
  [[nodiscard]] bool Screenshot(World& world, const std::string& path, std::string& error) override;
  // One fixed frame of world.
  static void Frame(World& world);

 private:
  SdlHeadless(Vector2Int size, int frames, std::unique_ptr<SdlOffscreen> offscreen)
      : size_(size), frames_(frames), offscreen_(std::move(offscreen)) {}
  Vector2Int size_;
  int frames_;
  std::unique_ptr<SdlOffscreen> offscreen_;
};

}  // namespace quarrow
