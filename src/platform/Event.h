#pragma once
// Multicast callbacks without results, and the one way to subscribe to them.
//
// Raising an event with no handler is harmless; handlers may add or remove handlers (also
// themselves) while the event is raised: a handler removed during a raise is not called
// afterwards, one added is called from the next raise on.
//
// A listener that must stop hearing an event before the event goes away holds a
// ScopedConnection: it disconnects when it ends or is disconnected, and it is harmless
// after the event has gone. A handler for the event's whole life is added with Add. Bind
// wraps a component's method (or any callable owned by an object) so that it turns into a
// no-op once that object is destroyed.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace quarrow {

template <class... Args>
class ScopedConnection;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // A handler for as long as the event exists.
  void Add(Handler handler) { (void)Insert(std::move(handler)); }
  // A handler for as long as the returned connection is kept.
  [[nodiscard]] ScopedConnection<Args...> Connect(Handler handler) {
    return ScopedConnection<Args...>(*this, std::move(handler));
  }

  void Invoke(Args... args) const {
    auto state = state_;  // keeps the list alive if the owner dies inside a handler
    ++state->raising;
    const std::size_t n = state->handlers.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (state->handlers[i].id == 0) {
        continue;
      }
      Handler h = state->handlers[i].fn;  // copy: the vector may grow during the call
      h(args...);
    }
    if (--state->raising == 0) {
      Sweep(*state);
    }
  }

  [[nodiscard]] std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(state_->handlers.begin(), state_->handlers.end(), [](const Entry& e) { return e.id != 0; }));
  }
  // Removes every handler; the connections to them turn disconnected.
  void Clear() {
    for (auto& h : state_->handlers) {
      h.id = 0;
    }
    if (state_->raising == 0) {
      Sweep(*state_);
    }
  }

 private:
  friend class ScopedConnection<Args...>;
  using Id = std::uint64_t;  // 0 = none

  struct Entry {
    Id id;
    Handler fn;
  };
  struct State {
    std::vector<Entry> handlers;
    Id nextId = 0;
    int raising = 0;
  };

  Id Insert(Handler handler) {
    const Id id = ++state_->nextId;
    state_->handlers.push_back({id, std::move(handler)});
    return id;
  }
  static bool Has(const State& s, Id id) {
    return id != 0 && std::any_of(s.handlers.begin(), s.handlers.end(), [id](const Entry& e) { return e.id == id; });
  }
  static void Remove(State& s, Id id) {
    for (auto& h : s.handlers) {
      if (h.id == id) {
        h.id = 0;  // tombstone, swept after the raise
      }
    }
    if (s.raising == 0) {
      Sweep(s);
    }
  }
  static void Sweep(State& s) {
    std::erase_if(s.handlers, [](const Entry& e) { return e.id == 0; });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Owns one subscription and removes it when it ends. It may outlive its event: once the
// event is gone it is simply disconnected. Move-only.
template <class... Args>
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Event<Args...>& event, typename Event<Args...>::Handler handler)
      : state_(event.state_), id_(event.Insert(std::move(handler))) {}
  ~ScopedConnection() { Disconnect(); }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ScopedConnection(ScopedConnection&& o) noexcept : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      state_ = std::move(o.state_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }

  void Disconnect() {
    if (auto s = state_.lock()) {
      Event<Args...>::Remove(*s, id_);
    }
    state_.reset();
    id_ = 0;
  }
  // True while the event exists and still holds this subscription.
  [[nodiscard]] bool Connected() const {
    const auto s = state_.lock();
    return s != nullptr && Event<Args...>::Has(*s, id_);
  }

 private:
  std::weak_ptr<typename Event<Args...>::State> state_;
  typename Event<Args...>::Id id_ = 0;
};

// (target->*method)(args...) while target lives; nothing once it has been destroyed.
template <class T, class M>
  requires std::derived_from<T, Object> && std::is_member_function_pointer_v<M>
[[nodiscard]] auto Bind(T* target, M method) {
  return [handle = target->Handle(), target, method](auto&&... args) {
    if (Object::IsAlive(handle)) {
      std::invoke(method, target, std::forward<decltype(args)>(args)...);
    }
  };
}

// fn(args...) while owner lives; nothing once it has been destroyed. For callbacks that
// use the owner (captured as this) and carry their own arguments.
template <class F>
  requires(!std::is_member_function_pointer_v<F>)
[[nodiscard]] auto Bind(const Object* owner, F fn) {
  return [handle = owner->Handle(), fn = std::move(fn)](auto&&... args) {
    if (Object::IsAlive(handle)) {
      fn(std::forward<decltype(args)>(args)...);
    }
  };
}

}  // namespace quarrow
