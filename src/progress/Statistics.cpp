/*
 * Adds up play figures per game id and level type and keeps them in the store as one JSON text.
 * BeginGame and ResumeGame set up the running game, CountMerge and CountCoins collect in pending_,
 * and EndCascade or EndGame moves that into figures_, takes the score and stores the result.
 * CountPlayed adds the score TakeScore has just set, so it must run after it. Loading checks the
 * same relations between the figures that these steps keep, so a change to one side needs a change
 * to the other.
 */
#include "progress/Statistics.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/JsonRecord.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "progress/DamagedText.h"
#include "progress/GameIds.h"

namespace quarrow {

namespace {

// More games than any build has: a text with more is not one the game wrote.
constexpr std::size_t kMaxGames = 64;

std::unique_ptr<Statistics>& Slot() {
  static std::unique_ptr<Statistics> instance;
  return instance;
}

// These words are part of the stored text, and LevelFromKey has to know each one, or the entries
// written under it are left out on the next load.
const char* LevelKey(LevelType level) { return level == LevelType::Simple ? "Simple" : "Infinite"; }

std::optional<LevelType> LevelFromKey(const std::string& key) {
  if (key == "Simple") {
    return LevelType::Simple;
  }
  if (key == "Infinite") {
    return LevelType::Infinite;
  }
  return std::nullopt;
}

void AddProblem(std::string& error, const std::string& what) {
  if (!error.empty()) {
    error += "; ";
  }
  error += what;
}

// A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. The test v > 0 keeps out
// 0, which would pass the mask.
bool IsPowerOfTwo(std::int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// A count or score: an integer from 0 up.
bool AsCount(const Json& v, std::int64_t& out) {
  std::int64_t n = -1;
  if (!AsInt64(v, n) || n < 0) {
    return false;
  }
  out = n;
  return true;
}

// j[key] as a count; true (out untouched) when the key is missing.
bool ReadCount(const Json& j, const char* key, std::int64_t& out) {
  const auto it = j.find(key);
  return it == j.end() || AsCount(*it, out);
}

// One game's figures in one level type; false (out unusable) unless the whole entry reads
// and its figures agree with each other.
bool ReadFigures(const Json& j, PlayFigures& out, std::string& why) {
  if (!j.is_object()) {
    why = "not an object";
    return false;
  }
  // Read into a fresh f, so a missing figure counts as 0 and out is written only after the
  // agreement check.
  PlayFigures f;
  const std::pair<const char*, std::int64_t*> counts[] = {{"gamesPlayed", &f.gamesPlayed},
                                                          {"scoreSum", &f.scoreSum},
                                                          {"bestScore", &f.bestScore},
                                                          {"highestBrick", &f.highestBrick},
                                                          {"longestCascade", &f.longestCascade},
                                                          {"merges", &f.merges},
                                                          {"coins", &f.coins}};
  for (const auto& [key, field] : counts) {
    if (!ReadCount(j, key, *field)) {
      why = std::string("\"") + key + "\" is not a whole number from 0 up";
      return false;
    }
  }
  if (const auto it = j.find("lastScores"); it != j.end()) {
    if (!it->is_array() || it->size() > PlayFigures::kScoresKept) {
      why = "\"lastScores\" is not a list of at most 50 scores";
      return false;
    }
    for (const Json& v : *it) {
      std::int64_t score = 0;
      if (!AsCount(v, score)) {
        why = "\"lastScores\" holds something other than a score";
        return false;
      }
      f.lastScores.push_back(score);
    }
  }
  // Every listed score was counted as a game and added to the sum, and one landing's merges are
  // part of all merges. Three scores with gamesPlayed 2, or a longest cascade of 5 with 4 merges,
  // therefore refuse the whole entry.
  const auto listed = static_cast<std::int64_t>(f.lastScores.size());
  const bool agree = listed <= f.gamesPlayed &&
                     std::all_of(f.lastScores.begin(), f.lastScores.end(),
                                 [&f](std::int64_t s) { return s <= f.bestScore && s <= f.scoreSum; }) &&
                     f.longestCascade <= f.merges && (f.highestBrick == 0 || IsPowerOfTwo(f.highestBrick));
  if (!agree) {
    why = "its figures contradict each other";
    return false;
  }
  out = std::move(f);
  return true;
}

}  // namespace

std::int64_t PlayFigures::AverageScore() const { return gamesPlayed > 0 ? scoreSum / gamesPlayed : 0; }

Statistics& Statistics::Current() {
  auto& slot = Slot();
  if (!slot) {
    auto made = std::make_unique<Statistics>();
    if (PlayerPrefs::HasKey(kStatisticsKey)) {
      const std::string text = PlayerPrefs::GetString(kStatisticsKey);
      std::string error;
      // A false result does not mean an empty record: FromJson keeps what it could take, and
      // whether figures_ is empty picks the wording of the warning.
      if (!made->FromJson(text, error)) {
        (void)KeepDamagedText(kStatisticsKey, text, error,
                              made->figures_.empty() ? "starting the statistics afresh"
                                                     : "keeping the figures that read whole");
      }
    }
    slot = std::move(made);
  }
  return *slot;
}

void Statistics::ResetCurrent() { Slot().reset(); }

PlayFigures Statistics::Of(const std::string& gameId, LevelType level) const {
  // Looks up with find and returns a copy, so asking for a game without figures adds no empty
  // entry that ToJson would then write.
  const auto it = figures_.find({gameId, level});
  return it != figures_.end() ? it->second : PlayFigures{};
}

// The level matters only when the game is opened here; a game already running keeps its own level,
// so its figures stay together if the current level type changes.
Statistics::RunningGame& Statistics::Running(const std::string& gameId, LevelType level) {
  auto it = running_.find(gameId);
  if (it == running_.end()) {
    it = running_.emplace(gameId, RunningGame{level}).first;
  }
  return it->second;
}

void Statistics::TakeScore(const std::string& gameId, RunningGame& game, std::int64_t score,
                           std::int64_t highestBrick) {
  score = std::max<std::int64_t>(score, 0);
  PlayFigures& f = FiguresOf(gameId, game.level);
  // The game is in the sum already, so only the difference is added: counted with 300 and now at
  // 450, a sum of 1000 becomes 1150. This needs the old game.score, which is why it is replaced
  // afterwards.
  if (game.counted) {
    // A revived game: its entry is the latest one of its level.
    f.scoreSum = std::max<std::int64_t>(Mathf::SaturatingAdd(f.scoreSum, score - game.score), 0);
    if (!f.lastScores.empty()) {
      f.lastScores.back() = score;
    }
  }
  game.score = score;
  // Only a rise is taken: an undo from 80 to 60 lowers game.score but leaves bestScore at 80, and
  // a highestBrick of 0 changes nothing.
  f.bestScore = std::max(f.bestScore, score);
  f.highestBrick = std::max(f.highestBrick, highestBrick);
}

void Statistics::Fold(const std::string& gameId, RunningGame& game, bool afterLanding) {
  const auto it = pending_.find(gameId);
  const Pending p = it != pending_.end() ? it->second : Pending{};
  // Taken out of pending_ as it is added, so a second Fold without new merges or coins adds
  // nothing.
  if (it != pending_.end()) {
    pending_.erase(it);
  }
  PlayFigures& f = FiguresOf(gameId, game.level);
  f.merges = Mathf::SaturatingAdd(f.merges, p.merges);
  f.coins = Mathf::SaturatingAdd(f.coins, p.coins);
  if (afterLanding) {
    // The merges total has just grown by p.merges, which keeps longestCascade no larger than
    // merges, as ReadFigures demands.
    f.longestCascade = std::max(f.longestCascade, p.merges);
    game.landed = true;
  }
}

void Statistics::CountPlayed(const std::string& gameId, RunningGame& game) {
  PlayFigures& f = FiguresOf(gameId, game.level);
  f.gamesPlayed = Mathf::SaturatingAdd<std::int64_t>(f.gamesPlayed, 1);
  f.scoreSum = Mathf::SaturatingAdd(f.scoreSum, game.score);
  f.lastScores.push_back(game.score);
  if (f.lastScores.size() > PlayFigures::kScoresKept) {
    f.lastScores.erase(f.lastScores.begin());
  }
  game.counted = true;
}

void Statistics::BeginGame(const std::string& gameId, LevelType level, std::int64_t replacedScore) {
  if (const auto it = running_.find(gameId); it != running_.end()) {
    RunningGame& replaced = it->second;
    TakeScore(gameId, replaced, replacedScore, 0);
    // A score above 0 counts too, for a game that ResumeGame opened without a stored running
    // entry: its landed flag is still false but it has, say, 120 points.
    if (!replaced.counted && (replaced.landed || replaced.score > 0)) {
      CountPlayed(gameId, replaced);
    }
  }
  running_[gameId] = RunningGame{level};
  pending_.erase(gameId);
  Store();
}

void Statistics::ResumeGame(const std::string& gameId, LevelType level, std::int64_t score, std::int64_t highestBrick) {
  pending_.erase(gameId);
  TakeScore(gameId, Running(gameId, level), score, highestBrick);
  Store();
}

void Statistics::CountMerge(const std::string& gameId) {
  std::int64_t& merges = pending_[gameId].merges;
  merges = Mathf::SaturatingAdd<std::int64_t>(merges, 1);
}

void Statistics::CountCoins(const std::string& gameId, std::int32_t n) {
  std::int64_t& coins = pending_[gameId].coins;
  coins = Mathf::SaturatingAdd<std::int64_t>(coins, std::max(n, 0));
}

void Statistics::EndCascade(const std::string& gameId, std::int64_t score, std::int64_t highestBrick,
                            bool afterLanding) {
  RunningGame& game = Running(gameId, DifficultyManager::CurrentLevelType());
  Fold(gameId, game, afterLanding);
  TakeScore(gameId, game, score, highestBrick);
  Store();
}

void Statistics::EndGame(const std::string& gameId, std::int64_t score, std::int64_t highestBrick) {
  RunningGame& game = Running(gameId, DifficultyManager::CurrentLevelType());
  Fold(gameId, game, true);
  TakeScore(gameId, game, score, highestBrick);
  // A revived game that ends again is not counted twice: over at 300 and later at 450, it adds 1
  // to gamesPlayed in all, and TakeScore has turned its 300 into 450.
  if (!game.counted) {
    CountPlayed(gameId, game);
  }
  Store();
}

void Statistics::Store() const { (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kStatisticsKey, ToJson())); }

std::string Statistics::ToJson() const {
  Json games = Json::object();
  for (const auto& [key, f] : figures_) {
    Json entry = Json::object();
    entry["gamesPlayed"] = f.gamesPlayed;
    entry["scoreSum"] = f.scoreSum;
    entry["bestScore"] = f.bestScore;
    entry["highestBrick"] = f.highestBrick;
    entry["longestCascade"] = f.longestCascade;
    entry["merges"] = f.merges;
    entry["coins"] = f.coins;
    entry["lastScores"] = f.lastScores;
    games[key.first][LevelKey(key.second)] = std::move(entry);
  }
  // The counted flag is stored too, so a game revived in a later run still corrects its old entry
  // instead of adding one. What pending_ holds is not written, since its cascade has not ended.
  Json running = Json::object();
  for (const auto& [id, g] : running_) {
    running[id] = {{"level", LevelKey(g.level)}, {"score", g.score}, {"landed", g.landed}, {"counted", g.counted}};
  }
  return ToCompactText(Json{{"games", std::move(games)}, {"running", std::move(running)}});
}

bool Statistics::FromJson(const std::string& text, std::string& error) {
  figures_.clear();
  running_.clear();
  pending_.clear();
  std::string parseError;
  const std::optional<Json> root = ParseRecordText(text, parseError);
  if (!root) {
    error = parseError;
    return false;
  }
  // The return value is error.empty(), so text left in error by the caller would look like a
  // problem.
  error.clear();
  if (const auto games = root->find("games"); games != root->end()) {
    if (!games->is_object()) {
      AddProblem(error, "\"games\" is not an object");
    } else {
      for (const auto& [id, levels] : games->items()) {
        if (!GameIds::IsKnown(id) || !levels.is_object()) {
          AddProblem(error, "\"games\" holds an entry that is no game of this build");
          continue;
        }
        for (const auto& [levelKey, entry] : levels.items()) {
          const std::optional<LevelType> level = LevelFromKey(levelKey);
          std::string why = "no level type";
          PlayFigures f;
          if (!level || !ReadFigures(entry, f, why)) {
            AddProblem(error, "the figures of \"" + id + "\" in \"" + levelKey + "\" are left out: " + why);
            continue;
          }
          figures_[{id, *level}] = std::move(f);
        }
        // Two level types per id give 2 * 64 = 128 entries at most; beyond that all figures are
        // dropped, and with them the running games marked as counted.
        if (figures_.size() > 2 * kMaxGames) {
          AddProblem(error, "more games than any build has");
          figures_.clear();
          break;
        }
      }
    }
  }
  if (const auto running = root->find("running"); running != root->end()) {
    if (!running->is_object()) {
      AddProblem(error, "\"running\" is not an object");
    } else {
      for (const auto& [id, entry] : running->items()) {
        RunningGame g;
        std::string readError;
        std::string levelWord;
        if (entry.is_object()) {
          ReadField(entry, "level", levelWord, readError);
          ReadField(entry, "landed", g.landed, readError);
          ReadField(entry, "counted", g.counted, readError);
        }
        const std::optional<LevelType> level = LevelFromKey(levelWord);
        const bool score = entry.is_object() && ReadCount(entry, "score", g.score);
        // A game counted as played needs the figures it was counted in.
        const auto counted = level ? figures_.find({id, *level}) : figures_.end();
        // Without those figures TakeScore would correct a sum that never held the game: 300
        // revived to 450 would add 150 with gamesPlayed at 0. This is why the games are read
        // before the running ones.
        const bool sound = GameIds::IsKnown(id) && entry.is_object() && readError.empty() && level && score &&
                           (!g.counted || (counted != figures_.end() && counted->second.gamesPlayed > 0)) &&
                           running_.size() < kMaxGames;
        if (!sound) {
          AddProblem(error, "the running game of \"" + id + "\" is left out");
          continue;
        }
        g.level = *level;
        running_[id] = g;
      }
    }
  }
  return error.empty();
}

}  // namespace quarrow
