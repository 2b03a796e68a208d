#include "platform/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quarrow {
namespace {

TEST(EventTest, RaisingWithoutHandlersIsHarmless) {
  Event<int> event;
  EXPECT_EQ(event.Count(), 0U);
  event.Invoke(3);
  ConnectionId none = 0;
  event.Remove(none);
  ConnectionId unknown = 12345;
  event.Remove(unknown);
  EXPECT_EQ(unknown, 0U);
  EXPECT_EQ(event.Count(), 0U);
}

TEST(EventTest, HandlersRunInOrderWithTheArguments) {
  Event<int, const std::string&> event;
  std::vector<std::string> calls;
  ConnectionId a = event.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  EXPECT_EQ(event.Count(), 2U);
  event.Invoke(1, "x");
  event.Remove(a);
  EXPECT_EQ(a, 0U);
  EXPECT_EQ(event.Count(), 1U);
  event.Invoke(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
}

TEST(EventTest, HandlerRemovedDuringRaiseIsNotCalledAfterwards) {
  Event<> event;
  std::vector<std::string> calls;
  ConnectionId self = 0;
  ConnectionId later = 0;
  event.Add([&] {
    calls.emplace_back("remover");
    event.Remove(later);
  });
  self = event.Add([&] {
    calls.emplace_back("self");
    event.Remove(self);
  });
  later = event.Add([&] { calls.emplace_back("later"); });
  event.Add([&] { calls.emplace_back("last"); });

  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "self", "last"}));
  EXPECT_EQ(event.Count(), 2U);
  calls.clear();
  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "last"}));
}

TEST(EventTest, HandlerAddedDuringRaiseRunsFromTheNextRaise) {
  Event<> event;
  int added = 0;
  int adders = 0;
  event.Add([&] {
    ++adders;
    event.Add([&] { ++added; });
  });
  event.Invoke();
  EXPECT_EQ(added, 0);
  EXPECT_EQ(event.Count(), 2U);
  event.Invoke();  // the adder adds another one, which waits for the third raise
  EXPECT_EQ(added, 1);
  EXPECT_EQ(adders, 2);
  EXPECT_EQ(event.Count(), 3U);
}

// A handler that raises the event again and removes an earlier handler inside the nested
// raise: the outer raise must go on with the handlers after the one it is in.
TEST(EventTest, RemovalInsideANestedRaiseKeepsTheOuterRaiseInStep) {
  Event<> event;
  std::vector<std::string> calls;
  int depth = 0;
  ConnectionId first = event.Add([&] {
    calls.emplace_back("1");
    if (depth == 0) {
      ++depth;
      event.Invoke();
      --depth;
    }
  });
  event.Add([&] {
    calls.emplace_back("2");
    event.Remove(first);
  });
  event.Add([&] { calls.emplace_back("3"); });
  event.Add([&] { calls.emplace_back("4"); });

  event.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "1", "2", "3", "4", "2", "3", "4"}));
  EXPECT_EQ(event.Count(), 3U);
}

TEST(EventTest, ClearDuringRaiseStopsTheRest) {
  Event<> event;
  int after = 0;
  event.Add([&] { event.Clear(); });
  event.Add([&] { ++after; });
  event.Invoke();
  EXPECT_EQ(after, 0);
  EXPECT_EQ(event.Count(), 0U);
}

TEST(EventTest, OwnerDestroyedByAHandlerEndsTheRaiseSafely) {
  auto event = std::make_unique<Event<>>();
  int calls = 0;
  event->Add([&] {
    ++calls;
    event.reset();
  });
  event->Add([&] { ++calls; });
  event->Invoke();
  EXPECT_EQ(event, nullptr);
  EXPECT_GE(calls, 1);
}

TEST(EventTest, ScopedConnectionDisconnectsWhenItEnds) {
  Event<int> event;
  int sum = 0;
  {
    const ScopedConnection<int> connection(event, [&](int n) { sum += n; });
    EXPECT_TRUE(connection.Connected());
    event.Invoke(2);
  }
  event.Invoke(100);
  EXPECT_EQ(sum, 2);
  EXPECT_EQ(event.Count(), 0U);
}

TEST(EventTest, ScopedConnectionMovesOwnTheSubscription) {
  Event<> event;
  int a = 0;
  int b = 0;
  ScopedConnection<> kept;
  EXPECT_FALSE(kept.Connected());
  {
    ScopedConnection<> temporary(event, [&] { ++a; });
    kept = std::move(temporary);
  }  // the moved-from connection ends without removing anything
  event.Invoke();
  EXPECT_EQ(a, 1);

  ScopedConnection<> other(event, [&] { ++b; });
  kept = std::move(other);  // the previous subscription goes
  EXPECT_EQ(event.Count(), 1U);
  event.Invoke();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  ScopedConnection<> constructed(std::move(kept));
  EXPECT_FALSE(kept.Connected());  // NOLINT(bugprone-use-after-move): checking the moved-from state
  constructed.Disconnect();
  EXPECT_FALSE(constructed.Connected());
  EXPECT_EQ(event.Count(), 0U);
}

TEST(EventTest, ScopedConnectionRemovedDuringRaiseIsNotCalledAfterwards) {
  Event<> event;
  int calls = 0;
  auto connection = std::make_unique<ScopedConnection<>>();
  event.Add([&] { connection.reset(); });
  *connection = ScopedConnection<>(event, [&] { ++calls; });
  event.Invoke();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event.Count(), 1U);
}

}  // namespace
}  // namespace quarrow
