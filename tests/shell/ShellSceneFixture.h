#pragma once
// The common world fixture with freshly loaded process-wide controllers (progress, themes,
// the game-state key) for each test of the game shell.
#include <gtest/gtest.h>

#include "common/WorldFixture.h"
#include "platform/Application.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow {

class ShellSceneFixture : public test::WorldFixture {
 protected:
  void SetUp() override { ForgetControllers(); }

  void TearDown() override {
    ForgetControllers();
    Screen::Set(540, 960);
    Screen::SetSafeArea({0, 0, 540, 960});
  }

  static void ForgetControllers() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  using WorldFixture::Frame;
  void Frame(float dt) { world.Tick(dt); }
};

}  // namespace quarrow
