// The theme picker of the game screen, driven by scripts as a player would: open it from
// the top bar or the menu, try themes on, keep one, and find it again at the next start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Frontends.h"
#include "app/Options.h"
#include "platform/JsonRecord.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

class ThemePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quarrow-picker-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    options_.dataDir = (dir_ / "data").string();
    options_.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
    options_.headless = true;
    options_.offline = true;  // no sign-in and no save loading at start
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays the script (one start of the game) and returns the stored theme of the game;
  // coins and purchases land in progress.
  std::string Play(const std::string& script) {
    const fs::path path = dir_ / "script.txt";
    std::ofstream(path) << "frames 2\n" << script << "dump\n";
    options_.scriptPath = path.string();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHeadlessWith(options_, out, err), 0) << err.str();
    std::string error;
    const std::optional<Json> store = ParseJsonObject(out.str(), error);
    if (!store || !store->contains("Corvane")) {
      ADD_FAILURE() << "no game record in " << out.str() << error;
      return "";
    }
    progress = (*store)["PPK_USER_PROGRESS_SAVE_KEY"].get<std::string>();
    const std::optional<Json> record = ParseJsonObject((*store)["Corvane"].get<std::string>(), error);
    return record && record->contains("themeId") ? (*record)["themeId"].get<std::string>() : std::string();
  }

  Options options_;
  fs::path dir_;
  std::string progress;  // the stored progress text after the last Play
};

TEST_F(ThemePickerTest, AThemeTriedOnAndKeptIsTheGamesThemeAtTheNextStart) {
  // A new player: every theme can be tried; a locked one is not kept by closing.
  EXPECT_EQ(Play("click ThemesButton\nclick ThemeTileDaylight\nclick ThemeTilePips\nclick ThemeTileBeacon\n"
                 "click KeepThemeButton\n"),
            "Beacon");
  EXPECT_EQ(Play("click ThemesButton\nclick ThemeTileDaylight\nclick ThemesPanelClose\n"), "Beacon");
  // From the menu: its Themes entry closes the menu and opens the picker.
  EXPECT_EQ(Play("click MenuToggle\nframes 20\nclick ThemesMenuButton\nframes 2\nclick ThemeTileMidnight\n"
                 "click KeepThemeButton\nclick MenuToggle\nframes 20\nclick ResumeButton\n"),
            "Midnight");
}

TEST_F(ThemePickerTest, APricedThemeIsBoughtWithCoinsEarnedFromVideosAndKept) {
  // 200 coins: eight get-coins videos of 25, each watched to its end.
  std::string script = "click ThemesButton\nclick ThemeTileDaylight\nframes 10\n";
  for (int i = 0; i < 8; ++i) {
    script += "click GetCoinsButton\nwait 6\n";
  }
  script += "frames 5\nclick BuyButton\nframes 5\nclick KeepThemeButton\n";
  EXPECT_EQ(Play(script), "Daylight");
  EXPECT_NE(progress.find(R"("coins":0)"), std::string::npos) << progress;
  EXPECT_NE(progress.find(R"("purchasedItems":["Daylight"])"), std::string::npos) << progress;
  // Bought for good: tried off and on again, it is kept without paying.
  EXPECT_EQ(Play("click ThemesButton\nclick ThemeTileMidnight\nclick ThemeTileDaylight\nclick KeepThemeButton\n"),
            "Daylight");
  EXPECT_NE(progress.find(R"("purchasedItems":["Daylight"])"), std::string::npos) << progress;
}

}  // namespace
}  // namespace quarrow
