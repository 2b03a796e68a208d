#pragma once
// Multicast callbacks without results. Raising an event with no handler is harmless;
// handlers may add or remove handlers (also themselves) while the event is raised: a
// handler removed during a raise is not called afterwards, one added is called from the
// next raise on.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quarrow {

// Identifies one subscription; 0 means none.
using ConnectionId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  ConnectionId Add(Handler handler) {
    const ConnectionId id = ++state_->nextId;
    state_->handlers.push_back({id, std::move(handler)});
    return id;
  }

  // Removes the subscription and zeroes the id; unknown or zero ids are ignored.
  void Remove(ConnectionId& id) {
    if (id == 0) {
      return;
    }
    auto& hs = state_->handlers;
    for (auto& h : hs) {
      if (h.id == id) {
        h.id = 0;  // tombstone, swept after the raise
      }
    }
    if (state_->raising == 0) {
      Sweep();
    }
    id = 0;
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
  void Clear() {
    for (auto& h : state_->handlers) {
      h.id = 0;
    }
    if (state_->raising == 0) {
      Sweep();
    }
  }

 private:
  struct Entry {
    ConnectionId id;
    Handler fn;
  };
  struct State {
    std::vector<Entry> handlers;
    ConnectionId nextId = 0;
    int raising = 0;
  };
  static void Sweep(State& s) {
    std::erase_if(s.handlers, [](const Entry& e) { return e.id == 0; });
  }
  void Sweep() { Sweep(*state_); }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Removes its subscription when it goes out of scope. The event must outlive it, or be
// released first with Release().
template <class... Args>
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Event<Args...>& event, typename Event<Args...>::Handler handler)
      : event_(&event), id_(event.Add(std::move(handler))) {}
  ~ScopedConnection() { Disconnect(); }
  ScopedConnection(ScopedConnection&& o) noexcept : event_(o.event_), id_(o.id_) {
    o.event_ = nullptr;
    o.id_ = 0;
  }
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      event_ = std::exchange(o.event_, nullptr);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  void Disconnect() {
    if (event_ != nullptr) {
      event_->Remove(id_);
    }
    event_ = nullptr;
  }
  [[nodiscard]] bool Connected() const { return event_ != nullptr && id_ != 0; }

 private:
  Event<Args...>* event_ = nullptr;
  ConnectionId id_ = 0;
};

}  // namespace quarrow
