#pragma once
// The player's statistics per game id and level type, kept in the store as play goes on.
//
// A game counts as played when it ends: at its game over, or when a new game replaces it
// (a restart) after at least one landing. A revived game stays the same game: its later
// points go to the score it was counted with. The average is over the games played. The
// running game adds its merges, coins, highest brick, longest cascade and best score as
// they happen.
//
// Kill safety: what a cascade counts (merges, coins) is held in memory until the board the
// cascade left is stored, and only then written. A landing the board finishes on resume
// replays its cascade, which was never written, so nothing counts twice; a kill between the
// two writes loses that one cascade's figures and nothing else. Scores and highest bricks
// are taken from the game's record as values, never added up, so a resume cannot double
// them either.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "progress/LevelType.h"

namespace quarrow {

inline constexpr const char* kStatisticsKey = "STATISTICS_SAVE_KEY";

// The figures of one game id in one level type. Sums saturate.
struct PlayFigures {
  static constexpr std::size_t kScoresKept = 50;

  std::int64_t gamesPlayed = 0;
  std::int64_t scoreSum = 0;  // the final scores of the games played
  std::int64_t bestScore = 0;
  std::int64_t highestBrick = 0;
  std::int64_t longestCascade = 0;  // the most merges in one landing's cascade
  std::int64_t merges = 0;
  std::int64_t coins = 0;                // won by merges
  std::vector<std::int64_t> lastScores;  // of the latest games played, oldest first

  // scoreSum / gamesPlayed rounded down; 0 before the first game.
  [[nodiscard]] std::int64_t AverageScore() const;
  bool operator==(const PlayFigures&) const = default;
};

class Statistics {
 public:
  // The process-wide instance, loaded from the store on first use. A damaged stored text is
  // kept under "<key>.damaged" with one warning; the figures that read whole are kept.
  static Statistics& Current();
  // Forgets the instance (with the player's progress: tests and a change of store).
  static void ResetCurrent();

  // Zeros for a game or level with nothing counted yet.
  [[nodiscard]] PlayFigures Of(const std::string& gameId, LevelType level) const;

  // A new game of gameId begins in level. The game it replaces, whose record ended with
  // replacedScore, counts as played now unless it was already counted or never landed a brick.
  void BeginGame(const std::string& gameId, LevelType level, std::int64_t replacedScore);
  // The stored game of gameId goes on (a resume, an undo): takes its score and highest
  // brick, and forgets what an interrupted cascade had counted in memory.
  void ResumeGame(const std::string& gameId, LevelType level, std::int64_t score, std::int64_t highestBrick);
  // In memory until the running cascade of gameId ends.
  void CountMerge(const std::string& gameId);
  void CountCoins(const std::string& gameId, std::int32_t n);
  // The cascade has ended and the board it left is stored: adds what it counted (to the
  // longest cascade too when it followed a landing), takes the score and highest brick,
  // and stores the figures.
  void EndCascade(const std::string& gameId, std::int64_t score, std::int64_t highestBrick, bool afterLanding);
  // EndCascade of a landing whose cascade ended the game, which counts as played (once).
  void EndGame(const std::string& gameId, std::int64_t score, std::int64_t highestBrick);

  // The stored text: compact JSON, see the README.
  [[nodiscard]] std::string ToJson() const;
  // Reads a stored text. Every game's figures that read whole and sound are taken; the
  // rest is left out and described in error. False when anything was left out.
  [[nodiscard]] bool FromJson(const std::string& text, std::string& error);

 private:
  // The game of a game id that has not been replaced yet.
  struct RunningGame {
    LevelType level = LevelType::Infinite;
    std::int64_t score = 0;
    bool landed = false;   // at least one landing's cascade was counted
    bool counted = false;  // counted as played (at its game over)
    bool operator==(const RunningGame&) const = default;
  };
  // What the running cascade has counted, not yet stored.
  struct Pending {
    std::int64_t merges = 0;
    std::int64_t coins = 0;
  };
  using Key = std::pair<std::string, LevelType>;

  PlayFigures& FiguresOf(const std::string& gameId, LevelType level) { return figures_[{gameId, level}]; }
  // The running game of gameId, opened in level when there is none.
  RunningGame& Running(const std::string& gameId, LevelType level);
  void TakeScore(const std::string& gameId, RunningGame& game, std::int64_t score, std::int64_t highestBrick);
  void Fold(const std::string& gameId, RunningGame& game, bool afterLanding);
  void CountPlayed(const std::string& gameId, RunningGame& game);
  void Store() const;

  std::map<Key, PlayFigures> figures_;
  std::map<std::string, RunningGame> running_;
  std::map<std::string, Pending> pending_;
};

}  // namespace quarrow
