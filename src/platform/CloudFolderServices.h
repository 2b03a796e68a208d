#pragma once
// Game services kept in a folder: the player's account is the folder. Two data directories
// on one folder are two devices of one player; a folder shared by a sync tool works across
// machines.
//
// Layout:
//   <folder>/saves/<name>                         one saved game: exactly its bytes
//   <folder>/leaderboards/<board id>/<player key>  a player's best on a board:
//                                                   {"player":"Ann","value":1200,"date":1766570000}
//   <folder>/achievements/<player key>             a player's achievements:
//                                                   {"player":"Ann","achievements":{"<id>":{"percent":100,"steps":0,"date":…}}}
// Every file is written atomically. A player key is the hex text of the player's name, so
// that no name ever builds a path; each device writes only its own player's files, so two
// devices never overwrite each other's entries. A player is a name: devices that use the
// same name share one entry per board.
//
// Whatever is read from the folder is untrusted: a file that is a link, too large, not a
// well-formed record, or whose player does not match its key is not used; a damaged one is
// renamed to "<name>.damaged" and, when it is this player's, written afresh by the next
// report.
//
// A saved game's version is a digest of its bytes, taken when it is opened. When another
// device has written the saved game since the open, the conflict is settled by the open's
// strategy: UseBase reads the bytes the open saw, UseUnmerged reads the other device's
// bytes; a commit lands on top of whichever version was kept.
//
// The folder's files are read and written by a FolderWorker, one request after the other
// in the order made, so that a read after a write of the same saved game sees the written
// bytes; the answers come on the main thread from DispatchCallbacks, as ever. The answers
// of reads (opens, reads, scores, achievements) are due at the first DispatchCallbacks
// after the request, which waits for them if need be; those of commits and score reports
// come once their write is done. A commit
// whose saved game has a newer commit queued right behind it, with no other request of
// that saved game between them, is not written: the newer bytes are, and both commits
// are answered with that write's status. Destroying the services runs what is still
// queued; a killed process may lose only the cloud copies not yet written, never the
// local store.
//
// Sign-in needs no prompt when the folder exists. Creating it counts as the sign-in prompt:
// allowed with CanPromptAlways, and with CanPromptOnce only if the prompt was never shown
// before, which the SDK remembers in the key-value store under "prompt_sign_in".
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/FolderWorker.h"
#include "platform/GameServices.h"

namespace quarrow {

inline constexpr const char* kPromptSignInKey = "prompt_sign_in";
// The player's name on the boards, chosen in the game; the login name until then.
inline constexpr const char* kPlayerNameKey = "services_player_name";

class CloudFolderServices final : public GameServices {
 public:
  // Inline runs the file work inside each request, on the caller's thread; the game
  // passes Thread.
  explicit CloudFolderServices(std::string folder, FolderWorker::Executor executor = FolderWorker::Executor::Inline);
  ~CloudFolderServices() override;
  CloudFolderServices(const CloudFolderServices&) = delete;
  CloudFolderServices& operator=(const CloudFolderServices&) = delete;

