/*
 * Keeps four local records in step with their cloud saved games, and passes scores and
 * achievements on to the game services. Load and Save both open the record's saved game, and both
 * answers arrive in OnOpened, which reads or commits according to the record's saving flag. A read
 * goes on through OnDataRead to StringTo, which picks the cloud or the local text by a first-time
 * flag held in PlayerPrefs. The text in use sits in CloudVariables, and a commit sends what is
 * there. Save writes nothing to the cloud until a load has settled the record.
 */
#include "services/GameServicesController.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/Event.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/CloudVariables.h"
#include "progress/DamagedText.h"
#include "progress/DataLoadingFromCloud.h"
#include "progress/GameState.h"
#include "progress/LevelType.h"
#include "progress/SavedGameManager.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "shell/Counters.h"
#include "shell/Sound.h"

namespace quarrow {

namespace {

using Record = GameServicesController::Record;

// Not an owning pointer: the first controller to wake sets it and the same one clears it when
// destroyed, so it is null before and after.
GameServicesController* gInstance = nullptr;

constexpr const char* kBeforeCloudSuffix = ".before-cloud";
constexpr const char* kWrittenMarks = "  /#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/#/ ";

// The local key of a record, which is also the name of its cloud saved game.
std::string KeyOf(Record record) {
  switch (record) {
    case Record::GameState:
      return StorageKeys::PPK_GAME_STATE();
    case Record::UserProgress:
      return kUserProgressKey;
    case Record::LevelType:
      return kLevelTypeKey;
    case Record::SFX:
      return kSfxKey;
  }
  return {};
}

// Per record, in the order of Record: the name in log lines and the first-time flag.
struct RecordNames {
  const char* name;
  const char* flag;
};
constexpr RecordNames kRecords[] = {
    {"GameState", kIsFirstTimeGS},
    {"UserProgress", kIsFirstTimeUP},
    {"LevelType", kIsFirstTimeLT},
    {"SFX", kIsFirstTimeSFX},
};

// The enum value is the index, so Record and kRecords must keep the same order and length:
// LevelType is 2 and picks the third row.
const char* FlagOf(Record record) { return kRecords[static_cast<int>(record)].flag; }
const char* NameOf(Record record) { return kRecords[static_cast<int>(record)].name; }

// The stored value of a record, with the default of the key table.
std::string LocalText(Record record) {
  // The defaults "INFINITE" and "0" both pass ProblemOf, so a device with nothing stored still
  // starts with usable settings.
  switch (record) {
    case Record::GameState:
    case Record::UserProgress:
      return PlayerPrefs::GetString(KeyOf(record), "{}");
    case Record::LevelType:
      return PlayerPrefs::GetString(kLevelTypeKey, "INFINITE");
    case Record::SFX:
      return PlayerPrefs::GetString(kSfxKey, "0");
  }
  return {};
}

// The text a commit sends for a record. The sound setting is held as a number, so its text is
// rebuilt here: a stored "007" comes out as "7".
std::string Holder(Record record) {
  switch (record) {
    case Record::GameState:
      return CloudVariables::game_state;
    case Record::UserProgress:
      return CloudVariables::user_progress;
    case Record::LevelType:
      return CloudVariables::level_type;
    case Record::SFX:
      return std::to_string(CloudVariables::sfx);
  }
  return {};
}

void SetHolder(Record record, const std::string& text) {
  switch (record) {
    case Record::GameState:
      CloudVariables::game_state = text;
      break;
    case Record::UserProgress:
      CloudVariables::user_progress = text;
      break;
    case Record::LevelType:
      CloudVariables::level_type = text;
      break;
    case Record::SFX:
      // An unreadable sound text does not fail here; SfxValue turns it into 1.
      CloudVariables::sfx = GameServicesController::SfxValue(text);
      break;
  }
}

// Accepts only a text that is a signed 32-bit number from its first character to its last. "12"
// gives 12; "12a" stops before the end and is refused, as are an empty text, a leading space or
// plus sign, and 2147483648, which overflows.
std::optional<std::int32_t> ParseDecimal(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// Why a cloud text cannot be applied to its record; empty when it can.
std::string ProblemOf(Record record, const std::string& text) {
  std::string error;
  switch (record) {
    case Record::GameState: {
      // Parsing into a throwaway object tests the text with the record's own reader while the live
      // game state stays as it was, even when the reader refuses halfway.
      GameStateQuarrow scratch;
      if (!scratch.FromJson(text, error)) {
        return error;
      }
      return {};
    }
    case Record::UserProgress: {
      // A separate object, not UserProgress::Current(), so a refused text cannot leave the
      // player's live progress half changed.
      UserProgress scratch;
      if (!scratch.FromJson(text, error)) {
        return error;
      }
      return {};
    }
    case Record::LevelType:
      // The match is exact, including case: "simple" is refused.
      return text == "SIMPLE" || text == "INFINITE" ? std::string() : "not a level type";
    case Record::SFX:
      return ParseDecimal(text) ? std::string() : "not a decimal integer";
  }
  return {};
}

// The bytes as text when each is ASCII; otherwise a printable copy (other bytes as \xNN)
// and false.
bool DecodeAscii(const SavedGameBytes& bytes, std::string& text) {
  // The whole array is judged before any text is built, because a single bad byte changes how the
  // others are rendered. A zero byte counts as bad too.
  bool ascii = true;
  for (const std::uint8_t b : bytes) {
    ascii = ascii && b != 0 && b < 0x80;
  }
  text.clear();
  for (const std::uint8_t b : bytes) {
    // In an all-ASCII text, control characters such as a line feed are kept as they are. Once one
    // byte is bad they are escaped as well: 41 0A stays two characters, while 41 0A C3 becomes
    // A\x0A\xC3.
    if (ascii || (b >= 0x20 && b < 0x7F)) {
      text.push_back(static_cast<char>(b));
    } else {
      // Room for the backslash, the x, two hex digits and the terminating zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(b));
      text += escaped;
    }
  }
  return ascii;
}

// The same rule as DecodeAscii, applied before writing, so that a text this controller commits is
// not refused as non-ASCII when it is read back.
bool IsAscii(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and slip under the 0x80 test
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0 || b >= 0x80) {
      return false;
    }
  }
  return true;
}

}  // namespace

