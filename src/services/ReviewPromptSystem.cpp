/*
 * Runs the review request as two polled routines and decides when the game starts them by itself.
 * Start remembers the best score and listens for the end of a game; a higher best then schedules a
 * delayed offer, which checks the stored time of the last ask before it calls RequestReviewInfo.
 * The first routine puts the review information in _playReviewInfo and starts the second, which
 * launches the flow with it and clears it once the launch is done. A failed step ends the chain
 * with at most a log line.
 */
#include "services/ReviewPromptSystem.h"

#include <charconv>
#include <ctime>
#include <string>

#include "board/BaseGameController.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {
ReviewPromptSystem* gInstance = nullptr;

// The best score of the running level type, or 0 without a record.
std::int64_t CurrentBest() {
  UserProgress& progress = UserProgress::Current();
  const GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId());
  if (state == nullptr) {
    return 0;
  }
  return DifficultyManager::CurrentLevelType() == LevelType::Simple ? state->TopScoreSimple()
                                                                    : state->TopScoreInfinite();
}
}  // namespace

ReviewPromptSystem* ReviewPromptSystem::Instance() { return gInstance; }

void ReviewPromptSystem::Awake() {
  // The first instance keeps the slot, and OnDestroy clears it only for the instance that holds
  // it.
  if (gInstance == nullptr) {
    gInstance = this;
  }
}

void ReviewPromptSystem::OnDestroy() {
  gameOver_.Disconnect();
  if (gInstance == this) {
    gInstance = nullptr;
  }
}

void ReviewPromptSystem::Start() {
  _reviewManager = ReviewManager::Current();
  // The baseline is read before the board is connected, so the first game over has an earlier
  // score to compare with.
  bestAtStart_ = CurrentBest();
  if (BaseGameController* board = FindObjectOfType<BaseGameController>()) {
    gameOver_ = board->GameOver.Connect(Bind(this, &ReviewPromptSystem::OnGameOver));
  }
}

std::int64_t ReviewPromptSystem::Now() const { return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr)); }

void ReviewPromptSystem::RequestReviewInfo() {
  // A request before the first activation takes the SDK as it is now.
  if (_reviewManager == nullptr) {
    _reviewManager = ReviewManager::Current();
  }
  if (_reviewManager == nullptr) {
    Debug::LogWarning("No review service: the review is not asked for");
    return;
  }
  StartRoutine(CRRequestReviewInfo());
}

std::function<bool()> ReviewPromptSystem::CRRequestReviewInfo() {
  // The flag lives in the closure: the first step sends the request, and later steps only poll
  // requestFlowOperation.
  return [this, asked = false]() mutable {
    if (!asked) {
      asked = true;
      requestFlowOperation = _reviewManager->RequestReviewFlow();
    }
    const std::shared_ptr<RequestReviewOperation> op = requestFlowOperation;
    if (op == nullptr) {
      return false;
    }
    if (!op->isDone) {
      return true;
    }
    if (op->error != ReviewErrorCode::NoError) {
      Debug::Log(std::string("CRRequestReviewInfo ") + ReviewErrorCodeName(op->error));
      return false;
    }
    _playReviewInfo = op->result;
    StartRoutine(LaunchReviewFlow());
    return false;
  };
}

std::function<bool()> ReviewPromptSystem::LaunchReviewFlow() {
  return [this, launch = std::shared_ptr<LaunchReviewOperation>()]() mutable {
    if (launch == nullptr) {
      if (_reviewManager == nullptr) {
        return false;
      }
      launch = _reviewManager->LaunchReviewFlow(_playReviewInfo.value_or(PlayReviewInfo{}));
      if (launch == nullptr) {
        return false;
      }
    }
    if (!launch->isDone) {
      return true;
    }
    // The information serves one launch; it is dropped whether that launch succeeded or not.
    _playReviewInfo.reset();
    if (launch->error != ReviewErrorCode::NoError) {
      Debug::Log(std::string("LaunchReviewFlow ") + ReviewErrorCodeName(launch->error));
    }
    return false;
  };
}

bool ReviewPromptSystem::OfferAfterNewBest() {
  const std::int64_t now = Now();
  const std::string stored = PlayerPrefs::GetString(kLastAskedKey, "");
  std::int64_t last = 0;
  // Empty or non-numeric text fails to parse and counts as no earlier ask.
  if (std::from_chars(stored.data(), stored.data() + stored.size(), last).ec != std::errc()) {
    last = 0;
  }
  // A stored time in the future (a clock set back, a foreign value) counts as long ago.
  if (last > 0 && last <= now && now - last < kAskAgainSeconds) {
    // The wait is 2,592,000 seconds: an ask 2,591,999 seconds ago still blocks, one exactly
    // 2,592,000 seconds ago does not.
    return false;
  }
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kLastAskedKey, std::to_string(now)));
  // The time is stored first, so the wait counts from this ask even if the request then fails.
  RequestReviewInfo();
  return true;
}

void ReviewPromptSystem::OnGameOver() {
  const std::int64_t best = CurrentBest();
  if (best > bestAtStart_) {
    // After the last-chance offer has run out, and only if the game is still over: never
    // over a dialog of the game's own, never in play.
    StartDelay(
        kAskAfterGameOverSeconds,
        [] {
          // Everything is looked up again after the delay, because the current game or this
          // component may have changed meanwhile.
          UserProgress& progress = UserProgress::Current();
          const GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId());
          if (state != nullptr && state->IsGameOver() && Instance() != nullptr) {
            (void)Instance()->OfferAfterNewBest();
          }
        },
        /*scaled=*/false);
  }
  // Example: with a baseline of 500, a game ending at 800 schedules an offer and moves the
  // baseline to 800, so another game over at 800 schedules none.
  bestAtStart_ = best;
}

}  // namespace quarrow
