/*
 * Holds the state of a game in memory, converts it to and from JSON, and keeps a short undo
 * history. The base record carries the general part and the derived one adds the falling-brick
 * part, with a second history that runs parallel to the first. Reading goes through GameStateJson:
 * Take copies the record, Read lays the JSON over the copy and collects faults, and Commit moves
 * the copy back when there were none. A cloud text is first read into a separate record and then
 * applied field by field, with its score going through SetScore.
 */
#include "progress/GameState.h"

#include <limits>

#include "platform/JsonRecord.h"
#include "platform/KeyValueStore.h"
#include "progress/DamagedText.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"

namespace quarrow {

namespace {

// Faults are joined with "; ", so one message can name several damaged fields: "a" followed by "b"
// reads "a; b".
void AddError(std::string& error, const std::string& what) {
  if (!error.empty()) {
    error += "; ";
  }
  error += what;
}

// Starting from Json::array() makes an empty vector come out as [], which ReadInt64Array accepts
// as an array.
Json Int64Array(const std::vector<std::int64_t>& values) {
  Json a = Json::array();
  for (const std::int64_t v : values) {
    a.push_back(v);
  }
  return a;
}

// Reads an array of integers from an already found value; path names it in the error.
void ReadInt64Array(const Json& v, const std::string& path, std::vector<std::int64_t>& out, std::string& error) {
  if (!v.is_array()) {
    AddError(error, "field \"" + path + "\" is not an array");
    return;
  }
  // Filled aside and moved to out after the last element, so a bad element leaves out untouched.
  // The first bad element ends this array, while the caller goes on to its other fields.
  std::vector<std::int64_t> values;
  values.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::int64_t n = 0;
    if (!AsInt64(v[i], n)) {
      AddError(error, "field \"" + path + "[" + std::to_string(i) + "]\" is not a 64-bit integer");
      return;
    }
    values.push_back(n);
  }
  out = std::move(values);
}

void ReadInt64Array(const Json& j, const char* key, std::vector<std::int64_t>& out, std::string& error) {
  // An absent key is no fault: out keeps what it held.
  if (const auto it = j.find(key); it != j.end()) {
    ReadInt64Array(*it, std::string(key), out, error);
  }
}

// Reads a list of nested records with read(object, record, error) for each entry.
template <class T, class ReadOne>
void ReadList(const Json& j, const char* key, std::vector<T>& out, std::string& error, ReadOne readOne) {
  const auto it = j.find(key);
  if (it == j.end()) {
    return;
  }
  if (!it->is_array()) {
    AddError(error, std::string("field \"") + key + "\" is not an array");
    return;
  }
  std::vector<T> values;
  values.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& entry = (*it)[i];
    const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      AddError(error, "field \"" + path + "\" is not an object");
      return;
    }
    std::string entryError;
    // A fresh record for every entry, so a key missing from one entry gives the default from the
    // struct and not a value from the entry before it.
    T value;
    // The reader gets its own error text, so that a fault in this entry can be told apart from
    // faults already collected in error.
    readOne(entry, path, value, entryError);
    if (!entryError.empty()) {
      // A wrong third number in the first snapshot's board reads: fieldSaves[0]: field
      // "fieldSaves[0].field[2]" is not a 64-bit integer. The whole list is then given up and out
      // keeps its old entries.
      AddError(error, path + ": " + entryError);
      return;
    }
    values.push_back(std::move(value));
  }
  out = std::move(values);
}

// The arrays are looked up here and not through the overload taking a key, because that one would
// name them without the entry they belong to.
void ReadGameSave(const Json& o, const std::string& path, GameSave& s, std::string& error) {
  ReadField(o, "score", s.score, error);
  if (const auto it = o.find("field"); it != o.end()) {
    ReadInt64Array(*it, path + ".field", s.field, error);
  }
  if (const auto it = o.find("nextBricks"); it != o.end()) {
    ReadInt64Array(*it, path + ".nextBricks", s.nextBricks, error);
  }
}

// The unused path is part of the signature because ReadList passes it to whichever reader it is
// given.
void ReadSaveQuarrow(const Json& o, const std::string& /*path*/, SaveQuarrow& s, std::string& error) {
  ReadField(o, "currentBrick", s.currentBrick, error);
  ReadField(o, "highestBrick", s.highestBrick, error);
  ReadField(o, "startIndex", s.startIndex, error);
  ReadField(o, "endIndex", s.endIndex, error);
  ReadField(o, "nextBrick", s.nextBrick, error);
}

}  // namespace