GameServicesController* GameServicesController::Instance() { return gInstance; }

std::int32_t GameServicesController::SfxValue(const std::string& text) { return ParseDecimal(text).value_or(1); }

// True also means that GameServices::Current() is not null, which is why callers use the pointer
// without a further check after this test.
bool GameServicesController::SignedIn() {
  const GameServices* services = GameServices::Current();
  return services != nullptr && services->IsAuthenticated();
}

// Returns a reference so that callers can set the flag as well as read it. SFX leaves the switch
// for the last return, so every path refers to a real member.
bool& GameServicesController::Loaded(Record record) {
  switch (record) {
    case Record::GameState:
      return isGameStateLoaded;
    case Record::UserProgress:
      return isUserProgressLoaded;
    case Record::LevelType:
      return isLevelTypeLoaded;
    case Record::SFX:
      break;
  }
  return isSFXLoaded;
}

// This flag is what tells OnOpened whether an opened saved game is to be read (false) or written
// (true), so Load and Save set it before they open.
bool& GameServicesController::Saving(Record record) {
  switch (record) {
    case Record::GameState:
      return isSavingGameState;
    case Record::UserProgress:
      return isSavingUserProgress;
    case Record::LevelType:
      return isSavingLevelType;
    case Record::SFX:
      break;
  }
  return isSavingSFX;
}

// ---------------------------------------------------------------- lifecycle and sign-in

