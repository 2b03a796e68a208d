// The reduce-motion setting: its stored key, the desktop's default, a damaged text, and
// the pulse, blink and squash it turns off.
#include "shell/ReduceMotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ShellSceneFixture.h"
#include "common/TempDir.h"
#include "platform/Desktop.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "shell/Counters.h"
#include "shell/ScreenUtilities.h"

namespace quarrow {
namespace {

// Points XDG_CONFIG_HOME at a folder of its own for as long as it lives.
class DesktopSettings {
 public:
  // The environment belongs to the whole process, so the old value is remembered before it is
  // overwritten. The folder already exists here, because members are built before the constructor
  // body runs.
  DesktopSettings() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
      previous_ = old;
    }
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  // Puts the variable back exactly as it was: one that was unset is removed again, not left as an
  // empty text. This runs before the folder member is destroyed.
  ~DesktopSettings() {
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  // A copy would restore the environment a second time, so copying is ruled out.
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;
  // The GTK settings file's text; null removes the file.
  void Write(const char* text) const {
    const auto path = dir_.path() / "gtk-3.0" / "settings.ini";
    // Removing first serves both uses: null leaves no file behind, and a new text starts from
    // nothing. Removing a file that does not exist is no error.
    std::filesystem::remove(path);
    if (text != nullptr) {
      std::filesystem::create_directories(path.parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // anything reads it.
      std::ofstream(path) << text;
    }
  }

 private:
  test::TempDir dir_{"quarrow-desktop"};
  // Empty means the variable was not set, which differs from being set to an empty text.
  std::optional<std::string> previous_;
};

class ReduceMotionTest : public ShellSceneFixture {
 protected:
  // As a member it is in place before SetUp runs and lasts through TearDown.
  DesktopSettings desktop;
};

TEST_F(ReduceMotionTest, TheStoredChoiceWinsAndWithoutOneTheDesktopDecides) {
  struct Case {
    const char* stored;   // null: no stored choice
    const char* desktop;  // the GTK settings file; null: none
    bool on;
  };
  // The desktop's key says whether animations are on, so its value is the reverse of this setting:
  // false or 0 turns reduced motion on. Spaces around the key and the value are allowed, and a
  // file without the key counts as animations on. The last two rows pit a stored choice against
  // the desktop, and the stored one wins.
  const Case cases[] = {
      {nullptr, nullptr, false},
      {nullptr, "[Settings]\ngtk-enable-animations=false\n", true},
      {nullptr, "[Settings]\n  gtk-enable-animations = 0 \n", true},
      {nullptr, "[Settings]\ngtk-enable-animations=true\n", false},
      {nullptr, "[Settings]\ngtk-theme-name=Adwaita\n", false},
      {"1", nullptr, true},
      {"1", "gtk-enable-animations=true", true},
      {"0", "gtk-enable-animations=false", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored != nullptr ? c.stored : "(none)") + " / " +
                 (c.desktop != nullptr ? c.desktop : "(no file)"));
    desktop.Write(c.desktop);
    if (c.stored != nullptr) {
      ASSERT_EQ(PlayerPrefs::SetString(ReduceMotion::kSaveKey, c.stored), SaveResult::Saved);
    } else {
      ASSERT_EQ(PlayerPrefs::DeleteKey(ReduceMotion::kSaveKey), SaveResult::Saved);
    }
    // The cases run in one process, so each answer has to come from the present key and file and
    // not from an earlier reading.
    EXPECT_EQ(ReduceMotion::IsOn(), c.on);
  }
  ASSERT_TRUE(ReduceMotion::SetIsOn(true));
  EXPECT_EQ(PlayerPrefs::GetString(ReduceMotion::kSaveKey), "1");
  ASSERT_TRUE(ReduceMotion::SetIsOn(false));
  EXPECT_EQ(PlayerPrefs::GetString(ReduceMotion::kSaveKey), "0");
}

TEST_F(ReduceMotionTest, ADamagedTextIsKeptAsideWithOneWarningAndTheDesktopDecides) {
  desktop.Write("gtk-enable-animations=false");
  ASSERT_EQ(PlayerPrefs::SetString(ReduceMotion::kSaveKey, "yes please"), SaveResult::Saved);
  LogCapture log;
  // The first call moves the damaged text to the ".damaged" key and warns. The second finds no
  // stored choice and stays quiet, so one warning is logged in all, and both answers come from the
  // desktop file.
  EXPECT_TRUE(ReduceMotion::IsOn());
  EXPECT_TRUE(ReduceMotion::IsOn());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(ReduceMotion::kSaveKey));
  EXPECT_EQ(PlayerPrefs::GetString(std::string(ReduceMotion::kSaveKey) + ".damaged"), "yes please");
  EXPECT_FALSE(PlayerPrefs::HasKey(ReduceMotion::kSaveKey));
}

TEST_F(ReduceMotionTest, NoPulseAndNoBlinkWhileOn) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    // Stored before the components are created, so they meet the setting from their very first
    // frame.
    ASSERT_TRUE(ReduceMotion::SetIsOn(reduced));
    UserProgress::Current().SetCurrentGameId("Corvane");
    auto record = std::make_unique<GameStateQuarrow>();
    GameState* state = UserProgress::Current().SetGameState("Corvane", std::move(record));
    GameObject* score = GameObject::Create("Score");
    score->AddComponent<Text>();
    score->AddComponent<ScoreCounter>();
    auto* pulse = score->AddComponent<CounterPulse>();
    GameObject* title = GameObject::Create("Title");
    // Starts half transparent on purpose. With motion reduced the text must still be at exactly 1
    // in each sampled frame, so leaving the alpha untouched would not be enough.
    title->AddComponent<Text>()->color.a = 0.5F;
    title->AddComponent<AlphaFlashing>();
    Frame();
    // Comes after the frame that showed the first value, since a first showing is no rise and
    // would start no pulse.
    state->SetScore(4);
    float largest = 1;
    bool alphaMoved = false;
    for (int i = 0; i < 30; ++i) {
      Frame();
      largest = std::max(largest, score->transform().localScale.x);
      alphaMoved = alphaMoved || title->GetComponent<Text>()->color.a != 1.0F;
    }
    EXPECT_EQ(largest > 1.01F, !reduced) << "the pulse";
    EXPECT_EQ(alphaMoved, !reduced) << "the blink";
    EXPECT_FALSE(pulse->IsPulsing());
    // Both objects go before the next pass, so that nothing set up under the other setting keeps
    // running.
    DestroyImmediate(score);
    DestroyImmediate(title);
    ForgetControllers();
  }
}

}  // namespace
}  // namespace quarrow
