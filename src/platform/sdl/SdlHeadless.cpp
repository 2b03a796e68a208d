/*
 * Plays a world in fixed time steps without a window, and draws it only when a screenshot is asked
 * for. Create fails as a whole when the offscreen renderer cannot be made.
 */
#include "platform/sdl/SdlHeadless.h"

#include "platform/Application.h"
#include "platform/World.h"

namespace quarrow {

std::unique_ptr<SdlHeadless> SdlHeadless::Create(int width, int height, int frames, const std::string& assetsDir,
                                                 std::string& error) {
  std::unique_ptr<SdlOffscreen> offscreen = SdlOffscreen::Create(width, height, assetsDir, error);
  if (!offscreen) {
    return nullptr;
  }
  return std::unique_ptr<SdlHeadless>(new SdlHeadless({width, height}, frames, std::move(offscreen)));
}

void SdlHeadless::Frame(World& world) { world.Tick(kFrameSeconds); }

void SdlHeadless::Run(World& world) {
  // The quit request is checked before each frame, so one made earlier plays none.
  for (int i = 0; i < frames_ && !Application::IsQuitRequested(); ++i) {
    Frame(world);
  }
}

bool SdlHeadless::Screenshot(World& world, const std::string& path, std::string& error) {
  offscreen_->Draw(world);
  return offscreen_->SavePng(path, error);
}

}  // namespace quarrow
