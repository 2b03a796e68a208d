/*
 * Advances a world by fixed ticks and keeps one offscreen painter, which later screenshots reuse.
 */
#include "platform/paint/Headless.h"

#include "platform/Application.h"
#include "platform/World.h"

namespace quarrow {

void Headless::Frame(World& world) { world.Tick(kFrameSeconds); }

void Headless::Run(World& world) {
  // A quit requested in one tick stops the loop before the next.
  for (int i = 0; i < frames_ && !Application::IsQuitRequested(); ++i) {
    Frame(world);
  }
}

bool Headless::Screenshot(World& world, const std::string& path, std::string& error) {
  if (!offscreen_) {
    offscreen_ = Offscreen::Create(size_.x, size_.y, assetsDir_, error);
    if (!offscreen_) {
      return false;
    }
  }
  offscreen_->Draw(world);
  return offscreen_->SavePng(path, error);
}

}  // namespace quarrow
