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
  ScopedConnection<int> none;
  none.Disconnect();
  EXPECT_FALSE(none.Connected());
  EXPECT_EQ(event.Count(), 0U);
}

TEST(EventTest, HandlersRunInOrderWithTheArguments) {
  Event<int, const std::string&> event;
  std::vector<std::string> calls;
  auto a = event.Connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  EXPECT_EQ(event.Count(), 2U);
  event.Invoke(1, "x");
  a.Disconnect();
  EXPECT_FALSE(a.Connected());
  EXPECT_EQ(event.Count(), 1U);
  event.Invoke(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
}

TEST(EventTest, HandlerRemovedDuringRaiseIsNotCalledAfterwards) {
  Event<> event;
  std::vector<std::string> calls;
  ScopedConnection<> self;
  ScopedConnection<> later;
  event.Add([&] {
    calls.emplace_back("remover");
    later.Disconnect();
  });
  self = event.Connect([&] {
    calls.emplace_back("self");
    self.Disconnect();
  });
  later = event.Connect([&] { calls.emplace_back("later"); });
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
  ScopedConnection<> first = event.Connect([&] {
    calls.emplace_back("1");
    if (depth == 0) {
      ++depth;
      event.Invoke();
      --depth;
    }
  });
  event.Add([&] {
    calls.emplace_back("2");
    first.Disconnect();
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

// The listener may outlive the event (a record replaced in a cache, a controller
// forgotten): its connection then reads as disconnected and ending it touches nothing.
TEST(EventTest, ScopedConnectionOutlivesItsEvent) {
  int calls = 0;
  ScopedConnection<int> connection;
  {
    Event<int> event;
    connection = event.Connect([&](int) { ++calls; });
    event.Invoke(1);
    EXPECT_TRUE(connection.Connected());
  }
  EXPECT_FALSE(connection.Connected());
  connection.Disconnect();
  EXPECT_EQ(calls, 1);

  // An event destroyed by one of its own handlers, with the connection ended afterwards.
  auto event = std::make_unique<Event<>>();
  ScopedConnection<> inner = event->Connect([&] { event.reset(); });
  event->Invoke();
  EXPECT_EQ(event, nullptr);
  EXPECT_FALSE(inner.Connected());
}

TEST(EventTest, ClearDisconnectsTheConnections) {
  Event<> event;
  ScopedConnection<> connection = event.Connect([] {});
  event.Clear();
  EXPECT_FALSE(connection.Connected());
}

class Listener : public Object {
 public:
  void Heard(int n) { sum += n; }
  int sum = 0;
};

// Bound handlers go quiet once their object is destroyed, whether they name a method or
// carry a callable of their own; the event and the other handlers go on.
TEST(EventTest, BoundHandlersGoQuietOnceTheirObjectIsDestroyed) {
  Event<int> event;
  int sum = 0;
  int other = 0;
  auto methodOwner = std::make_unique<Listener>();
  auto lambdaOwner = std::make_unique<Listener>();
  event.Add(Bind(methodOwner.get(), &Listener::Heard));
  event.Add(Bind(lambdaOwner.get(), [&sum](int n) { sum += 10 * n; }));
  event.Add([&other](int n) { other += n; });
  event.Invoke(1);
  EXPECT_EQ(methodOwner->sum, 1);
  EXPECT_EQ(sum, 10);

  methodOwner.reset();
  lambdaOwner.reset();
  // A new object may take the freed memory and slot: the generation tells them apart.
  auto successor = std::make_unique<Listener>();
  event.Invoke(2);
  EXPECT_EQ(successor->sum, 0);
  EXPECT_EQ(sum, 10);
  EXPECT_EQ(other, 3);
}

}  // namespace
}  // namespace quarrow