// Reads and writes the stored form. Reading goes into copies that are committed only when
// the whole text was readable, so a damaged text leaves the record as it was.
class GameStateJson {
 public:
  // The members have no initial values, so a General has to come from Take. A new stored field
  // needs a place in this struct and in Take, Commit, Read and Write; left out of Commit, it would
  // be read and then dropped.
  struct General {
    std::int64_t score;
    std::int64_t topScoreSimple;
    std::int64_t topScoreInfinite;
    std::vector<std::int64_t> field;
    std::vector<std::int64_t> nextBricks;
    std::vector<GameSave> fieldSaves;
    bool isGameOver;
    std::string themeId;
  };
  struct Quarrow {
    std::vector<SaveQuarrow> saves;
    Vector2Int currentBrickCoordsCoords;
    std::int64_t currentBrick;
    std::int64_t highestBrick;
    std::int32_t startIndex;
    std::int32_t endIndex;
    std::int64_t nextBrick;
  };

  // Filled by position, so the order must match the members of General. Two neighbours of the same
  // type, such as the two top scores, could be swapped without a compile error.
  static General Take(const GameState& s) {
    return {s.score,      s.topScoreSimple, s.topScoreInfinite, s.field,
            s.nextBricks, s.fieldSaves,     s.isGameOver,       s.themeId};
  }
  // Same rule of position as above: startIndex and endIndex share a type, and only their order
  // tells them apart.
  static Quarrow Take(const GameStateQuarrow& s) {
    return {s.saves, s.currentBrickCoordsCoords, s.currentBrick, s.highestBrick, s.startIndex, s.endIndex, s.nextBrick};
  }
  // Assigns the score directly and not through SetScore, so loading a stored text posts nothing to
  // a leaderboard and does not fire StateUpdate.
  static void Commit(GameState& s, General&& g) {
    s.score = g.score;
    s.topScoreSimple = g.topScoreSimple;
    s.topScoreInfinite = g.topScoreInfinite;
    s.field = std::move(g.field);
    s.nextBricks = std::move(g.nextBricks);
    s.fieldSaves = std::move(g.fieldSaves);
    s.isGameOver = g.isGameOver;
    s.themeId = std::move(g.themeId);
  }
  static void Commit(GameStateQuarrow& s, Quarrow&& q) {
    s.saves = std::move(q.saves);
    s.currentBrickCoordsCoords = q.currentBrickCoordsCoords;
    s.currentBrick = q.currentBrick;
    s.highestBrick = q.highestBrick;
    s.startIndex = q.startIndex;
    s.endIndex = q.endIndex;
    s.nextBrick = q.nextBrick;
  }

  // Reading does not stop at a fault, so error ends up listing the damaged fields of the whole
  // text. The caller must discard g when error is not empty.
  static void Read(const Json& j, General& g, std::string& error) {
    ReadField(j, "score", g.score, error);
    ReadField(j, "topScoreSimple", g.topScoreSimple, error);
    ReadField(j, "topScoreInfinite", g.topScoreInfinite, error);
    ReadInt64Array(j, "field", g.field, error);
    ReadInt64Array(j, "nextBricks", g.nextBricks, error);
    ReadList(j, "fieldSaves", g.fieldSaves, error, ReadGameSave);
    ReadField(j, "isGameOver", g.isGameOver, error);
    ReadField(j, "themeId", g.themeId, error);
  }
  static void Read(const Json& j, Quarrow& q, std::string& error) {
    ReadList(j, "saves", q.saves, error, ReadSaveQuarrow);
    if (const auto it = j.find("currentBrickCoordsCoords"); it != j.end()) {
      if (it->is_object()) {
        std::string coordError;
        // Works on a copy so that x and y change together: a readable x beside a damaged y changes
        // neither. A coordinate that is absent keeps its current value.
        Vector2Int c = q.currentBrickCoordsCoords;
        ReadField(*it, "x", c.x, coordError);
        ReadField(*it, "y", c.y, coordError);
        if (coordError.empty()) {
          q.currentBrickCoordsCoords = c;
        } else {
          AddError(error, "currentBrickCoordsCoords: " + coordError);
        }
      } else {
        AddError(error, "field \"currentBrickCoordsCoords\" is not an object");
      }
    }
    ReadField(j, "currentBrick", q.currentBrick, error);
    ReadField(j, "highestBrick", q.highestBrick, error);
    ReadField(j, "startIndex", q.startIndex, error);
    ReadField(j, "endIndex", q.endIndex, error);
    ReadField(j, "nextBrick", q.nextBrick, error);
  }

