#pragma once
// A world with an in-memory store, and the process-wide progress, theme controller and
// game-state key forgotten before and after each test.
#include <gtest/gtest.h>

#include <string>

#include "common/WorldFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow::test {

class ProgressFixture : public WorldFixture {
 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }

  static void Forget() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  static std::string Stored(const std::string& key) { return PlayerPrefs::GetString(key, "<absent>"); }

  // Info lines of the offline services front that contain text.
  [[nodiscard]] int Posts(const std::string& text) const {
    int n = 0;
    for (const LogLine& line : log.Lines()) {
      if (line.level == LogLevel::Info && line.text.find(text) != std::string::npos) {
        ++n;
      }
    }
    return n;
  }
  [[nodiscard]] bool WarnedAbout(const std::string& key) const {
    for (const LogLine& line : log.Lines()) {
      if (line.level == LogLevel::Warning && line.text.find("\"" + key + "\"") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  LogCapture log;
};

}  // namespace quarrow::test
