#pragma once
// The game's one front to the game services: sign-in, and the four cloud saved games that
// mirror the local records (the current game's state, the progress, the level type and
// the sound setting). A record's first-time flag decides, once its cloud copy was read,
// whether the cloud copy replaces the local one (1) or the local one is written over it
// (0). Everything stays playable offline: without services, or signed out, each record is
// taken from the local store.
//
// When a cloud copy replaces a different local game state or progress, the local text is
// kept under "<key>.before-cloud".
//
// Cloud texts are untrusted: a copy that is not ASCII, or that the record's own reader
// refuses, is kept aside under "<key>.damaged" and not applied; the local copy is then
// used and written to the cloud.
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/GameServices.h"

namespace quarrow {

class GameServicesController : public Component {
 public:
  enum class Record { GameState, UserProgress, LevelType, SFX };

  [[nodiscard]] static GameServicesController* Instance();

  // True once the record's cloud copy was read and settled by this instance; writing the
  // record to the cloud needs it.
  bool isGameStateLoaded = false;
  bool isUserProgressLoaded = false;
  bool isLevelTypeLoaded = false;
  bool isSFXLoaded = false;
  [[nodiscard]] bool AllLoaded() const {
    return isGameStateLoaded && isUserProgressLoaded && isLevelTypeLoaded && isSFXLoaded;
  }

  // Sign-in that may show the prompt once; sign-in that may always show it (for a button).
  void AuthenticateUser();
  void SignInUser();
  // The leaderboard check after a sign-in: asks for the player's entries of both top-score
  // boards, then fetches the saved games at once. An entry below the device's top score is
  // raised to it; an entry above it becomes the device's top score and makes the next cloud
  // loads take the cloud copies (overlay shown, all four first-time flags 1). Only a
  // well-formed entry of this player in the signed 32-bit range counts: none means nothing
  // to repair, one out of range is refused with a warning.
  void GetPlayerScoreFromLeaderboard();

  // The services' leaderboards and achievements. Posts, the leaderboard screen and unlocks
  // need a sign-in; reveal, increment and the achievements screen leave that to the
  // services.
  static void PostToLeaderboard(std::int64_t newScore, const std::string& leaderboard_id);
  static void ShowLeaderboardUI();
  static void UnlockAchievement(const std::string& id);
  static void RevealAchievement(const std::string& id);
  static void IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement);
  static void ShowAchievementsUI();
  [[nodiscard]] static bool SignedIn();

  void LoadLocalGameState() { LoadLocal(Record::GameState); }
  void LoadLocalUserProgress() { LoadLocal(Record::UserProgress); }
  void LoadLocalLevelType() { LoadLocal(Record::LevelType); }
  void LoadLocalSFX() { LoadLocal(Record::SFX); }
  void LoadGameState() { Load(Record::GameState); }
  void LoadUserProgress() { Load(Record::UserProgress); }
  void LoadLevelType() { Load(Record::LevelType); }
  void LoadSFX() { Load(Record::SFX); }
  void SaveGameState() { Save(Record::GameState); }
  void SaveUserProgress() { Save(Record::UserProgress); }
  void SaveLevelType() { Save(Record::LevelType); }
  void SaveSFX() { Save(Record::SFX); }
  // The game state, progress and level type are always stored locally by their owners.
  void SaveLocalGameState() {}
  void SaveLocalUserProgress() {}
  void SaveLocalLevelType() {}
  void SaveLocalSFX();
  [[nodiscard]] std::string GameDataSFX() const;
  void StringToSFX(const std::string& local);
  // Settles a record whose cloud copy was read (cloud) against its local copy (local).
  void StringToGameState(const std::string& cloud, const std::string& local) {
    StringTo(Record::GameState, cloud, local);
  }
  void StringToUserProgress(const std::string& cloud, const std::string& local) {
    StringTo(Record::UserProgress, cloud, local);
  }
  void StringToLevelType(const std::string& cloud, const std::string& local) {
    StringTo(Record::LevelType, cloud, local);
  }
  void StringToSFX(const std::string& cloud, const std::string& local) { StringTo(Record::SFX, cloud, local); }

  // Delivers the services' answers still due, so that pushes made at the end of the game
  // land before it goes away.
  void SettleBeforeQuit();

  // The sound setting of a stored text: its decimal value; a text that is not a decimal
  // integer counts as off (1), as the sound button reads it.
  [[nodiscard]] static std::int32_t SfxValue(const std::string& text);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LoadLocal(Record record);
  void Load(Record record);
  void Save(Record record);
  void StringTo(Record record, const std::string& cloud, const std::string& local,
                const std::string& damage = std::string());
  void OnOpened(Record record, SavedGameRequestStatus status, const SavedGameHandle& file);
  void OnDataRead(Record record, SavedGameRequestStatus status, const SavedGameBytes& bytes);
  void OnDataWritten(Record record, SavedGameRequestStatus status);
  void OnSignedIn(SignInStatus status, bool logOthers);
  // Local wins: the holder takes the local copy, the record counts as loaded, and the
  // local copy is written to the cloud.
  void KeepLocal(Record record, const std::string& local);
  void OnPlayerScoreLoaded(const LeaderboardScoreData& data, bool simple);
  [[nodiscard]] bool& Loaded(Record record);
  [[nodiscard]] bool& Saving(Record record);

  bool isSavingGameState = false;
  bool isSavingUserProgress = false;
  bool isSavingLevelType = false;
  bool isSavingSFX = false;
};

}  // namespace quarrow
