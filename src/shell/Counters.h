#pragma once
// Labels that follow the player's data: the running game's score, its top score for the
// current level type, and the coin balance. Event-driven; they never poll.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class GameState;
class Text;

// A subscription that can tell whether its event still exists. Records can be replaced
// in the progress cache (and the progress itself forgotten) while a label observes them;
// Disconnect never touches an event that has gone.
class GuardedConnection {
 public:
  GuardedConnection() = default;
  GuardedConnection(const GuardedConnection&) = delete;
  GuardedConnection& operator=(const GuardedConnection&) = delete;
  ~GuardedConnection() = default;  // does not disconnect: the owner decides when

  void Connect(Event<>& event, std::function<void()> handler);
  void Disconnect();
  // True while connected to an event that still exists.
  [[nodiscard]] bool Alive() const { return event_ != nullptr && !token_.expired(); }

 private:
  Event<>* event_ = nullptr;
  ConnectionId id_ = 0;
  std::weak_ptr<void> token_;  // held by the handler, so it dies with the event's list
};

// Shows the score of the current game's record; keeps the authored text while no record
// exists.
class ScoreCounter : public Component {
 public:
  Ref<Text> label;

  // The number shown.
  [[nodiscard]] virtual std::int64_t Value() const;

  // Re-binds to the record of the current game id, then refreshes from it.
  void OnProgressUpdate();
  void OnStateUpdate();

  void Start() override;
  void OnDestroy() override;

  // The observed record, or null (also once it has left the progress cache).
  [[nodiscard]] GameState* CurrentGameState() const;

 protected:
  GameState* currentGameState = nullptr;  // owned by the player's progress

 private:
  GuardedConnection progressConnection_;
  GuardedConnection stateConnection_;
};

// Shows the top score of the current level type (Simple, else Infinite).
class TopScoreCounter : public ScoreCounter {
 public:
  [[nodiscard]] std::int64_t Value() const override;
};

// Shows the coin balance.
class CoinsCounter : public Component {
 public:
  Ref<Text> label;

  void OnProgressUpdate();

  void Start() override;
  void OnDestroy() override;

 private:
  GuardedConnection progressConnection_;
};

}  // namespace quarrow