void GameServicesController::Awake() {
  // The first controller keeps the role; a later one does not replace it.
  if (gInstance == nullptr) {
    gInstance = this;
  }
  for (const RecordNames& r : kRecords) {
    // Only a missing flag becomes 1. A flag that StringTo has set to 0 must survive restarts, or
    // the cloud copy would replace the local one at each launch.
    if (!PlayerPrefs::HasKey(r.flag)) {
      (void)PlayerPrefs::Persisted(PlayerPrefs::SetInt(r.flag, 1));
    }
  }
}

void GameServicesController::OnDestroy() {
  // Another controller going away must not clear the registered one.
  if (gInstance == this) {
    gInstance = nullptr;
  }
}

void GameServicesController::Start() {
  // The holders get the local texts first, so that they are filled even when there are no services
  // or the sign-in fails.
  LoadLocalGameState();
  LoadLocalUserProgress();
  LoadLocalLevelType();
  LoadLocalSFX();
  GameServices* services = GameServices::Current();
  if (services == nullptr || services->IsAuthenticated()) {
    return;
  }
  services->Initialize({.enableSavedGames = true});
  AuthenticateUser();
}

void GameServicesController::Update() {
  if (GameServices* services = GameServices::Current()) {
    // Answers are handed over here during play, so the callbacks of loads, saves and score
    // requests run inside this frame update.
    services->DispatchCallbacks();
  }
}

void GameServicesController::SettleBeforeQuit() {
  GameServices* services = GameServices::Current();
  // Each round answers one step (an open, then its commit); a few rounds settle them all.
  for (int round = 0; services != nullptr && round < 8 && services->HasPendingCallbacks(); ++round) {
    services->FlushPendingWork();
    // A round that delivers nothing ends the wait even if callbacks are still pending. Together
    // with the limit of eight rounds this keeps quitting from hanging.
    if (services->DispatchCallbacks() == 0) {
      break;
    }
  }
  if (services != nullptr) {
    services->FlushPendingWork();  // the commits the last round asked for
  }
}

void GameServicesController::AuthenticateUser() {
  GameServices* services = GameServices::Current();
  if (services == nullptr) {
    return;
  }
  services->Authenticate(SignInInteractivity::CanPromptOnce,
                         Bind(this, [this](SignInStatus status) { OnSignedIn(status, true); }));
}

void GameServicesController::SignInUser() {
  GameServices* services = GameServices::Current();
  if (services == nullptr) {
    return;
  }
  // Start skips Initialize when there were no services or the player was already signed in, so
  // this path initializes for itself.
  services->Initialize({.enableSavedGames = true});
  services->Authenticate(SignInInteractivity::CanPromptAlways,
                         Bind(this, [this](SignInStatus status) { OnSignedIn(status, false); }));
}

// A failed sign-in is logged in both cases. logOthers adds the success and the remaining statuses;
// it is true for the start-up attempt and false for the one the player asks for.
void GameServicesController::OnSignedIn(SignInStatus status, bool logOthers) {
  if (status == SignInStatus::Success) {
    if (SavedGameManager* manager = SavedGameManager::Instance()) {
      manager->Load();
    }
    // A success is news, not an error.
    if (logOthers) {
      Debug::Log(SignInStatusName(status));
    }
  } else if (status == SignInStatus::Failed) {
    const GameServices* services = GameServices::Current();
    Debug::Log(std::string(SignInStatusName(status)) + " Signing to " +
               (services != nullptr ? services->PlatformName() : std::string()));
  } else if (logOthers) {
    Debug::LogError(SignInStatusName(status));
  }
}

void GameServicesController::GetPlayerScoreFromLeaderboard() {
  GameServices* services = GameServices::Current();
  for (const bool simple : {true, false}) {
    // Checked before each board, and it also guarantees that services is not null for the call
    // below.
    if (!SignedIn()) {
      break;
    }
    services->LoadScores(
        simple ? ServiceIds::LeaderboardTopScoreSimple : ServiceIds::LeaderboardTopScoreInfinite,
        LeaderboardStart::PlayerCentered, 1, LeaderboardCollection::Public, LeaderboardTimeSpan::AllTime,
        Bind(this, [this, simple](const LeaderboardScoreData& data) { OnPlayerScoreLoaded(data, simple); }));
  }
  // The break above leaves only the loop, so the saved games are fetched even when no scores could
  // be requested.
  if (SavedGameManager* manager = SavedGameManager::Instance()) {
    manager->FetchSavedGameData();
  }
}

