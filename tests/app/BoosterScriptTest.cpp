// A headless script buys a booster in the panel with stored coins and uses it on the board.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Frontends.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "platform/KeyValueStore.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

// Runs the whole game from a prepared store and a script, then judges it by the two dumps it
// prints: the board must hold fewer bricks, have no gaps, and the coins must be spent.
TEST(BoosterScriptTest, BuysTheExplosionWithCoinsAndTheBoardIsClearedSettledAndStored) {
  std::string pattern = (fs::temp_directory_path() / "quarrow-booster-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the writable buffer, and pattern holds
  // the real path only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  Options options;
  options.dataDir = (dir / "data").string();
  options.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
  options.headless = true;
  options.seed = 3;
  fs::create_directories(options.dataDir);
  {
    // The store handle is confined to this block, so it is gone before the game runs on the same
    // data directory.
    std::string error;
    auto store = KeyValueStore::Open((fs::path(options.dataDir) / "prefs.sqlite3").string(), error);
    ASSERT_NE(store, nullptr) << error;
    ASSERT_TRUE(
        store->SetString("PPK_USER_PROGRESS_SAVE_KEY",
                         R"({"currentGameId":"Corvane","coins":100,"purchasedItems":[],"purchaseInProgress":[]})"));
  }

  std::ostringstream script;
  script << "frames 5\n";
  // Six taps, three of them in column 1, build up a board for the explosion. The wait after each
  // lets one drop end before the next tap.
  for (const int column : {0, 1, 1, 1, 2, 3}) {
    script << "tap-cell " << column << " 4\nwait 1.5\n";
  }
  // The first dump is taken before the purchase and the second after the use, so the two can be
  // compared.
  script << "dump\nclick BoosterExplosion\nframes 20\nclick BuyButton\nframes 5\ntap-cell 1 0\nwait 2\ndump\n";
  const fs::path path = dir / "script.txt";
  std::ofstream(path) << script.str();
  options.scriptPath = path.string();

  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadlessWith(options, out, err), 0) << err.str();
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // Other output may stand between the dumps; a line counts as a dump when it opens with a
    // brace.
    if (!line.empty() && line[0] == '{') {
      dumps.push_back(nlohmann::json::parse(line));
    }
  }
  ASSERT_EQ(dumps.size(), 2U) << out.str();
  const auto field = [](const nlohmann::json& dump) {
    // The saved game is JSON text inside a JSON string, hence the second parse.
    return nlohmann::json::parse(dump["Corvane"].get<std::string>())["field"].get<std::vector<std::int64_t>>();
  };
  const auto count = [](const std::vector<std::int64_t>& f) {
    return std::count_if(f.begin(), f.end(), [](std::int64_t n) { return n > 0; });
  };
  const std::vector<std::int64_t> before = field(dumps[0]);
  const std::vector<std::int64_t> after = field(dumps[1]);
  ASSERT_EQ(after.size(), 40U);
  EXPECT_LT(count(after), count(before));
  // Settled: no brick stands above an empty cell.
  for (int x = 0; x < 5; ++x) {
    for (int y = 1; y < 8; ++y) {
      // Cells are stored column by column from the bottom: column 1, row 2 is index 10, and the
      // cell below it is 9.
      if (after[static_cast<std::size_t>(x * 8 + y)] > 0) {
        EXPECT_GT(after[static_cast<std::size_t>(x * 8 + y - 1)], 0) << "column " << x << " row " << y;
      }
    }
  }
  const nlohmann::json progress = nlohmann::json::parse(dumps[1]["PPK_USER_PROGRESS_SAVE_KEY"].get<std::string>());
  // 100 coins less the 40 paid.
  EXPECT_EQ(progress["coins"], 60);
  // The unit bought was used at once, so no holding remains.
  EXPECT_TRUE(progress["purchasedItems"].empty()) << progress.dump();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quarrow
