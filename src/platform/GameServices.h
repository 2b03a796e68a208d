#pragma once
// The game-services SDK as the game sees it: sign-in and saved games opened by name with an
// automatic conflict rule. Every answer arrives as a callback on the main thread, from
// DispatchCallbacks, never inside the request; answers to different requests may arrive in
// any order. Leaderboards keep one best entry per player; achievements are unlocked by
// reporting 100 percent of their progress.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace quarrow {

enum class SignInStatus {
  Success,
  Failed,
  UiSignInRequired,
  DeveloperError,
  NetworkError,
  InternalError,
  Canceled,
  AlreadyInProgress,
  NotAuthenticated,
};
[[nodiscard]] const char* SignInStatusName(SignInStatus status);

enum class SignInInteractivity {
  CanPromptOnce,    // the sign-in prompt may be shown if it never was (the SDK remembers)
  CanPromptAlways,  // the prompt may be shown whenever it is needed
};

// Only Success is told apart by the game; the others say why for the log.
enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
[[nodiscard]] const char* SavedGameRequestStatusName(SavedGameRequestStatus status);

enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };

// How a saved game that another device changed after it was opened is settled: in favour
// of the version the open was based on, or of the other (unmerged) version.
enum class ConflictResolutionStrategy { UseBase, UseUnmerged };

struct GameServicesConfig {
  bool enableSavedGames = false;
};

// What a commit changes besides the bytes; empty changes nothing.
struct SavedGameMetadataUpdate {};

// An opened saved game. Valid for reads and commits until the services are replaced.
struct SavedGameHandle {
  std::string name;
  std::uint64_t openId = 0;  // 0: not opened
};

using SavedGameBytes = std::vector<std::uint8_t>;

// Saved games larger than this are refused, read or written.
inline constexpr std::size_t kMaxSavedGameBytes = 1024 * 1024;

// True for names a saved game may have: 1 to 100 of A-Z, a-z, 0-9, '_' and '-'. A name is
// never a path.
[[nodiscard]] bool IsValidSavedGameName(const std::string& name);

enum class LeaderboardStart { TopScores, PlayerCentered };
enum class LeaderboardCollection { Public, Social };
enum class LeaderboardTimeSpan { Daily, Weekly, AllTime };

struct LeaderboardEntry {
  std::string playerName;
  std::int64_t value = 0;
  std::int64_t date = 0;  // seconds since 1970 (UTC) of the post that set the value
  int rank = 0;           // 1 for the best
  bool own = false;       // the signed-in player's entry
};

// The answer to a scores request. valid is false when the board could not be read at all.
struct LeaderboardScoreData {
  bool valid = false;
  std::string leaderboardId;
  std::optional<LeaderboardEntry> playerScore;  // none: the player has no entry there
  std::vector<LeaderboardEntry> scores;         // best first
};

struct AchievementProgress {
  std::string id;
  double percent = 0;      // 0 … 100
  std::int32_t steps = 0;  // of an incremental achievement
  bool unlocked = false;
  std::int64_t date = 0;  // seconds since 1970 (UTC) of the unlock
};

class GameServices {
 public:
  using SignInCallback = std::function<void(SignInStatus)>;
  using OpenCallback = std::function<void(SavedGameRequestStatus, const SavedGameHandle&)>;
  using ReadCallback = std::function<void(SavedGameRequestStatus, const SavedGameBytes&)>;
  using CommitCallback = std::function<void(SavedGameRequestStatus, const SavedGameHandle&)>;
  using ReportCallback = std::function<void(bool success)>;
  using ScoresCallback = std::function<void(const LeaderboardScoreData&)>;
  using AchievementsCallback = std::function<void(bool success, const std::vector<AchievementProgress>&)>;

  GameServices() = default;
  virtual ~GameServices() = default;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The services of this process, or null when the game runs offline.
  [[nodiscard]] static GameServices* Current();
  static void Use(GameServices* services);

  [[nodiscard]] virtual bool IsAuthenticated() const = 0;
  virtual void Initialize(const GameServicesConfig& config) = 0;
  virtual void Authenticate(SignInInteractivity interactivity, SignInCallback done) = 0;
  virtual void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source,
                                                   ConflictResolutionStrategy strategy, OpenCallback done) = 0;
  virtual void ReadBinaryData(const SavedGameHandle& file, ReadCallback done) = 0;
  virtual void CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& update, SavedGameBytes bytes,
                            CommitCallback done) = 0;
  // The name of the services for log lines.
  [[nodiscard]] virtual std::string PlatformName() const = 0;

  // Leaderboards keep the best value each player reported. A negative value is refused.
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, ReportCallback done) = 0;
  // rowCount entries from the best (TopScores) or around the player's own (PlayerCentered).
  virtual void LoadScores(const std::string& leaderboardId, LeaderboardStart start, int rowCount,
                          LeaderboardCollection collection, LeaderboardTimeSpan timeSpan, ScoresCallback done) = 0;
  // Progress in percent; 100 unlocks, and the first unlock raises AchievementUnlocked.
  virtual void ReportProgress(const std::string& achievementId, double percent, ReportCallback done) = 0;
  virtual void IncrementAchievement(const std::string& achievementId, std::int32_t steps, ReportCallback done) = 0;
  // Every achievement the player has progress in.
  virtual void LoadAchievements(AchievementsCallback done) = 0;
  // The player's name on the boards, and renaming it; false when the name is refused.
  [[nodiscard]] virtual std::string PlayerName() const = 0;
  virtual bool SetPlayerName(const std::string& name) = 0;

  // The services' own screens; the game draws them and listens for these.
  void ShowLeaderboardUI() { LeaderboardUIRequested.Invoke(); }
  void ShowAchievementsUI() { AchievementsUIRequested.Invoke(); }
  Event<> LeaderboardUIRequested;
  Event<> AchievementsUIRequested;
  Event<const std::string&> AchievementUnlocked;  // the id, when the unlock's answer arrives

  // Delivers the answers that are due, in the order this back end chooses; answers queued
  // by these callbacks wait for the next call. Returns how many were delivered.
  virtual int DispatchCallbacks();
  // True while an answer is due or work that will answer is still running.
  [[nodiscard]] virtual bool HasPendingCallbacks() const;
  // Blocks until the work requested so far has run, so that its answers are due: the
  // last pushes of a quitting game land before it ends.
  virtual void FlushPendingWork() {}

 protected:
  // Queues an answer for the next DispatchCallbacks and asks the frame loop for a frame.
  // Main thread only.
  void Post(std::function<void()> answer);
  // The same from any thread, without asking for a frame: the main thread's own pump keeps
  // the frames coming while such work is pending.
  void PostFromWorker(std::function<void()> answer);

 private:
  mutable std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quarrow