void GameServicesController::OnPlayerScoreLoaded(const LeaderboardScoreData& data, bool simple) {
  const char* board = simple ? ServiceIds::LeaderboardTopScoreSimple : ServiceIds::LeaderboardTopScoreInfinite;
  if (!data.valid || !data.playerScore) {
    // No entry of this player: the board has nothing to give back.
    return;
  }
  const std::int64_t value = data.playerScore->value;
  // The range is tested on the 64-bit value, before the narrowing cast to 32 bits further down.
  if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) {
    Debug::LogWarning("Leaderboard " + std::string(board) + " holds " + std::to_string(value) +
                      " for this player, outside the range of a top score; it is ignored");
    return;
  }
  UserProgress& progress = UserProgress::Current();
  GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId());
  if (state == nullptr) {
    return;
  }
  const std::int64_t top = simple ? state->TopScoreSimple() : state->TopScoreInfinite();
  // With 900 on the device, a board entry of 700 gets 900 posted to it and nothing local changes.
  // An entry of 1200 goes on below and raises the device to 1200.
  if (value < top) {
    PostToLeaderboard(top, board);
    return;
  }
  if (value == top) {
    return;
  }
  // StringTo hides the overlay again once a cloud game state has been applied.
  if (DataLoadingFromCloud* overlay = DataLoadingFromCloud::Instance()) {
    overlay->ShowDataLoading();
  }
  const auto raised = static_cast<std::int32_t>(value);
  if (simple) {
    state->SetTopScoreSimple(raised);
  } else {
    state->SetTopScoreInfinite(raised);
  }
  // Every score counter, so that the best one shown is the raised one.
  for (ScoreCounter* counter : FindObjectsOfType<ScoreCounter>()) {
    counter->OnStateUpdate();
  }
  // A higher score on the board means the cloud may hold newer play. Earlier loads left these
  // flags at 0, which would make the local copies win, so they go back to 1 for the next reads.
  for (const RecordNames& r : kRecords) {
    (void)PlayerPrefs::Persisted(PlayerPrefs::SetInt(r.flag, 1));
  }
}

// ---------------------------------------------------------------- leaderboards and achievements

void GameServicesController::PostToLeaderboard(std::int64_t newScore, const std::string& leaderboard_id) {
  if (!SignedIn()) {
    return;
  }
  GameServices::Current()->ReportScore(newScore, leaderboard_id, [](bool success) {
    if (success) {
      Debug::Log("Posted new score to leaderboard easy");
    } else {
      Debug::LogError("Unable to post new score to leaderboard easy");
    }
  });
}

void GameServicesController::ShowLeaderboardUI() {
  if (SignedIn()) {
    GameServices::Current()->ShowLeaderboardUI();
  }
}

void GameServicesController::UnlockAchievement(const std::string& id) {
  if (!SignedIn()) {
    Debug::Log("Achievement Not Authenticated EDITOR " + id);
    return;
  }
  // A progress of 100 percent unlocks the achievement; the result is ignored.
  GameServices::Current()->ReportProgress(id, 100.0, [](bool) {});
}

void GameServicesController::RevealAchievement(const std::string& id) {
  if (GameServices* services = GameServices::Current()) {
    // A progress of 0 makes a hidden achievement visible without unlocking it.
    services->ReportProgress(id, 0.0, [](bool) {});
  }
}

void GameServicesController::IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement) {
  if (GameServices* services = GameServices::Current()) {
    services->IncrementAchievement(id, stepsToIncrement, [](bool) {});
  }
}

