/*
 * Checks what one logging call does in three places: the text echoed to stderr, the lines kept by
 * the LogCapture objects alive at that moment, and the text added to a log file. The echo level
 * and the log file are set through Debug itself and outlast a test, so the fixture puts both back
 * afterwards. Tests that look at stderr start gtest's capture before they log and end it before
 * they compare.
 */
#include "platform/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/TempDir.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogTest : public ::testing::Test {
 protected:
  // Runs before dir_ is destroyed, so the log file is let go while its directory still exists.
  void TearDown() override {
    Debug::SetEchoLevel(LogLevel::Info);
    Debug::SetLogFile("");
  }
  test::TempDir dir_{"quarrow-log"};
};

TEST_F(LogTest, EachLevelGoesToStderrWithItsPrefixAndToCaptures) {
  struct Case {
    void (*write)(std::string_view);
    LogLevel level;
    const char* stderrText;
  };
  const Case cases[] = {
      {Debug::Log, LogLevel::Info, "[info] coins: 5\n"},
      {Debug::LogWarning, LogLevel::Warning, "[warning] coins: 5\n"},
      {Debug::LogError, LogLevel::Error, "[error] coins: 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderrText);
    // A new capture for each case, so the counts of 1 below take in nothing from the case before.
    const LogCapture capture;
    testing::internal::CaptureStderr();
    c.write("coins: 5");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    ASSERT_EQ(capture.Lines().size(), 1U);
    EXPECT_EQ(capture.Lines()[0].level, c.level);
    EXPECT_EQ(capture.Lines()[0].text, "coins: 5");
    EXPECT_EQ(capture.Count(c.level), 1);
  }
}

TEST_F(LogTest, EchoLevelSilencesStderrOnlyBelowIt) {
  const fs::path file = dir_.path() / "game.log";
  Debug::SetLogFile(file.string());
  Debug::SetEchoLevel(LogLevel::Warning);
  const LogCapture capture;
  testing::internal::CaptureStderr();
  Debug::Log("quiet");
  Debug::LogWarning("loud");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] loud\n");
  EXPECT_TRUE(capture.Contains("quiet"));
  // Read while the log file is still set, so each line has to reach the file by the time its
  // logging call returns.
  EXPECT_EQ(ReadFile(file), "[info] quiet\n[warning] loud\n");
}

TEST_F(LogTest, NestedCapturesSeeOnlyTheLinesWrittenWhileTheyLive) {
  testing::internal::CaptureStderr();
  LogCapture outer;
  Debug::Log("first");
  {
    const LogCapture inner;
    Debug::LogWarning("second");
    ASSERT_EQ(inner.Lines().size(), 1U);
    EXPECT_EQ(inner.Lines()[0].text, "second");
    EXPECT_FALSE(inner.Contains("first"));
  }
  Debug::LogError("third");
  (void)testing::internal::GetCapturedStderr();

  ASSERT_EQ(outer.Lines().size(), 3U);
  EXPECT_EQ(outer.Lines()[2].text, "third");
  EXPECT_EQ(outer.Count(LogLevel::Info), 1);
  EXPECT_EQ(outer.Count(LogLevel::Warning), 1);
  EXPECT_EQ(outer.Count(LogLevel::Error), 1);
  EXPECT_TRUE(outer.Contains("hir"));  // part of a line is enough
  EXPECT_FALSE(outer.Contains("fourth"));
  outer.Clear();
  EXPECT_TRUE(outer.Lines().empty());
}

TEST_F(LogTest, LogFileIsAppendedToAndClosedByAnEmptyPath) {
  const fs::path file = dir_.path() / "game.log";
  // The temporary stream closes at the end of this statement, so the old line is on disk before
  // the log opens the file.
  std::ofstream(file) << "earlier run\n";
  testing::internal::CaptureStderr();
  Debug::SetLogFile(file.string());
  Debug::Log("x");
  Debug::LogError("y");
  Debug::SetLogFile("");
  Debug::Log("after close");
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(file), "earlier run\n[info] x\n[error] y\n");
}

TEST_F(LogTest, TheLogFileIsNotInheritedByStartedPrograms) {
  const fs::path file = dir_.path() / "game.log";
  Debug::SetLogFile(file.string());
  int found = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // Entries here are links to what each descriptor has open. A link that can't be read gives an
    // empty path and is passed over.
    if (fs::read_symlink(entry.path(), ec) != file) {
      continue;
    }
    ++found;
    const int fd = std::stoi(entry.path().filename().string());
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the log file is open without close-on-exec";
  }
  Debug::SetLogFile("");
  // Without this count the test would also pass if the loop had met no descriptor of the log file.
  EXPECT_EQ(found, 1);
}

TEST_F(LogTest, UnopenableLogFileIsReportedAndLoggingGoesOn) {
  // The directory "missing" is not created, and opening a file does not create its parents, so the
  // open fails.
  const std::string path = (dir_.path() / "missing" / "game.log").string();
  const LogCapture capture;
  testing::internal::CaptureStderr();
  Debug::SetLogFile(path);
  Debug::Log("still here");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(path));
  EXPECT_NE(err.find("[info] still here\n"), std::string::npos);
}

}  // namespace
}  // namespace quarrow
