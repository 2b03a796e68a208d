/*
 * Carries the local records to the cloud in two steps: the current value is copied into
 * CloudVariables, then GameServicesController is asked to save it. Game state and progress go
 * through RequestPush, which either calls Push or leaves one delayed Push per record; the sound
 * setting and the level type go straight out. Push reads its text from PlayerPrefs, so a change
 * must be stored there before its push is requested. The static last-push stamps decide between
 * the two ways.
 */
#include "progress/SavedGameManager.h"

#include "platform/KeyValueStore.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "progress/CloudVariables.h"
#include "progress/DataLoadingFromCloud.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/GameServicesController.h"
#include "shell/Sound.h"

namespace quarrow {

namespace {
SavedGameManager* gInstance = nullptr;

float Now() { return static_cast<float>(Time::realtimeSinceStartup()); }

// A push after the window has ended, not on its edge (the window includes 10 s itself).
constexpr float kAfterWindow = 0.05F;
}  // namespace

SavedGameManager* SavedGameManager::Instance() { return gInstance; }

void SavedGameManager::Awake() {
  if (gInstance != nullptr && gInstance != this) {
    DestroyImmediate(gameObject());
    return;
  }
  gInstance = this;
  isInstance_ = true;
  DontDestroyOnLoad(gameObject());
  // The stamps count from the start of this run.
  lastSaveGameState = 0;
  lastUserProgress = 0;
  // UserProgress saves before it invokes ProgressUpdate, so an immediate push from this handler
  // already finds the new text in the store.
  progressUpdate_ = ScopedConnection<>(UserProgress::Current().ProgressUpdate, [this] { SaveUserProgress(); });
}

void SavedGameManager::OnDestroy() {
  progressUpdate_.Disconnect();
  // A duplicate that Awake turned away never set isInstance_, so its end leaves gInstance alone.
  if (isInstance_ && gInstance == this) {
    gInstance = nullptr;
  }
}

void SavedGameManager::SaveGameState() { RequestPush(kGameState); }

void SavedGameManager::SaveUserProgress() { RequestPush(kUserProgress); }

void SavedGameManager::RequestPush(Record record) {
  const float last = record == kGameState ? lastSaveGameState : lastUserProgress;
  const float now = Now();
  if (now - last <= kPushInterval) {
    // The store holds the change already; the push of the window's end carries it.
    if (deferred_[record] == 0 || !IsRoutineRunning(deferred_[record])) {
      // With a push at 20 s and a request at 23 s the wait is 20 + 10 + 0.05 - 23 = 7.05 s. A
      // request at 25 s finds that routine running and starts no other.
      const float wait = last + kPushInterval + kAfterWindow - now;
      deferred_[record] = StartDelay(
          wait,
          [this, record] {
            deferred_[record] = 0;
            Push(record);
          },
          /*scaled=*/false);
    }
    return;
  }
  // The window can be over while its delayed push has not run yet; without the stop that push
  // would follow this one and send the record twice.
  StopRoutine(deferred_[record]);
  Push(record);
}

void SavedGameManager::Push(Record record) {
  GameServicesController* services = GameServicesController::Instance();
  if (record == kGameState) {
    CloudVariables::game_state = PlayerPrefs::GetString(StorageKeys::PPK_GAME_STATE(), "{}");
    if (services != nullptr) {
      services->SaveGameState();
    }
    lastSaveGameState = Now();
  } else {
    CloudVariables::user_progress = PlayerPrefs::GetString(kUserProgressKey, "{}");
    if (services != nullptr) {
      services->SaveUserProgress();
    }
    lastUserProgress = Now();
  }
}

void SavedGameManager::SaveLevelType() {
  CloudVariables::level_type = DifficultyManager::GetLevelDifficulty();
  if (GameServicesController* services = GameServicesController::Instance()) {
    services->SaveLevelType();
  }
}

void SavedGameManager::SaveSFX() {
  CloudVariables::sfx = GameServicesController::SfxValue(PlayerPrefs::GetString(kSfxKey, "0"));
  if (GameServicesController* services = GameServicesController::Instance()) {
    services->SaveSFX();
  }
}

void SavedGameManager::Load() {
  if (GameServicesController* services = GameServicesController::Instance()) {
    services->GetPlayerScoreFromLeaderboard();
  } else {
    FetchSavedGameData();
  }
  if (PlayerPrefs::GetInt(kIsFirstTimeUP) == 1) {
    if (DataLoadingFromCloud* overlay = DataLoadingFromCloud::Instance()) {
      overlay->ShowDataLoading();
    }
  }
}

void SavedGameManager::FetchSavedGameData() {
  GameServicesController* services = GameServicesController::Instance();
  if (services == nullptr) {
    return;
  }
  services->LoadSFX();
  services->LoadUserProgress();
  services->LoadLevelType();
  services->LoadGameState();
}

void SavedGameManager::PushOnQuit() {
  // The delayed pushes are dropped because both records go out right below, and settling comes
  // last so that it covers these two requests as well.
  StopRoutine(deferred_[kGameState]);
  StopRoutine(deferred_[kUserProgress]);
  Push(kGameState);
  Push(kUserProgress);
  if (GameServicesController* services = GameServicesController::Instance()) {
    services->SettleBeforeQuit();
  }
}

}  // namespace quarrow
