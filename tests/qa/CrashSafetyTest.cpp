// A headless scripted session of the real quarrow binary is killed over and over on the
// same data directory (and now and then on a fresh one, to hit the creation of its first
// records). After every kill the store must open, every record in it must read with the
// game's own parsers, and the game started again must stand exactly on the last step that
// was stored: the record it saves from its live board equals the stored one (less the undo
// snapshots, which a start drops). A kill during a landing leaves the landed brick in its
// cell with the cascade to come; the restarted game finishes it, and ends on the same board
// and score as the same landing played without the kill.
//
// The kills do not depend on the machine's speed: each one is a frame of the script drawn
// at random, where the session's script is cut and ends with `crash` (SIGKILL from inside,
// with nothing flushed or closed). Headless frames are fixed steps, so a seed gives the same
// kills, and so the same coverage, on any machine. The script restarts through the menu now
// and then, so that most kills find a game in play. The tallies are printed.
//
// QUARROW_KILL_SEED=N replays one sequence of kill frames.
#include <algorithm>
#include <iostream>
#include <random>
#include <string_view>

#include "QaSupport.h"
#include "app/Script.h"
#include "platform/Resources.h"
#include "progress/GameState.h"
#include "progress/UserProgress.h"

namespace quarrow::qa {
namespace {

constexpr int kColumns = 5;
constexpr int kRows = 8;

// Rounds of play, each ended by a restart through the menu: bricks steered to every
// column, dropped, and given more or less time to land, so that kills fall on waits, fall
// steps, landings, cascades and (in the longest rounds) game overs alike.
std::string KillScript(int rounds) {
  const char* moves[] = {"key left\nkey left\n",   "key left\n",  "",          "key right\n",
                         "key right\nkey right\n", "key right\n", "key left\n"};
  const int waits[] = {1, 4, 9, 16, 30, 45, 60};
  const int drops[] = {60, 150, 30};
  std::string script = "frames 10\n";
  int i = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int d = 0; d < drops[round % 3]; ++d, ++i) {
      script += moves[(i * 3) % 7];
      script += "key down\nframes " + std::to_string(waits[(i * 5) % 7]) + "\n";
    }
    // A game in progress asks before it restarts; a finished one does not.
    script +=
        "click MenuToggle\nframes 2\nclick RestartButton\nframes 2\nclick-if-shown ConfirmRestartButton\nframes 3\n";
  }
  return script;
}

// The script's lines up to the given frame (0: before the first step), then `crash`. A
// multi-frame step reaching past it is cut there; a key, tap or click ends whole.
std::string CrashScript(const std::string& script, long frame) {
  ScriptError error;
  const std::optional<std::vector<ScriptStep>> steps = ParseScript(script, error);
  EXPECT_TRUE(steps.has_value()) << error.reason;
  std::string cut;
  long at = 0;
  std::string_view rest = script;
  for (const ScriptStep& step : steps ? *steps : std::vector<ScriptStep>{}) {
    if (at >= frame) {
      break;
    }
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (step.op == ScriptOp::Frames && at + step.count > frame) {
      cut += "frames " + std::to_string(frame - at) + "\n";
      at = frame;
      break;
    }
    cut += line;
    cut += '\n';
    at += FramesOf(step);
  }
  return cut + "crash\n";
}

// Frames the whole script runs.
long ScriptFrames(const std::string& script) {
  ScriptError error;
  long frames = 0;
  for (const ScriptStep& step : ParseScript(script, error).value_or(std::vector<ScriptStep>{})) {
    frames += FramesOf(step);
  }
  return frames;
}

struct Tally {
  int runs = 0;
  int killedMidSession = 0;  // the session ended at its crash, not before
  int noStore = 0;           // killed before the store existed
  int noRecord = 0;          // killed before the first game record was stored
  int resumed = 0;           // a game in progress stood exactly where it was stored
  int resumedLanding = 0;    // a landing in progress was finished as without the kill
  int newAfterGameOver = 0;  // a finished game gave way to a new one, top scores kept
  int progressed = 0;        // the killed session had stored steps beyond where it began
  int cloudSaves = 0;        // saved games found in the cloud folders after the kills
};

