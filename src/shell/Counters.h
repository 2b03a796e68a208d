#pragma once
// Labels that follow the player's data: the running game's score, its top score for the
// current level type, and the coin balance. Event-driven; they never poll.
#include <cstdint>
#include <optional>

#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class GameState;
class Text;

// Shows the score of the current game's record; keeps the authored text while no record
// exists.
class ScoreCounter : public Component {
 public:
  Ref<Text> label;
  // Raised with the new value when the shown value grows while the counter follows one
  // record (not when it first shows a record).
  Event<std::int64_t> Raised;

  // The number shown.
  [[nodiscard]] virtual std::int64_t Value() const;

  // Re-binds to the record of the current game id, then refreshes from it.
  void OnProgressUpdate();
  void OnStateUpdate();

  void Start() override;
  void OnDestroy() override;

  // The observed record, or null (also once it has left the progress cache: the record's
  // own event going away is what tells).
  [[nodiscard]] GameState* CurrentGameState() const;

 private:
  GameState* currentGameState = nullptr;  // owned by the player's progress; read through CurrentGameState
  std::optional<std::int64_t> shown_;     // the value last shown for currentGameState
  ScopedConnection<> progressConnection_;
  ScopedConnection<> stateConnection_;
};

// Shows the top score of the current level type (Simple, else Infinite).
class TopScoreCounter : public ScoreCounter {
 public:
  [[nodiscard]] std::int64_t Value() const override;
};

// Makes the object it sits on swell and settle (0.3 s of scaled time) each time the
// ScoreCounter on the same object raises its value.
class CounterPulse : public Component {
 public:
  float duration = 0.3F;
  float peakScale = 1.2F;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  [[nodiscard]] bool IsPulsing() const { return elapsed_ < duration; }

 private:
  float elapsed_ = 1e9F;
  ScopedConnection<std::int64_t> raised_;
};

// Shows the coin balance.
class CoinsCounter : public Component {
 public:
  Ref<Text> label;

  void OnProgressUpdate();

  void Start() override;
  void OnDestroy() override;

 private:
  ScopedConnection<> progressConnection_;
};

}  // namespace quarrow
