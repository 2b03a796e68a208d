#pragma once
// A world with an in-memory store, the resource root at this folder's small collections
// (games "Corvane" and "Tarn"), and the process-wide progress and theme controller
// forgotten before and after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/WorldFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "progress/GameState.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::test {

class ThemeFixture : public WorldFixture {
 protected:
  void SetUp() override {
    Forget();
    Resources::SetRoot((std::filesystem::path(__FILE__).parent_path() / "assets").string());
  }
  void TearDown() override {
    Forget();
    Resources::SetRoot(previousRoot_);
  }

  static void Forget() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  // Forgets the controllers and empties the store: a first run.
  static void FirstRun() {
    Forget();
    for (const StoreEntry& e : PlayerPrefs::Store()->All()) {
      EXPECT_EQ(PlayerPrefs::DeleteKey(e.key), SaveResult::Saved);
    }
  }

  // Makes id the current game with a record that holds themeId, as a started board leaves it.
  static void StoreGame(const std::string& id, const std::string& themeId) {
    UserProgress& progress = UserProgress::Current();
    progress.SetCurrentGameId(id);
    if (progress.GetGameState<GameState>(id) == nullptr) {
      progress.SetGameState(id, std::make_unique<GameState>());
    }
    progress.SetCurrentThemeId(themeId);
  }

  // Counts ThemeChanged and remembers the last theme announced.
  struct ChangeCounter {
    int raised = 0;
    std::string last;
    ScopedConnection<const ThemePreset&> subscription;
    ChangeCounter() {
      subscription = ThemeController::Instance().SubscribeThemeChanged([this](const ThemePreset& t) {
        ++raised;
        last = t.name;
      });
    }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
  };

 private:
  std::string previousRoot_ = Resources::Root();
};

}  // namespace quarrow::test
