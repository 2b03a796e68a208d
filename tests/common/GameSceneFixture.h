#pragma once
// The authored game scene on a fresh World: the source tree's assets, the process-wide
// controllers forgotten before and after each test, and the player's ways in (the named
// control tapped at its centre, a key pressed and released).
#include <gtest/gtest.h>

#include <string>

#include "app/GameScene.h"
#include "boosters/BoostersController.h"
#include "common/WorldFixture.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "progress/SavedGameManager.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::test {

class GameSceneFixture : public WorldFixture {
 protected:
  void SetUp() override {
    previousRoot_ = Resources::Root();
    Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
    Forget();
  }
  void TearDown() override {
    // The save manager outlives scenes and listens to the progress forgotten below.
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      DestroyImmediate(manager->gameObject());
    }
    Forget();
    Resources::SetRoot(previousRoot_);
    Time::SetTimeScale(1);
  }
  // Drops the controllers that live for the process, so that the next use reads the store.
  static void Forget() {
    BoostersController::ResetInstance();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  // Loads the game scene and runs that many frames after it.
  void LoadGameScene(int frames = 2) {
    RegisterGameScene();
    SceneManager::LoadScene(kGameSceneName);
    for (int i = 0; i < frames; ++i) {
      Frame();
    }
  }

  // The first shown object of that name in hierarchy order, or null.
  static GameObject* Active(const std::string& name) {
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject& o) {
      if (found == nullptr && o.name == name && o.activeInHierarchy()) {
        found = &o;
      }
    });
    return found;
  }
  // Taps the centre of the named, shown object as a player would.
  void Click(const std::string& name) {
    GameObject* target = Active(name);
    ASSERT_NE(target, nullptr) << name << " is not shown";
    Vector3 c[4];
    target->transform().GetWorldCorners(c);
    ClickAt({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
  void Key(KeyCode key) {
    world.PostKey(key, true);
    world.PostKey(key, false);
    Frame();
  }

 private:
  std::string previousRoot_;
};

}  // namespace quarrow::test