  // The key names must stay the same as in Read and ReadGameSave. A name changed on one side alone
  // would not be reported, since an absent key counts as no fault.
  static void Write(const GameState& s, Json& j) {
    j["score"] = s.score;
    j["topScoreSimple"] = s.topScoreSimple;
    j["topScoreInfinite"] = s.topScoreInfinite;
    j["field"] = Int64Array(s.field);
    j["nextBricks"] = Int64Array(s.nextBricks);
    Json saves = Json::array();
    for (const GameSave& save : s.fieldSaves) {
      Json o = Json::object();
      o["score"] = save.score;
      o["field"] = Int64Array(save.field);
      o["nextBricks"] = Int64Array(save.nextBricks);
      saves.push_back(std::move(o));
    }
    j["fieldSaves"] = std::move(saves);
    j["isGameOver"] = s.isGameOver;
    j["themeId"] = s.themeId;
  }
  static void Write(const GameStateQuarrow& s, Json& j) {
    Json saves = Json::array();
    for (const SaveQuarrow& save : s.saves) {
      Json o = Json::object();
      // These names are the ones ReadSaveQuarrow looks up.
      o["currentBrick"] = save.currentBrick;
      o["highestBrick"] = save.highestBrick;
      o["startIndex"] = save.startIndex;
      o["endIndex"] = save.endIndex;
      o["nextBrick"] = save.nextBrick;
      saves.push_back(std::move(o));
    }
    j["saves"] = std::move(saves);
    Json coords = Json::object();
    coords["x"] = s.currentBrickCoordsCoords.x;
    coords["y"] = s.currentBrickCoordsCoords.y;
    j["currentBrickCoordsCoords"] = std::move(coords);
    j["currentBrick"] = s.currentBrick;
    j["highestBrick"] = s.highestBrick;
    j["startIndex"] = s.startIndex;
    j["endIndex"] = s.endIndex;
    j["nextBrick"] = s.nextBrick;
  }
};

// Only the top score of the current level type can change. With a top of 500 in a Simple game, a
// score of 600 raises it to 600 and posts; 500 again does neither, because the comparison is
// strict. StateUpdate fires in both cases.
void GameState::SetScore(std::int64_t value) {
  score = value;
  UserProgress& progress = UserProgress::Current();
  const GameState* current = progress.GetGameState<GameState>(progress.CurrentGameId());
  // A record scored before its game has a record of its own (no board started yet) posts
  // its own score instead of failing.
  const std::int64_t posted = current != nullptr ? current->score : score;
  switch (DifficultyManager::CurrentLevelType()) {
    case LevelType::Infinite:
      if (score > topScoreInfinite) {
        topScoreInfinite = score;
        UIController::PostToLeaderboard(posted, ServiceIds::LeaderboardTopScoreInfinite);
      }
      break;
    case LevelType::Simple:
      if (score > topScoreSimple) {
        topScoreSimple = score;
        UIController::PostToLeaderboard(posted, ServiceIds::LeaderboardTopScoreSimple);
      }
      break;
  }
  StateUpdate.Invoke();
}

// Copies the score, the board and the next bricks as they are at the call, so it has to run before
// the change that an undo should take back.
void GameState::SaveGameState() {
  GameSave save{score, field, nextBricks};
  // A foreign text may bring a longer history: it is trimmed to the limit, not just by one.
  while (fieldSaves.size() >= kMaxSnapshots) {
    // The oldest snapshot is at the front. With A and B held, saving C drops A and leaves B and C.
    fieldSaves.erase(fieldSaves.begin());
  }
  fieldSaves.push_back(std::move(save));
}

// Takes the newest snapshot off the history, so a second call goes one step further back. With no
// snapshot left it returns false and changes nothing. The top scores are not part of a snapshot
// and keep their values.
bool GameState::UndoGameState() {
  if (fieldSaves.empty()) {
    return false;
  }
  GameSave save = std::move(fieldSaves.back());
  fieldSaves.pop_back();
  score = save.score;
  field = std::move(save.field);
  nextBricks = std::move(save.nextBricks);
  // A snapshot does not record this flag; taking a step back makes an ended game playable again.
  isGameOver = false;
  return true;
}

void GameState::ClearSave() { fieldSaves.clear(); }

void GameState::Reset() {
  isGameOver = true;
  // A virtual call: on a GameStateQuarrow it empties the second history too.
  ClearSave();
}

std::string GameState::ToJson() const {
  Json j = Json::object();
  GameStateJson::Write(*this, j);
  return ToCompactText(j);
}

// The text must first parse as a record and then read field by field. Either failure returns
// before Commit, the one step that changes this object.
bool GameState::FromJson(const std::string& text, std::string& error) {
  const std::optional<Json> j = ParseRecordText(text, error);
  if (!j) {
    return false;
  }
  // Starting from the present values is what lets absent keys keep theirs: the text {"score":5}
  // changes the score and nothing else.
  GameStateJson::General g = GameStateJson::Take(*this);
  // Separate from error, because a message the caller left in there would otherwise look like a
  // fault of this text.
  std::string readError;
  GameStateJson::Read(*j, g, readError);
  if (!readError.empty()) {
    error = readError;
    return false;
  }
  GameStateJson::Commit(*this, std::move(g));
  return true;
}

