#pragma once
// The headless front end: fixed 1/60 s frames, no display and no sound device; frames are
// drawn offscreen, by the game's own painter, only for screenshots.
#include <memory>
#include <string>

#include "platform/FrontEnd.h"
#include "platform/paint/Offscreen.h"

namespace quarrow {

class Headless final : public FrontEnd {
 public:
  static constexpr float kFrameSeconds = 1.0F / 60;

  // A screen of width × height pixels; Run plays `frames` frames. Sprites load from
  // <assetsDir>/Sprites/ when a screenshot draws them.
  Headless(int width, int height, int frames, std::string assetsDir)
      : size_({width, height}), frames_(frames), assetsDir_(std::move(assetsDir)) {}

  [[nodiscard]] Vector2Int ScreenSize() const override { return size_; }
  // Stops early when the game asks to quit.
  void Run(World& world) override;
  [[nodiscard]] bool Screenshot(World& world, const std::string& path, std::string& error) override;
  // One fixed frame of world.
  static void Frame(World& world);

 private:
  Vector2Int size_;
  int frames_;
  std::string assetsDir_;
  std::unique_ptr<Offscreen> offscreen_;  // made by the first screenshot
};

}  // namespace quarrow
