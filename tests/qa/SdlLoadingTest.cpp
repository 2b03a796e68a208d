// SDL is loaded only by the window: headless runs, screenshots included, play and draw
// without it, even where it cannot be loaded, and the window that cannot load it says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QaSupport.h"

namespace quarrow::qa {
namespace {

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct HeadlessRun {
  const char* name;
  std::vector<std::string> args;  // after --data-dir DIR --offline
  const char* picture;            // the screenshot it saves, in its folder; null for none
};

std::vector<HeadlessRun> Runs(const fs::path& dir) {
  WriteFile(dir / "plays.txt", "frames 30\nkey left\nkey down\nwait 1.5\ndump\n");
  WriteFile(dir / "draws.txt", "frames 30\nkey down\nwait 1.5\nscreenshot " + (dir / "scripted.png").string() + "\n");
  return {
      {"frames only", {"--headless", "--frames", "3"}, nullptr},
      {"a script without screenshots", {"--headless", "--script", (dir / "plays.txt").string()}, nullptr},
      {"a screenshot at the end",
       {"--headless", "--frames", "1", "--screenshot", (dir / "end.png").string()},
       "end.png"},
      {"a script with a screenshot", {"--headless", "--script", (dir / "draws.txt").string()}, "scripted.png"},
  };
}

TEST(SdlLoadingTest, HeadlessRunsNeverLoadSdl) {
  TempDir dir;
  for (const HeadlessRun& run : Runs(dir.path())) {
    SCOPED_TRACE(run.name);
    const fs::path data = dir.path() / run.name;
    // The dynamic loader lists every library it opens.
    const Outcome outcome =
        RunQuarrow(Join({"--data-dir", data.string(), "--offline"}, run.args), dir.path(), {"LD_DEBUG=files"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("file=libSDL2"), std::string::npos);
  }
}

TEST(SdlLoadingTest, WithoutALoadableSdlOnlyTheWindowFails) {
  TempDir dir;
  // Found before the real one, and no library at all.
  const fs::path libs = dir.path() / "libs";
  fs::create_directories(libs);
  WriteFile(libs / "libSDL2-2.0.so.0", "not a library\n");
  const std::vector<std::string> env{"LD_LIBRARY_PATH=" + libs.string()};
  for (const HeadlessRun& run : Runs(dir.path())) {
    SCOPED_TRACE(run.name);
    const fs::path data = dir.path() / run.name;
    const Outcome outcome = RunQuarrow(Join({"--data-dir", data.string(), "--offline"}, run.args), dir.path(), env);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    if (run.picture != nullptr) {
      const fs::path picture = dir.path() / run.picture;
      ASSERT_TRUE(fs::exists(picture));
      EXPECT_EQ(ReadFile(picture).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      fs::remove(picture);
    }
    std::string error;
    EXPECT_FALSE(ReadStore(data, error).empty()) << error;
  }
  // The window needs SDL before it can look for a display; the game stays as it was.
  const Outcome window = RunQuarrow({"--data-dir", (dir.path() / "window").string(), "--offline"}, dir.path(),
                                    {"LD_LIBRARY_PATH=" + libs.string(), "DISPLAY=:9999", "WAYLAND_DISPLAY="});
  EXPECT_EQ(window.status, 1);
  EXPECT_NE(window.err.find("quarrow: cannot load SDL: "), std::string::npos) << window.err;
}

}  // namespace
}  // namespace quarrow::qa