std::vector<std::string> GameState::SalvageFrom(const std::string& text) {
  std::vector<std::string> taken;
  const std::optional<Json> j = ParseObjectPrefix(text);
  if (!j) {
    return taken;
  }
  // Reads one key into a copy of its target, which is assigned only when the read reported no
  // fault. The contains check keeps absent keys out of the returned list, as reading them reports
  // no fault either. Each key is tried by itself, so a damaged topScoreSimple does not stop
  // themeId from being taken.
  const auto take = [&](const char* key, auto& target) {
    std::string error;
    auto value = target;
    if (j->contains(key)) {
      ReadField(*j, key, value, error);
      if (error.empty()) {
        target = value;
        taken.emplace_back(key);
      }
    }
  };
  take("topScoreSimple", topScoreSimple);
  take("topScoreInfinite", topScoreInfinite);
  take("themeId", themeId);
  return taken;
}

// Pushes one entry to each history. Both are trimmed from the front to the same limit, so their
// last entries belong to the same moment.
void GameStateQuarrow::SaveGameState() {
  GameState::SaveGameState();
  SaveQuarrow save{currentBrick, highestBrick, startIndex, endIndex, nextBrick};
  while (saves.size() >= kMaxSnapshots) {
    saves.erase(saves.begin());
  }
  saves.push_back(save);
}

// The base class decides whether there is anything to undo; when it refuses, the second history
// must not be popped, or the two would lose step.
bool GameStateQuarrow::UndoGameState() {
  if (!GameState::UndoGameState()) {
    return false;
  }
  // A foreign text may hold fewer extras than general snapshots: the general part alone
  // is then restored and the falling-brick fields stay as they are.
  if (saves.empty()) {
    return true;
  }
  // The last extra belongs to the general snapshot just restored. With two general snapshots and
  // one extra, the first undo restores both parts and the second the general part alone.
  const SaveQuarrow save = saves.back();
  saves.pop_back();
  currentBrick = save.currentBrick;
  highestBrick = save.highestBrick;
  startIndex = save.startIndex;
  endIndex = save.endIndex;
  nextBrick = save.nextBrick;
  return true;
}

// Both histories are emptied together; otherwise extras would outlive their general snapshots and
// still be written by ToJson.
void GameStateQuarrow::ClearSave() {
  GameState::ClearSave();
  saves.clear();
}

void GameStateQuarrow::SetGameStateFormCloud(const std::string& text) {
  const std::string& key = StorageKeys::PPK_GAME_STATE();
  // A new record and not a copy of this one, so a key absent from the cloud text yields its
  // default: a text without "field" leaves an empty board. It also means that a refused text has
  // touched nothing here.
  GameStateQuarrow parsed;
  std::string error;
  if (!parsed.FromJson(text, error)) {
    (void)KeepDamagedText(key, text, error, "the cloud game state is not applied");
    return;
  }
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(key, text));
  // Going through SetScore lets the cloud score raise and post the local top score, and tells the
  // StateUpdate listeners. The top scores inside parsed are not copied.
  SetScore(parsed.score);
  field = std::move(parsed.field);
  nextBricks = std::move(parsed.nextBricks);
  fieldSaves = std::move(parsed.fieldSaves);
  isGameOver = parsed.isGameOver;
  themeId = std::move(parsed.themeId);
  saves = std::move(parsed.saves);
  currentBrickCoordsCoords = parsed.currentBrickCoordsCoords;
  currentBrick = parsed.currentBrick;
  highestBrick = parsed.highestBrick;
  nextBrick = parsed.nextBrick;
}

std::string GameStateQuarrow::ToJson() const {
  Json j = Json::object();
  // The cast picks the overload for the general part. Without it both calls would choose the
  // derived overload, and the score and board would be missing from the text.
  GameStateJson::Write(static_cast<const GameState&>(*this), j);
  GameStateJson::Write(*this, j);
  return ToCompactText(j);
}

bool GameStateQuarrow::FromJson(const std::string& text, std::string& error) {
  const std::optional<Json> j = ParseRecordText(text, error);
  if (!j) {
    return false;
  }
  GameStateJson::General g = GameStateJson::Take(static_cast<const GameState&>(*this));
  GameStateJson::Quarrow q = GameStateJson::Take(*this);
  std::string readError;
  // Both parts report into the same readError, so a fault in either one stops both commits and the
  // record never ends up half new.
  GameStateJson::Read(*j, g, readError);
  GameStateJson::Read(*j, q, readError);
  if (!readError.empty()) {
    error = readError;
    return false;
  }
  GameStateJson::Commit(static_cast<GameState&>(*this), std::move(g));
  GameStateJson::Commit(*this, std::move(q));
  return true;
}

}  // namespace quarrow