void GameServicesController::ShowAchievementsUI() {
  if (GameServices* services = GameServices::Current()) {
    services->ShowAchievementsUI();
  }
}

// ---------------------------------------------------------------- the four records

void GameServicesController::LoadLocal(Record record) { SetHolder(record, LocalText(record)); }

void GameServicesController::Load(Record record) {
  GameServices* services = GameServices::Current();
  // Signed out, only the holder is filled. The loaded flag is not set, so this fallback alone does
  // not open the way for cloud writes.
  if (!SignedIn()) {
    LoadLocal(record);
    return;
  }
  Saving(record) = false;
  services->OpenWithAutomaticConflictResolution(
      KeyOf(record), DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseBase,
      Bind(this, [this, record](SavedGameRequestStatus status, const SavedGameHandle& file) {
        OnOpened(record, status, file);
      }));
}

void GameServicesController::Save(Record record) {
  GameServices* services = GameServices::Current();
  // Writing before the cloud copy was settled could overwrite progress nobody has read yet, so the
  // request is dropped. The sound setting is still stored locally, because this controller is the
  // one that stores it; the other records are stored by their owners.
  if (!Loaded(record) || !SignedIn()) {
    if (record == Record::SFX) {
      SaveLocalSFX();
    }
    return;
  }
  Saving(record) = true;
  services->OpenWithAutomaticConflictResolution(
      KeyOf(record), DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseUnmerged,
      Bind(this, [this, record](SavedGameRequestStatus status, const SavedGameHandle& file) {
        OnOpened(record, status, file);
      }));
}

void GameServicesController::OnOpened(Record record, SavedGameRequestStatus status, const SavedGameHandle& file) {
  GameServices* services = GameServices::Current();
  if (status != SavedGameRequestStatus::Success || services == nullptr) {
    // When the open fails, a load falls back to the local text. A save gives up its cloud write,
    // but the sound setting still reaches the local store.
    if (!Saving(record)) {
      LoadLocal(record);
    } else if (record == Record::SFX) {
      SaveLocalSFX();
    }
    return;
  }
  if (!Saving(record)) {
    services->ReadBinaryData(file, Bind(this, [this, record](SavedGameRequestStatus s, const SavedGameBytes& bytes) {
                               OnDataRead(record, s, bytes);
                             }));
    return;
  }
  if (record == Record::SFX) {
    SaveLocalSFX();
  }
  // The holder is read when the saved game has opened, not when Save was called, so a change made
  // in between is part of the commit.
  const std::string text = Holder(record);
  if (!IsAscii(text)) {
    Debug::LogWarning(std::string("The ") + NameOf(record) + " text is not ASCII; it is not written to the cloud");
    return;
  }
  services->CommitUpdate(
      file, SavedGameMetadataUpdate{}, SavedGameBytes(text.begin(), text.end()),
      Bind(this, [this, record](SavedGameRequestStatus s, const SavedGameHandle&) { OnDataWritten(record, s); }));
}

void GameServicesController::OnDataRead(Record record, SavedGameRequestStatus status, const SavedGameBytes& bytes) {
  // A failed read leaves the holder, the first-time flag and the loaded flag untouched, so a later
  // load can still settle the record.
  if (status != SavedGameRequestStatus::Success) {
    return;
  }
  const std::string local = LocalText(record);
  if (bytes.empty()) {
    // An empty saved game stands for the default of the two settings. For the game state and the
    // progress the local text is passed as the cloud text too, so the two compare equal and no
    // backup is made.
    const char* empty = record == Record::LevelType ? "INFINITE" : record == Record::SFX ? "0" : nullptr;
    StringTo(record, empty != nullptr ? std::string(empty) : local, local);
    return;
  }
  std::string cloud;
  const bool ascii = DecodeAscii(bytes, cloud);
  // The printable copy travels with the reason, so StringTo can keep it aside without trying to
  // parse it.
  StringTo(record, cloud, local, ascii ? std::string() : "not ASCII");
}

