#pragma once
// A fresh World per test: a 540 × 960 screen, an in-memory key-value store behind
// PlayerPrefs, a fixed random seed, 1/60 s frames and pointer helpers in screen pixels.
// TempAssets: a private assets folder for tests of authored files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow::test {

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0F / 60;

  // Frames of 1/60 s covering `seconds` (at least one).
  void Step(float seconds) {
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds / kFrame - 1e-3F)));
    for (int i = 0; i < frames; ++i) {
      world.Tick(kFrame);
    }
  }
  void Frame() { world.Tick(kFrame); }

  // A root canvas whose graphics can be hit by the pointer.
  GameObject* CreateCanvas(const std::string& name = "Canvas") {
    GameObject* canvas = GameObject::Create(name);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    return canvas;
  }

  // Pointer input at screen pixels, one frame per event.
  void PressAt(Vector2 at) { Post(PointerAction::Down, at); }
  void MoveTo(Vector2 at) { Post(PointerAction::Move, at); }
  void ReleaseAt(Vector2 at) { Post(PointerAction::Up, at); }
  void ClickAt(Vector2 at) {
    PressAt(at);
    ReleaseAt(at);
  }
  // Press at from, move to `to` in `steps` even moves, release there.
  void DragFromTo(Vector2 from, Vector2 to, int steps = 4) {
    PressAt(from);
    for (int i = 1; i <= steps; ++i) {
      MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    ReleaseAt(to);
  }

 private:
  void Post(PointerAction action, Vector2 at) {
    world.PostPointer(action, at);
    Frame();
  }

  // Declared in this order so the world (whose teardown may still write prefs) goes first,
  // then the store, then the guard that uninstalls it.
  struct Environment {
    Environment() {
      Screen::Set(540, 960);
      Screen::SetSafeArea({0, 0, 540, 960});
      Random::InitState(1);
      Audio::UseDevice(nullptr);
    }
    ~Environment() {
      PlayerPrefs::Use(nullptr);
      Audio::UseDevice(nullptr);
    }
  };
  Environment environment_;
  std::unique_ptr<KeyValueStore> store_ = OpenStore();

  static std::unique_ptr<KeyValueStore> OpenStore() {
    std::string error;
    auto store = KeyValueStore::Open(":memory:", error);
    EXPECT_NE(store, nullptr) << error;
    PlayerPrefs::Use(store.get());
    return store;
  }

 protected:
  World world;
};

// Files written into a fresh folder with the resource store's root pointed at it; both are
// restored when it goes.
class TempAssets {
 public:
  TempAssets() : previousRoot_(Resources::Root()) { Resources::SetRoot(dir_.path().string()); }
  ~TempAssets() { Resources::SetRoot(previousRoot_); }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // Writes assets/<path>, creating its folders.
  void Write(const std::string& path, const std::string& text) const {
    const std::filesystem::path full = dir_.path() / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  [[nodiscard]] std::filesystem::path Path(const std::string& path) const { return dir_.path() / path; }

 private:
  std::string previousRoot_;
  TempDir dir_{"quarrow-assets"};
};

}  // namespace quarrow::test