// The stored game-state text of a data directory, empty when there is none.
std::string StoredGameText(const fs::path& dataDir) {
  if (!fs::exists(StorePath(dataDir))) {
    return "";
  }
  std::string error;
  auto store = KeyValueStore::Open(StorePath(dataDir), error);
  return store ? store->GetString(kGameId) : "";
}

std::unique_ptr<GameStateQuarrow> ParseGameState(const std::string& text, std::string& error) {
  auto record = std::make_unique<GameStateQuarrow>();
  if (!record->FromJson(text, error)) {
    return nullptr;
  }
  return record;
}

int ClearedCells(const GameStateQuarrow& record) {
  const std::vector<std::int64_t> field = record.GetField();
  return static_cast<int>(std::count(field.begin(), field.end(), 0));
}

std::size_t CellIndex(Vector2Int c) { return static_cast<std::size_t>(c.x * kRows + c.y); }

// A record of a game in play whose current brick sits in its own cell: the landing has
// begun and its cascade is still to run.
bool IsLanding(const GameStateQuarrow& record) {
  const Vector2Int c = record.CurrentBrickCoords();
  const std::vector<std::int64_t> field = record.GetField();
  return !record.IsGameOver() && field.size() == static_cast<std::size_t>(kColumns * kRows) && c.x >= 0 &&
         c.x < kColumns && c.y >= 0 && c.y < kRows && field[CellIndex(c)] != 0;
}

