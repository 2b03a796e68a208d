#include "shell/Counters.h"

#include <string>
#include <utility>

#include "platform/UI.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

namespace quarrow {

void GuardedConnection::Connect(Event<>& event, std::function<void()> handler) {
  Disconnect();
  auto token = std::make_shared<char>(0);
  token_ = token;
  event_ = &event;
  id_ = event.Add([token, fn = std::move(handler)] { fn(); });
}

void GuardedConnection::Disconnect() {
  if (Alive()) {
    event_->Remove(id_);
  }
  event_ = nullptr;
  id_ = 0;
  token_.reset();
}

namespace {
void ShowNumber(Text* label, std::int64_t value) {
  if (label != nullptr) {
    label->text = std::to_string(value);
  }
}
}  // namespace

std::int64_t ScoreCounter::Value() const { return currentGameState->Score(); }

GameState* ScoreCounter::CurrentGameState() const { return stateConnection_.Alive() ? currentGameState : nullptr; }

void ScoreCounter::Start() {
  label = GetComponent<Text>();
  OnProgressUpdate();
  progressConnection_.Connect(UserProgress::Current().ProgressUpdate, [this] { OnProgressUpdate(); });
}

void ScoreCounter::OnProgressUpdate() {
  UserProgress& progress = UserProgress::Current();
  GameState* found = progress.GetGameState<GameState>(progress.CurrentGameId());
  stateConnection_.Disconnect();
  currentGameState = found;
  if (found == nullptr) {
    return;
  }
  OnStateUpdate();
  stateConnection_.Connect(found->StateUpdate, [this] { OnStateUpdate(); });
}

void ScoreCounter::OnStateUpdate() {
  if (currentGameState == nullptr) {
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
  return DifficultyManager::CurrentLevelType() == LevelType::Simple ? currentGameState->TopScoreSimple()
                                                                    : currentGameState->TopScoreInfinite();
}

void CoinsCounter::Start() {
  label = GetComponent<Text>();
  OnProgressUpdate();
  progressConnection_.Connect(UserProgress::Current().ProgressUpdate, [this] { OnProgressUpdate(); });
}

void CoinsCounter::OnProgressUpdate() { ShowNumber(label.Get(), UserProgress::Current().Coins()); }

void CoinsCounter::OnDestroy() { progressConnection_.Disconnect(); }

}  // namespace quarrow
