#pragma once
// Labels that follow the player's data: the running game's score, its top score for the
// current level type, and the coin balance. Event-driven; they never poll.
#include <cstdint>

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
  ScopedConnection<> progressConnection_;
  ScopedConnection<> stateConnection_;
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
  ScopedConnection<> progressConnection_;
};

}  // namespace quarrow