// A record stored between two steps of play: the board has settled (no brick above an
// empty cell), every number is a power of two, and the waiting or falling brick is on an
// empty cell inside the board, or (at a landing) in its cell holding its own number. A
// save torn in two would break one of these.
void ExpectSettledBoard(const GameStateQuarrow& record) {
  const std::vector<std::int64_t> field = record.GetField();
  ASSERT_EQ(field.size(), static_cast<std::size_t>(kColumns * kRows));
  auto cell = [&](int x, int y) { return field[CellIndex({x, y})]; };
  auto powerOfTwo = [](std::int64_t v) { return v >= 2 && (v & (v - 1)) == 0; };
  for (int x = 0; x < kColumns; ++x) {
    for (int y = 0; y < kRows; ++y) {
      const std::int64_t v = cell(x, y);
      EXPECT_TRUE(v == 0 || powerOfTwo(v)) << "cell " << x << "," << y << " holds " << v;
      if (y > 0 && v != 0) {
        EXPECT_NE(cell(x, y - 1), 0) << "a brick floats at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(powerOfTwo(record.CurrentBrick())) << record.CurrentBrick();
  EXPECT_TRUE(powerOfTwo(record.NextBrick())) << record.NextBrick();
  if (record.IsGameOver()) {
    return;
  }
  const Vector2Int c = record.CurrentBrickCoords();
  ASSERT_TRUE(c.x >= 0 && c.x < kColumns && c.y >= 0 && c.y < kRows) << c.x << "," << c.y;
  if (IsLanding(record)) {
    EXPECT_EQ(cell(c.x, c.y), record.CurrentBrick()) << "a landed brick that is not the current one";
  }
}

// Every entry of the store reads as the game reads it; returns the game-state text, if any.
std::optional<std::string> CheckStoreAfterKill(const fs::path& dataDir, Tally& tally) {
  if (!fs::exists(StorePath(dataDir))) {
    ++tally.noStore;
    ++tally.noRecord;
    return std::nullopt;
  }
  std::string error;
  auto store = KeyValueStore::Open(StorePath(dataDir), error);
  EXPECT_NE(store, nullptr) << "the store does not open after a kill: " << error;
  if (!store) {
    return std::nullopt;
  }
  std::optional<std::string> gameText;
  for (const StoreEntry& entry : store->All()) {
    SCOPED_TRACE(entry.key);
    const auto* text = std::get_if<std::string>(&entry.value);
    EXPECT_EQ(entry.key.find(".damaged"), std::string::npos) << "the game found one of its own texts damaged";
    const bool known = entry.key == kUserProgressKey || entry.key == kGameId || entry.key == "LEVEL_TYPE_SAVE_KEY" ||
                       entry.key == "PPK_SFX_SAVE_KEY";
    if (known && text == nullptr) {
      ADD_FAILURE() << "an integer entry where the game stores a text";
      continue;
    }
    if (entry.key == kUserProgressKey) {
      UserProgress progress;
      EXPECT_TRUE(progress.FromJson(*text, error)) << error << "\n" << *text;
    } else if (entry.key == kGameId) {
      const auto record = ParseGameState(*text, error);
      EXPECT_NE(record, nullptr) << error << "\n" << *text;
      if (record) {
        ExpectSettledBoard(*record);
      }
      gameText = *text;
    } else if (entry.key == "LEVEL_TYPE_SAVE_KEY") {
      EXPECT_TRUE(*text == "SIMPLE" || *text == "INFINITE") << *text;
    } else if (entry.key == "PPK_SFX_SAVE_KEY") {
      EXPECT_TRUE(*text == "0" || *text == "1") << *text;
    }
  }
  if (!gameText) {
    ++tally.noRecord;
  }
  return gameText;
}

// Every saved game in the data directory's cloud folder reads whole, as the game reads it;
// a killed write may leave only its hidden temporary file behind.
void CheckCloudAfterKill(const fs::path& dataDir, Tally& tally) {
  const fs::path saves = dataDir / "cloud" / "saves";
  std::error_code ec;
  if (!fs::is_directory(saves, ec)) {
    return;
  }
  for (const auto& entry : fs::directory_iterator(saves, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      continue;
    }
    SCOPED_TRACE("cloud " + name);
    ++tally.cloudSaves;
    const std::string text = ReadFile(entry.path());
    std::string error;
    if (name == kUserProgressKey) {
      UserProgress progress;
      EXPECT_TRUE(progress.FromJson(text, error)) << error << "\n" << text;
    } else if (name == kGameId) {
      EXPECT_NE(ParseGameState(text, error), nullptr) << error << "\n" << text;
    } else if (name == "LEVEL_TYPE_SAVE_KEY") {
      EXPECT_TRUE(text == "SIMPLE" || text == "INFINITE") << text;
    } else if (name == "PPK_SFX_SAVE_KEY") {
      EXPECT_TRUE(text == "0" || text == "1") << text;
    } else {
      ADD_FAILURE() << "a saved game the game does not write";
    }
  }
}

// The board, score and top scores a game settles on, and the coins, from a data directory
// started in this process; with drop, the waiting brick is dropped first.
struct Settled {
  std::vector<std::int64_t> field;
  std::int64_t score = 0;
  std::int64_t topScoreSimple = 0;
  std::int64_t topScoreInfinite = 0;
  std::int32_t coins = 0;
};

Settled PlayOut(const fs::path& dataDir, std::uint64_t seed, bool drop) {
  Settled outcome;
  InProcessGame game(dataDir, seed);
  EXPECT_TRUE(game.Started()) << game.StartError();
  if (!game.Started()) {
    return outcome;
  }
  // The coin effect takes its particles from the game's random numbers, and a finished
  // landing pays no coin and shows none: without particles, both runs take the same draws
  // (the window of the falling numbers among them).
  Resources::RegisterTemplate("CoinVFX", [](GameObject* parent) { return GameObject::Create("CoinVFX", parent); });
  GameController_Quarrow* board = InProcessGame::Board();
  if (drop) {
    game.Key(KeyCode::DownArrow);
  }
  for (int frame = 0; frame < 3600 && board->IsAnimating() && !InProcessGame::Record()->IsGameOver(); ++frame) {
    game.Frame();
  }
  EXPECT_TRUE(!board->IsAnimating() || InProcessGame::Record()->IsGameOver()) << "the landing never ended";
  const GameStateQuarrow& record = *InProcessGame::Record();
  outcome.field = record.GetField();
  outcome.score = record.Score();
  outcome.topScoreSimple = record.TopScoreSimple();
  outcome.topScoreInfinite = record.TopScoreInfinite();
  outcome.coins = UserProgress::Current().Coins();
  return outcome;
}

// A landing stored by a killed session, finished in this process, against the same landing
// played without a kill: the stored record with the landed brick still waiting in its cell,
// dropped. Both run with one seed, so that they draw the same numbers.
void CheckResumedLanding(const fs::path& dataDir, const fs::path& scratch, std::uint64_t seed) {
  const fs::path beforeLanding = scratch / "before-landing";
  std::error_code ec;
  fs::remove_all(beforeLanding, ec);
  fs::create_directories(beforeLanding);
  fs::copy_file(StorePath(dataDir), StorePath(beforeLanding));
  {
    std::string error;
    auto store = KeyValueStore::Open(StorePath(beforeLanding), error);
    ASSERT_NE(store, nullptr) << error;
    auto record = ParseGameState(store->GetString(kGameId), error);
    ASSERT_NE(record, nullptr) << error;
    std::vector<std::int64_t> field = record->GetField();
    field[CellIndex(record->CurrentBrickCoords())] = 0;
    record->SetField(field);
    ASSERT_TRUE(store->SetString(kGameId, record->ToJson()));
  }
  const Settled uninterrupted = PlayOut(beforeLanding, seed, true);
  const Settled resumed = PlayOut(dataDir, seed, false);
  EXPECT_EQ(resumed.field, uninterrupted.field) << "the resumed landing ends on another board";
  EXPECT_EQ(resumed.score, uninterrupted.score);
  EXPECT_EQ(resumed.topScoreSimple, uninterrupted.topScoreSimple);
  EXPECT_EQ(resumed.topScoreInfinite, uninterrupted.topScoreInfinite);
  // The coins the killed cascade paid are stored; the finished landing pays none again.
  EXPECT_LE(resumed.coins, uninterrupted.coins);
}

// Starts the game in this process on the killed session's data and compares the record its
// live board saves with the stored one.
void CheckRestart(const fs::path& dataDir, const fs::path& scratch, const std::optional<std::string>& stored,
                  std::uint64_t seed, Tally& tally) {
  std::unique_ptr<GameStateQuarrow> before;
  std::string error;
  if (stored) {
    before = ParseGameState(*stored, error);
  }
  if (before && IsLanding(*before)) {
    CheckResumedLanding(dataDir, scratch, seed);
    ++tally.resumedLanding;
    return;
  }

  InProcessGame game(dataDir, seed);
  ASSERT_TRUE(game.Started()) << game.StartError();
  GameController_Quarrow* board = InProcessGame::Board();
  ASSERT_NE(board, nullptr);
  board->SaveGame();
  const std::unique_ptr<GameStateQuarrow> after = ParseGameState(game.store().GetString(kGameId), error);
  ASSERT_NE(after, nullptr) << error;

  if (!before) {
    EXPECT_FALSE(after->IsGameOver());
    EXPECT_EQ(ClearedCells(*after), static_cast<int>(after->GetField().size()));
    return;
  }
  if (before->IsGameOver()) {
    EXPECT_FALSE(after->IsGameOver());
    EXPECT_EQ(after->Score(), 0);
    EXPECT_EQ(ClearedCells(*after), static_cast<int>(after->GetField().size()));
    EXPECT_EQ(after->TopScoreInfinite(), before->TopScoreInfinite());
    EXPECT_EQ(after->TopScoreSimple(), before->TopScoreSimple());
    ++tally.newAfterGameOver;
    return;
  }
  before->ClearSave();
  EXPECT_EQ(after->ToJson(), before->ToJson()) << "the restarted game does not stand on the stored step";
  ++tally.resumed;
}

std::vector<std::string> SessionArgs(const fs::path& dataDir, int seed, const fs::path& script) {
  return {"--data-dir", dataDir.string(), "--seed", std::to_string(seed), "--headless", "--script", script.string()};
}

TEST(CrashSafetyTest, KilledAtRandomFramesTheGameResumesAtTheLastStoredStep) {
  // The sanitizer build is several times slower: fewer kills, enough to find landings.
  const int runs = kSanitized ? 60 : 100;
  std::uint32_t seed = 20261223;
  if (const char* env = std::getenv("QUARROW_KILL_SEED"); env != nullptr && *env != '\0') {
    seed = static_cast<std::uint32_t>(std::stoul(env));
  }
  std::cout << "kill seed " << seed << " (QUARROW_KILL_SEED replays it)\n";
  std::mt19937 rng(seed);

  TempDir dir;
  // Every phase of play: 300 drops over four rounds, two of them long enough to fill the
  // board, each ended by a restart.
  const std::string play = KillScript(4);
  const long playFrames = ScriptFrames(play);
  ASSERT_GT(playFrames, 0);
  const fs::path script = dir.path() / "play.txt";
  std::cout << "the session's script runs " << playFrames << " frames\n";

  fs::path dataDir;
  Tally tally;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " with kill seed " + std::to_string(seed));
    const bool fresh = run % 10 == 0;
    if (fresh) {
      dataDir = dir.path() / ("data" + std::to_string(run));
    }
    // A fresh directory is killed early, when its first records are made.
    const long killFrame = std::uniform_int_distribution<long>(0, fresh ? playFrames / 20 : playFrames - 1)(rng);
    WriteFile(script, CrashScript(play, killFrame));

    const std::string began = StoredGameText(dataDir);
    const Outcome outcome = RunQuarrow(SessionArgs(dataDir, run, script), dir.path());
    EXPECT_EQ(outcome.status, 128 + SIGKILL) << "the session did not end at its crash: " << outcome.err;
    if (outcome.status == 128 + SIGKILL) {
      ++tally.killedMidSession;
    }
    ++tally.runs;

    const std::optional<std::string> stored = CheckStoreAfterKill(dataDir, tally);
    CheckCloudAfterKill(dataDir, tally);
    if (stored && *stored != began) {
      ++tally.progressed;
    }
    CheckRestart(dataDir, dir.path(), stored, static_cast<std::uint64_t>(run) + 1000, tally);
    if (HasFatalFailure()) {
      break;
    }
  }

  std::cout << "runs " << tally.runs << ", killed mid-session " << tally.killedMidSession << ", resumed exactly "
            << tally.resumed << ", landings finished as uninterrupted " << tally.resumedLanding
            << ", new game after a stored game over " << tally.newAfterGameOver << ", killed before the first record "
            << tally.noRecord << " (before the store existed " << tally.noStore << "), sessions whose play was stored "
            << tally.progressed << ", cloud saved games checked " << tally.cloudSaves << "\n";
  RecordProperty("runs", tally.runs);
  RecordProperty("resumed", tally.resumed);
  RecordProperty("resumedLanding", tally.resumedLanding);
  // The kill frames are drawn over the whole session: most find a game in play (the script
  // restarts before long), and some of those a landing under way. A harness that never
  // caught the game at work proves nothing.
  EXPECT_GE(tally.resumed + tally.resumedLanding, tally.runs / 3);
  EXPECT_GE(tally.resumedLanding, 1);
  // Every step is committed as it happens: killed sessions keep what they played.
  EXPECT_GE(tally.progressed, tally.runs / 2);
}

}  // namespace
}  // namespace quarrow::qa
