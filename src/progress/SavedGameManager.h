#pragma once
// Decides when local saves reach the cloud saved games, and starts the cloud load after a
// sign-in. One per process: it survives scene reloads, and a second one destroys itself.
//
// The game state and the progress are pushed at most once per 10 s of unscaled time. A
// request inside that window is not sent at once; when the window ends, the newest stored
// text is pushed once, so that the last changes of a session still reach the cloud. The
// level type and the sound setting are pushed on every request.
#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class SavedGameManager : public Component {
 public:
  static constexpr float kPushInterval = 10.0F;  // seconds

  // The manager of this run, or null before the game scene first made one.
  [[nodiscard]] static SavedGameManager* Instance();

  // Unscaled seconds of the last push of each record; both start at 0 in a run.
  // NOLINTBEGIN(readability-identifier-naming)
  inline static float lastSaveGameState = 0;
  inline static float lastUserProgress = 0;
  // NOLINTEND(readability-identifier-naming)

  void SaveGameState();
  void SaveUserProgress();
  void SaveLevelType();
  void SaveSFX();
  // After a successful sign-in: the leaderboard check (which fetches the four records),
  // then the loading overlay while the progress still takes the cloud copy.
  void Load();
  // Asks for the four cloud records: sound, progress, level type, game state.
  void FetchSavedGameData();
  // The clean end of the game: both records are pushed now, throttle or not, and the
  // services' answers are settled before the scene goes away.
  void PushOnQuit();

  void Awake() override;
  void OnDestroy() override;

 private:
  enum Record { kGameState = 0, kUserProgress = 1 };
  void RequestPush(Record record);
  void Push(Record record);

  ScopedConnection<> progressUpdate_;
  RoutineId deferred_[2] = {0, 0};
  bool isInstance_ = false;
};

}  // namespace quarrow
