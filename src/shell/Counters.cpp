/*
 * Keeps number labels in step with the player's data through events, and pulses a label when its
 * score rises. A progress update makes ScoreCounter bind to the current game's record; that
 * record's updates then refresh the label and may raise Raised, which CounterPulse turns into a
 * short scaling run in Update. CoinsCounter needs only the progress event.
 */
#include "shell/Counters.h"

#include <string>
#include <utility>

#include "platform/Math.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"
#include "shell/ReduceMotion.h"

namespace quarrow {

namespace {
void ShowNumber(Text* label, std::int64_t value) {
  if (label != nullptr) {
    label->text = std::to_string(value);
  }
}
}  // namespace

std::int64_t ScoreCounter::Value() const {
  const GameState* state = CurrentGameState();
  return state != nullptr ? state->Score() : 0;
}

// The pointer is handed out only while the record's event is still connected, so a record that has
// gone is not dereferenced.
GameState* ScoreCounter::CurrentGameState() const { return stateConnection_.Connected() ? currentGameState : nullptr; }

void ScoreCounter::Start() {
  label = GetComponent<Text>();
  OnProgressUpdate();
  progressConnection_ = UserProgress::Current().ProgressUpdate.Connect([this] { OnProgressUpdate(); });
}

void ScoreCounter::OnProgressUpdate() {
  UserProgress& progress = UserProgress::Current();
  GameState* found = progress.GetGameState<GameState>(progress.CurrentGameId());
  // Only a change of record forgets the shown value; an update with the same record can still
  // count as a raise.
  if (found != currentGameState) {
    shown_.reset();
  }
  stateConnection_.Disconnect();
  currentGameState = found;
  if (found == nullptr) {
    return;
  }
  stateConnection_ = found->StateUpdate.Connect([this] { OnStateUpdate(); });
  OnStateUpdate();
}

void ScoreCounter::OnStateUpdate() {
  if (CurrentGameState() == nullptr) {
    return;
  }
  // Value is virtual, so TopScoreCounter shares this binding and refresh and changes only the
  // number.
  const std::int64_t value = Value();
  ShowNumber(label.Get(), value);
  const bool raised = shown_ && value > *shown_;
  // Stored before the event goes out, so a handler that causes another update does not raise the
  // same value twice.
  shown_ = value;
  if (raised) {
    Raised.Invoke(value);
  }
}

void CounterPulse::Start() {
  if (auto* counter = GetComponent<ScoreCounter>()) {
    raised_ = counter->Raised.Connect([this](std::int64_t /*value*/) {
      if (!ReduceMotion::IsOn()) {
        // A raise during a pulse starts it again from the beginning.
        elapsed_ = 0;
      }
    });
  }
}

void CounterPulse::Update() {
  if (!IsPulsing()) {
    return;
  }
  elapsed_ += Time::deltaTime();
  const float u = Mathf::Clamp01(elapsed_ / duration);
  // Up for the first third, back down for the rest.
  const float swell = u < 1.0F / 3 ? u * 3 : (1 - u) * 1.5F;
  // With the defaults, 0.05 s gives 1.1, 0.1 s the peak of 1.2, 0.2 s 1.1 again, and 0.3 s or
  // later exactly 1.
  const float s = 1 + (peakScale - 1) * swell;
  transform().localScale = {s, s, 1};
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

void CounterPulse::OnDisable() {
  // Far beyond the duration means idle; the scale is reset too, since a pulse cut short would
  // leave the object swollen.
  elapsed_ = 1e9F;
  transform().localScale = {1, 1, 1};
}

void ScoreCounter::OnDestroy() {
  progressConnection_.Disconnect();
  stateConnection_.Disconnect();
  currentGameState = nullptr;
}

std::int64_t TopScoreCounter::Value() const {
  const GameState* state = CurrentGameState();
  if (state == nullptr) {
    return 0;
  }
  return DifficultyManager::CurrentLevelType() == LevelType::Simple ? state->TopScoreSimple()
                                                                    : state->TopScoreInfinite();
}

void CoinsCounter::Start() {
  label = GetComponent<Text>();
  OnProgressUpdate();
  progressConnection_ = UserProgress::Current().ProgressUpdate.Connect([this] { OnProgressUpdate(); });
}

void CoinsCounter::OnProgressUpdate() { ShowNumber(label.Get(), UserProgress::Current().Coins()); }

void CoinsCounter::OnDestroy() { progressConnection_.Disconnect(); }

}  // namespace quarrow
