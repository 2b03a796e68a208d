// Link handlers started by the game: finished ones are collected by the next frame, and
// the frame loop keeps waking while one runs.
#include "platform/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "common/WorldFixture.h"

namespace quarrow::test {
namespace {

class ApplicationTest : public WorldFixture {
 protected:
  void TearDown() override { Application::SetUrlOpener("xdg-open"); }
};

TEST_F(ApplicationTest, AFinishedLinkHandlerIsCollectedByTheNextFrame) {
  // `true` stands in for the system's link handler: it starts and ends at once.
  Application::SetUrlOpener("true");
  ASSERT_TRUE(Application::RunningChildren().empty());
  ASSERT_TRUE(Application::OpenURL("https://example.invalid/"));
  const std::vector<int> running = Application::RunningChildren();
  ASSERT_EQ(running.size(), 1U);
  const pid_t pid = running.front();
  EXPECT_EQ(world.SecondsUntilNextWork(), Application::kChildPollSeconds) << "an idle loop wakes to collect it";

  // Wait until it has ended, without collecting it here.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  Frame();
  EXPECT_TRUE(Application::RunningChildren().empty());
  errno = 0;
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "the finished handler is still a zombie";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(world.SecondsUntilNextWork(), std::nullopt) << "nothing left to wake for";
}

}  // namespace
}  // namespace quarrow::test
