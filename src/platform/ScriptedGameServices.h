#pragma once
// Game services whose every answer is scripted, for tests: the sign-in status, failing
// opens, reads and commits per saved game, and the order in which answers arrive. The
// saved games live in memory.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/GameServices.h"

namespace quarrow {

class ScriptedGameServices final : public GameServices {
 public:
  enum class Order { AsAsked, NewestFirst };

  // --- the script
  SignInStatus signInStatus = SignInStatus::Success;
  std::set<std::string> failOpen;    // names whose opens fail
  std::set<std::string> failRead;    // names whose reads fail
  std::set<std::string> failCommit;  // names whose commits fail
  Order order = Order::AsAsked;
  // While true, DispatchCallbacks delivers nothing; the test delivers with Deliver().
  bool holdAnswers = false;

  // --- the cloud
  std::map<std::string, std::string> saved;  // name -> bytes as text
  std::vector<std::string> committed;        // the name of each commit that landed
  int opens = 0;
  std::vector<SignInInteractivity> signIns;

  // --- leaderboards and achievements
  struct Report {
    std::string leaderboardId;
    std::int64_t score = 0;
    bool operator==(const Report&) const = default;
  };
  std::string playerName = "Tester";
  std::set<std::string> failReport;                                  // boards whose score reports fail
  std::set<std::string> failLoadScores;                              // boards whose loads answer invalid
  std::map<std::string, std::int64_t> playerScores;                  // board -> the player's best
  std::map<std::string, std::vector<LeaderboardEntry>> otherScores;  // board -> other players
  std::vector<Report> reports;                                       // every report asked, in order
  std::vector<std::string> scoreRequests;                            // the board of every scores load
  std::map<std::string, AchievementProgress> achievements;
  std::vector<std::string> progressReports;  // "<id> <percent>" of every report
  std::vector<std::string> increments;       // "<id> <steps>" of every increment

  [[nodiscard]] bool IsAuthenticated() const override { return authenticated_; }
  void Initialize(const GameServicesConfig& config) override { initialized = config.enableSavedGames; }
  void Authenticate(SignInInteractivity interactivity, SignInCallback done) override;
  void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source,
                                           ConflictResolutionStrategy strategy, OpenCallback done) override;
  void ReadBinaryData(const SavedGameHandle& file, ReadCallback done) override;
  void CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& update, SavedGameBytes bytes,
                    CommitCallback done) override;
  [[nodiscard]] std::string PlatformName() const override { return "Scripted services"; }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, ReportCallback done) override;
  void LoadScores(const std::string& leaderboardId, LeaderboardStart start, int rowCount,
                  LeaderboardCollection collection, LeaderboardTimeSpan timeSpan, ScoresCallback done) override;
  void ReportProgress(const std::string& achievementId, double percent, ReportCallback done) override;
  void IncrementAchievement(const std::string& achievementId, std::int32_t steps, ReportCallback done) override;
  void LoadAchievements(AchievementsCallback done) override;
  [[nodiscard]] std::string PlayerName() const override { return playerName; }
  bool SetPlayerName(const std::string& name) override {
    playerName = name;
    return !name.empty();
  }

  int DispatchCallbacks() override;
  [[nodiscard]] bool HasPendingCallbacks() const override { return !pending_.empty(); }

  // The waiting answers, each described as "<what> <name>" ("open PPK_SFX_SAVE_KEY").
  [[nodiscard]] std::vector<std::string> Pending() const;
  // Delivers the waiting answer at index (in the order asked); false when there is none.
  bool Deliver(std::size_t index);
  // Signs in at once, without a callback (a player already signed in).
  void SetSignedIn(bool value) { authenticated_ = value; }

  bool initialized = false;

 private:
  struct Answer {
    std::string what;
    std::function<void()> deliver;
  };
  void Queue(std::string what, std::function<void()> deliver);

  bool authenticated_ = false;
  std::uint64_t nextOpen_ = 0;
  std::map<std::uint64_t, std::string> opens_;
  std::vector<Answer> pending_;
};

}  // namespace quarrow
