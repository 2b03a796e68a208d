#include "platform/Threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <latch>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

// The first `count` processors this thread may use, or fewer.
std::vector<int> AllowedProcessors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> found;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(found.size()) < count; ++cpu) {
      if (CPU_ISSET(cpu, &set)) {
        found.push_back(cpu);
      }
    }
  }
  return found;
}

// Runs a thread made while this one may use only `processors`, moved by StartAwayFromCaller,
// and returns the processors it may use then.
std::vector<int> PlacedAwayFrom(const std::vector<int>& processors) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  for (const int cpu : processors) {
    CPU_SET(cpu, &mine);
  }
  std::vector<int> result;
  std::thread caller([&] {
    EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof mine, &mine), 0);
    std::latch release(1);
    std::thread helper([&release] { release.wait(); });
    StartAwayFromCaller(helper.native_handle());
    cpu_set_t theirs;
    CPU_ZERO(&theirs);
    EXPECT_EQ(pthread_getaffinity_np(helper.native_handle(), sizeof theirs, &theirs), 0);
    release.count_down();
    helper.join();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &theirs)) {
        result.push_back(cpu);
      }
    }
  });
  caller.join();
  return result;
}

TEST(ThreadsTest, AHelperLeavesItsMakersProcessorWhenThereIsAnother) {
  const std::vector<int> two = AllowedProcessors(2);
  if (two.size() < 2) {
    GTEST_SKIP() << "one processor only";
  }
  // One of the two, never both and never none; the maker's is the other.
  const std::vector<int> placed = PlacedAwayFrom(two);
  ASSERT_EQ(placed.size(), 1U);
  EXPECT_TRUE(placed[0] == two[0] || placed[0] == two[1]);
  // With a single processor to use, the helper stays on it.
  EXPECT_EQ(PlacedAwayFrom({two[0]}), std::vector<int>{two[0]});
}

}  // namespace
}  // namespace quarrow
