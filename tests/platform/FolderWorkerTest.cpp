#include "platform/FolderWorker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace quarrow {
namespace {

long ThreadsOfThisProcess() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// The worker makes its thread with the first job: a thread made while another thread is
// inside the dynamic loader waits for it, and the game makes its worker while SDL loads.
TEST(FolderWorkerTest, TheThreadIsMadeWithTheFirstJobAndEndsWithTheWorker) {
  const long before = ThreadsOfThisProcess();
  int ran = 0;
  {
    FolderWorker worker(FolderWorker::Executor::Thread);
    worker.Flush();
    worker.FlushAwaited();
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "a thread before any job";
    worker.Queue([&ran] { ++ran; }, true);
    worker.FlushAwaited();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
    worker.Queue([&ran] { ++ran; });
    worker.Flush();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(ThreadsOfThisProcess(), before + 1) << "one thread for every job";
  }
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
}  // namespace quarrow