void GameServicesController::OnDataWritten(Record record, SavedGameRequestStatus /*status*/) {
  Debug::Log(std::string("On") + NameOf(record) + "DataWritten" + kWrittenMarks + Holder(record));
}

void GameServicesController::KeepLocal(Record record, const std::string& local) {
  // The order matters: the commit sends the holder, so it must have the local text first, and Save
  // refuses to write while the loaded flag is false.
  SetHolder(record, local);
  Loaded(record) = true;
  Save(record);
}

void GameServicesController::StringTo(Record record, const std::string& cloud, const std::string& local,
                                      const std::string& damage) {
  // The cloud copy is considered only while the flag is exactly 1. With 0, a cloud text that
  // differs is not even checked; the local one is written over it.
  if (PlayerPrefs::GetInt(FlagOf(record)) != 1) {
    KeepLocal(record, local);
    return;
  }
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetInt(FlagOf(record), 0));
  // The flag is already 0 here, so a refused cloud text is not tried again at the next load. A
  // damage found while decoding takes precedence over the record's own check.
  const std::string problem = damage.empty() ? ProblemOf(record, cloud) : damage;
  if (!problem.empty()) {
    (void)KeepDamagedText(KeyOf(record), cloud, "cloud copy: " + problem,
                          "it is not applied; the local copy is kept and written to the cloud");
    KeepLocal(record, local);
    return;
  }
  // Only the two records that hold play get a backup, and only when the texts differ; an identical
  // copy would replace an earlier backup for nothing.
  if ((record == Record::GameState || record == Record::UserProgress) && cloud != local) {
    // The cloud copy wins, but what was played on this device stays at hand.
    const std::string backup = KeyOf(record) + kBeforeCloudSuffix;
    (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(backup, local));
    Debug::Log("The cloud copy of \"" + KeyOf(record) + "\" replaces the local one; the local one is kept under \"" +
               backup + "\"");
  }
  // Must come before the switch, whose cases apply and store what the holder now contains. For the
  // sound setting that means the normalized number: a cloud "05" is stored as "5".
  SetHolder(record, cloud);
  switch (record) {
    case Record::GameState: {
      // The record of the saved game's own name: the current game id may have changed
      // with a cloud progress applied before this.
      const std::string& key = StorageKeys::PPK_GAME_STATE();
      // A record that can be had as an object takes the text through its own method, so the copy
      // in memory changes too. Without one, the text goes straight to the store under the same
      // key.
      if (auto* state = UserProgress::Current().GetGameState<GameStateQuarrow>(key)) {
        state->SetGameStateFormCloud(CloudVariables::game_state);
      } else {
        (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(key, CloudVariables::game_state));
      }
      if (DataLoadingFromCloud* overlay = DataLoadingFromCloud::Instance()) {
        overlay->HideDataLoading();
      }
      isGameStateLoaded = true;
      break;
    }
    case Record::UserProgress:
      // The progress is applied to the live instance, unlike the scratch object that ProblemOf
      // used to test the same text.
      UserProgress::Current().SetUserProgressFormCloud(CloudVariables::user_progress);
      isUserProgressLoaded = true;
      break;
    case Record::LevelType:
      (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kLevelTypeKey, CloudVariables::level_type));
      isLevelTypeLoaded = true;
      break;
    case Record::SFX:
      (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kSfxKey, GameDataSFX()));
      isSFXLoaded = true;
      break;
  }
}

void GameServicesController::SaveLocalSFX() {
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kSfxKey, GameDataSFX()));
}

std::string GameServicesController::GameDataSFX() const { return std::to_string(CloudVariables::sfx); }

// Changes only the value in memory. The overload with two texts also settles the record, with its
// flags and its stored value.
void GameServicesController::StringToSFX(const std::string& local) { CloudVariables::sfx = SfxValue(local); }

}  // namespace quarrow
