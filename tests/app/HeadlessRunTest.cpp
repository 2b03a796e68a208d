/*
 * Runs the headless front end inside the test process, with its output and errors captured in
 * string streams and its data in a temporary folder, then checks the exit status, the messages and
 * the files left behind. Status 0 is a completed run, 1 a failure once the run is under way or its
 * store cannot be opened, and 2 a script that cannot be read or parsed. Options and the data
 * folder persist across runs within a test, so a test that needs a fresh start deletes the folder
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Frontends.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "common/TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/paint/PngFile.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options.dataDir = (dir_.path() / "data").string();
    options.assetsDir = QUARROW_SOURCE_ASSETS_DIR;
    options.headless = true;
  }

  // Clears both streams first, so a test that runs several times sees just the latest run's text.
  // The store is kept, as a second session would find it.
  int Run() {
    out.str("");
    err.str("");
    return RunHeadlessWith(options, out, err);
  }
  // Each call overwrites the same file, so a path returned earlier then leads to the new text.
  std::string WriteScript(const std::string& text) {
    const fs::path path = dir_.path() / "script.txt";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a run reads it.
    std::ofstream(path) << text;
    return path.string();
  }
  [[nodiscard]] fs::path StorePath() const { return fs::path(options.dataDir) / "prefs.sqlite3"; }

  // Checks that path is a PNG of the given size showing more than one colour.
  void ExpectPicture(const fs::path& path, int width, int height) {
    std::ifstream in(path, std::ios::binary);
    // Zeroed so that a missing or shorter file leaves bytes that cannot match the signature.
    char signature[8] = {};
    in.read(signature, 8);
    // The length is given explicitly to compare all eight bytes of the PNG signature.
    ASSERT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    std::string error;
    const Bitmap loaded = LoadPng(path.string(), error);
    ASSERT_FALSE(loaded.empty()) << error;
    EXPECT_EQ(loaded.width(), width);
    EXPECT_EQ(loaded.height(), height);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < loaded.height(); ++y) {
      for (int x = 0; x < loaded.width(); ++x) {
        // Masks off the top byte, so pixels that differ only there count as one colour.
        colours.insert(loaded.At(x, y) & 0xFFFFFF);
      }
    }
    EXPECT_GT(colours.size(), 1U) << "the frame is one flat colour";
  }

  Options options;
  test::TempDir dir_{"quarrow-headless"};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(HeadlessRunTest, FramesThenScreenshotWritesAPictureOfTheLastFrame) {
  options.frames = 2;
  options.screenshotPath = (dir_.path() / "a.png").string();
  ASSERT_EQ(Run(), 0) << err.str();
  // With no width or height set in the options, the picture is 540 x 960.
  ExpectPicture(options.screenshotPath, 540, 960);
  EXPECT_TRUE(fs::exists(StorePath()));
  // Closed before the run returns: the log is back in the database and removed.
  EXPECT_FALSE(fs::exists(StorePath().string() + "-wal"));
  EXPECT_TRUE(fs::exists(fs::path(options.dataDir) / "quarrow.log"));
  EXPECT_EQ(out.str(), "");
}

TEST_F(HeadlessRunTest, ScriptScreenshotsDumpsAndHonoursTheScreenSize) {
  {
    // This block closes the store before the run opens the same database. The folder is created by
    // hand because no run has done it yet.
    std::string error;
    fs::create_directories(options.dataDir);
    auto store = KeyValueStore::Open(StorePath().string(), error);
    ASSERT_NE(store, nullptr) << error;
    ASSERT_TRUE(store->SetString("Greeting", "hello"));
  }
  options.width = 270;
  options.height = 480;
  // The space in the name checks that the screenshot command takes the rest of its line as the
  // path.
  const fs::path mid = dir_.path() / "mid frame.png";
  options.scriptPath = WriteScript("frames 2\nscreenshot " + mid.string() + "\ntap 270 480\ndump\n");
  options.screenshotPath = (dir_.path() / "end.png").string();
  ASSERT_EQ(Run(), 0) << err.str();
  ExpectPicture(mid, 270, 480);
  ExpectPicture(options.screenshotPath, 270, 480);
  const std::string dump = out.str();
  EXPECT_NE(dump.find("\"Greeting\":\"hello\""), std::string::npos) << dump;
  EXPECT_EQ(dump.back(), '\n');
}

TEST_F(HeadlessRunTest, TheQuitButtonEndsTheScriptThere) {
  options.offline = true;  // a first sign-in would cover the menu with the loading overlay
  // The dump after the quit is the probe: it would write to out if the script went on.
  options.scriptPath = WriteScript("frames 2\nclick MenuToggle\nframes 20\nclick QuitButton\ndump\n");
  ASSERT_EQ(Run(), 0) << err.str();
  EXPECT_EQ(out.str(), "") << "the step after the quit ran";
  // The next session in this process is not quitting.
  options.scriptPath = WriteScript("frames 2\ndump\n");
  ASSERT_EQ(Run(), 0) << err.str();
  EXPECT_NE(out.str(), "");
}

TEST_F(HeadlessRunTest, BadScriptsChangeNothingAndExitWithStatusTwo) {
  options.scriptPath = WriteScript("frames 1\n# fine so far\njump 3\n");
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(err.str(), "quarrow: " + options.scriptPath + ":3: unknown command \"jump\"\n");
  EXPECT_FALSE(fs::exists(StorePath()));

  options.scriptPath = (dir_.path() / "missing.txt").string();
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(err.str(), "quarrow: cannot read script " + options.scriptPath + "\n");

  // Some platforms let a folder be opened as a file and fail only on reading; the message has to
  // be the same as for a missing file.
  options.scriptPath = dir_.path().string();  // a folder
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(err.str(), "quarrow: cannot read script " + options.scriptPath + "\n");
  EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(HeadlessRunTest, RunTimeFailuresExitWithStatusOne) {
  // The whole rest of the line is the name, space included. The script parses, so the failure
  // comes at run time, with status 1 instead of 2.
  options.scriptPath = WriteScript("frames 1\nclick Nobody Here\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err.str(), "quarrow: " + options.scriptPath + ":2: no active object named Nobody Here\n");

  // Without a script, the screenshot is all that can fail in this run.
  options.scriptPath.clear();
  options.screenshotPath = (dir_.path() / "no such folder" / "a.png").string();
  EXPECT_EQ(Run(), 1);
  // rfind with position 0 tests for a prefix, which leaves room for a reason after the path.
  EXPECT_EQ(err.str().rfind("quarrow: cannot write " + options.screenshotPath, 0), 0U) << err.str();
}

TEST_F(HeadlessRunTest, AnUnopenableStoreIsOneLineAndStatusOne) {
  // The run can neither open a folder as a database nor replace it with one.
  fs::create_directories(StorePath());  // a folder where the database file should be
  EXPECT_EQ(Run(), 1);
  const std::string text = err.str();
  EXPECT_EQ(text.rfind("quarrow: ", 0), 0U) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// ---------------------------------------------------------------- ads

// The lines of out that mention name.
std::vector<std::string> Lines(const std::string& text, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(name) != std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

// A log that does not exist reads as empty text, so a search in it simply finds nothing.
std::string LogText(const Options& options) {
  std::ifstream in(fs::path(options.dataDir) / "quarrow.log");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(HeadlessRunTest, TheBannerShowsThirtySecondsAfterStartUnlessNothingLoads) {
  struct Case {
    AdsMode mode;
    bool shownAfter;
    bool errors;
  };
  for (const Case c :
       {Case{AdsMode::House, true, false}, Case{AdsMode::None, false, false}, Case{AdsMode::Fail, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Starts each mode afresh, so an error logged by one mode cannot be found in the check of
    // another.
    fs::remove_all(options.dataDir);
    options.ads = c.mode;
    // The three inspections fall at about 0, 29 and 31 seconds, close on either side of the
    // thirtieth.
    options.scriptPath = WriteScript("inspect AdBanner\nwait 29\ninspect AdBanner\nwait 2\ninspect AdBanner\n");
    ASSERT_EQ(Run(), 0) << err.str();
    const std::vector<std::string> lines = Lines(out.str(), "AdBanner");
    ASSERT_EQ(lines.size(), 3U) << out.str();
    // The prefixes stop after the active flag, so the remaining fields do not matter to these
    // checks.
    const std::string off = R"({"inspect": "AdBanner", "found": true, "active": false,)";
    const std::string on = R"({"inspect": "AdBanner", "found": true, "active": true,)";
    EXPECT_EQ(lines[0].rfind(off, 0), 0U) << lines[0];
    EXPECT_EQ(lines[1].rfind(off, 0), 0U) << lines[1];
    EXPECT_EQ(lines[2].rfind(c.shownAfter ? on : off, 0), 0U) << lines[2];
    // The rectangle is reported in every mode, shown or not: 900 + 60 reaches the bottom of a
    // screen 960 high.
    EXPECT_NE(lines[2].find(R"("rect": [0, 900, 540, 60])"), std::string::npos) << lines[2];
    // Having no ads is not an error; only the failing mode may log one.
    EXPECT_EQ(LogText(options).find("[error] House ads: the banner failed to load") != std::string::npos, c.errors);
  }
}

TEST_F(HeadlessRunTest, TapCellDropsTheBrickIntoThatColumnWithEveryAdsMode) {
  for (const AdsMode mode : {AdsMode::House, AdsMode::None, AdsMode::Fail}) {
    SCOPED_TRACE(static_cast<int>(mode));
    fs::remove_all(options.dataDir);
    options.ads = mode;
    // A fixed seed makes the first brick the same in each run, so the 2 expected below does not
    // vary.
    options.seed = 1;
    options.scriptPath = WriteScript("wait 5\ntap-cell 4 0\nwait 3\ndump\n");
    ASSERT_EQ(Run(), 0) << err.str();
    // Column 4 is the fifth group of eight rows in the stored field.
    EXPECT_NE(out.str().find(R"(\"field\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,)"),
              std::string::npos)
        << out.str();
  }
  // Columns run from 0 to 4, so 5 is the first one outside. This fails with status 1, as the
  // command itself is well formed and only the board rules the cell out.
  options.scriptPath = WriteScript("tap-cell 5 0\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(err.str().find("no cell 5 0 on a board of 5 x 8"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace quarrow