  [[nodiscard]] bool IsAuthenticated() const override { return authenticated_; }
  void Initialize(const GameServicesConfig& config) override;
  void Authenticate(SignInInteractivity interactivity, SignInCallback done) override;
  void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source,
                                           ConflictResolutionStrategy strategy, OpenCallback done) override;
  void ReadBinaryData(const SavedGameHandle& file, ReadCallback done) override;
  void CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& update, SavedGameBytes bytes,
                    CommitCallback done) override;
  [[nodiscard]] std::string PlatformName() const override { return "Cloud folder"; }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, ReportCallback done) override;
  void LoadScores(const std::string& leaderboardId, LeaderboardStart start, int rowCount,
                  LeaderboardCollection collection, LeaderboardTimeSpan timeSpan, ScoresCallback done) override;
  void ReportProgress(const std::string& achievementId, double percent, ReportCallback done) override;
  void IncrementAchievement(const std::string& achievementId, std::int32_t steps, ReportCallback done) override;
  void LoadAchievements(AchievementsCallback done) override;
  [[nodiscard]] std::string PlayerName() const override;
  bool SetPlayerName(const std::string& name) override;
  int DispatchCallbacks() override;
  [[nodiscard]] bool HasPendingCallbacks() const override;
  void FlushPendingWork() override { worker_.Flush(); }
  // The file work queued or running, and (Manual executor) running it on this thread.
  [[nodiscard]] std::size_t PendingWork() const { return worker_.Pending(); }
  int RunQueuedWork(int max = std::numeric_limits<int>::max()) { return worker_.RunQueued(max); }

  // 1 to 20 of letters, digits, blanks, '_', '-' and '.', beginning with a letter or digit
  // and not ending with a blank.
  [[nodiscard]] static bool IsValidPlayerName(const std::string& name);
  // The login name made into a valid player name, else "Player".
  [[nodiscard]] static std::string DefaultPlayerName();
  // The files read per board at most; entries beyond are not shown.
  static constexpr int kMaxBoardFiles = 1000;
  // Seconds since 1970 for the dates of posts and unlocks; tests set their own.
  std::function<std::int64_t()> clock;

  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] std::string SavesFolder() const;

 private:
  // What a saved game held when it was read: its bytes, or nothing when it does not exist.
  struct Snapshot {
    bool exists = false;
    bool tooLarge = false;
    SavedGameBytes bytes;
    std::uint64_t version = 0;  // 0: absent
  };
  struct Open {
    std::string name;
    ConflictResolutionStrategy strategy = ConflictResolutionStrategy::UseBase;
    Snapshot base;
  };
  // Commits of one saved game that one write settles: the newest valid one's bytes.
  struct PendingCommit {
    struct Item {
      SavedGameHandle file;
      SavedGameBytes bytes;
      CommitCallback done;
    };
    std::string name;
    std::uint64_t request = 0;  // its place among the requests of this saved game
    std::vector<Item> items;
  };

  // Reads the saved game; nullopt (after a warning) when the file cannot be read.
  [[nodiscard]] std::optional<Snapshot> ReadSaved(const std::string& name) const;
  // Writes bytes as the saved game: temporary file, fsync, rename, fsync of the folder.
  [[nodiscard]] bool WriteSaved(const std::string& name, const SavedGameBytes& bytes) const;
  [[nodiscard]] bool UsableFolder(std::string& problem) const;
  [[nodiscard]] std::int64_t Now() const;
  [[nodiscard]] std::string BoardFolder(const std::string& leaderboardId) const;
  [[nodiscard]] std::string AchievementsFolder() const;
  // The player's achievements as stored; empty when there are none or the file is damaged
  // (then kept aside). nullopt when the file cannot be read at all.
  [[nodiscard]] std::optional<std::vector<AchievementProgress>> ReadAchievements(const std::string& player) const;
  [[nodiscard]] bool WriteAchievements(const std::string& player, const std::vector<AchievementProgress>& list) const;
  // Applies change to the player's entry of id and writes the file; false when not written.
  // now dates a new unlock.
  bool UpdateAchievement(const std::string& player, std::int64_t now, const std::string& id,
                         const std::function<void(AchievementProgress&)>& change, bool& newlyUnlocked) const;
  // Worker side of the requests.
  Open* FindOpen(const SavedGameHandle& file);
  void RunCommit(const std::shared_ptr<PendingCommit>& commit);
  // Main side: queues file work; a request of a saved game takes the next place among them.
  // awaited: the answer is due in the next DispatchCallbacks, as a read's must be for the
  // game to play the same on any machine; a write's answer comes when it is written.
  void Submit(std::function<void()> job, bool awaited);
  std::uint64_t Touch(const std::string& name);

  const std::string folder_;
  GameServicesConfig config_;
  bool initialized_ = false;
  bool authenticated_ = false;
  // Main thread: handle numbers and the place of the latest request per saved game.
  std::uint64_t nextOpen_ = 0;
  std::uint64_t nextRequest_ = 0;
  std::map<std::string, std::uint64_t> lastRequest_;
  // Shared: commits not yet taken by the worker, by saved game.
  std::mutex commitsMutex_;
  std::map<std::string, std::shared_ptr<PendingCommit>> pendingCommits_;
  // Worker: the opened saved games.
  std::map<std::uint64_t, Open> opens_;
  FolderWorker worker_;  // last: it finishes its jobs while everything they use is alive
};

}  // namespace quarrow
