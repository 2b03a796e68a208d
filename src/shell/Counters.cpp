#include "shell/Counters.h"

#include <string>
#include <utility>

#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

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

GameState* ScoreCounter::CurrentGameState() const { return stateConnection_.Connected() ? currentGameState : nullptr; }

void ScoreCounter::Start() {
  label = GetComponent<Text>();
  OnProgressUpdate();
  progressConnection_ = UserProgress::Current().ProgressUpdate.Connect([this] { OnProgressUpdate(); });
}

void ScoreCounter::OnProgressUpdate() {
  UserProgress& progress = UserProgress::Current();
  GameState* found = progress.GetGameState<GameState>(progress.CurrentGameId());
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
  ShowNumber(label.Get(), Value());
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
