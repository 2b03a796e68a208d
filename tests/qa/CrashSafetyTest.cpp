// A headless scripted session of the real quarrow binary is killed with SIGKILL at random
// instants, over and over on the same data directory (and now and then on a fresh one, to
// hit the creation of the store). After every kill the store must open, every record in it
// must read with the game's own parsers, and the game started again must stand exactly on
// the last step that was stored: the record it saves from its live board on its first
// frame equals the stored one (less the undo snapshots, which a start drops).
//
// QUARROW_KILL_SEED=N replays one sequence of kill instants.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "QaSupport.h"
#include "progress/GameState.h"
#include "progress/UserProgress.h"

namespace quarrow::qa {
namespace {

using Clock = std::chrono::steady_clock;

// A long game: bricks steered to every column, dropped, and given more or less time to
// land, so that kills fall on waits, fall steps, landings, cascades and game overs alike.
std::string KillScript() {
  const char* moves[] = {"key left\nkey left\n",   "key left\n",  "",          "key right\n",
                         "key right\nkey right\n", "key right\n", "key left\n"};
  const int waits[] = {1, 4, 9, 16, 30, 45, 60};
  std::string script = "frames 10\n";
  for (int i = 0; i < 300; ++i) {
    script += moves[(i * 3) % 7];
    script += "key down\nframes " + std::to_string(waits[(i * 5) % 7]) + "\n";
  }
  return script;
}

struct Tally {
  int runs = 0;
  int killedMidSession = 0;  // the process was alive when the signal came
  int noStore = 0;           // killed before the store existed
  int noRecord = 0;          // killed before the first game record was stored
  int resumed = 0;           // a game in progress stood exactly where it was stored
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

// A record stored between two steps of play: the board has settled (no brick above an
// empty cell), every number is a power of two, and the waiting or falling brick is on an
// empty cell inside the board. A save torn in two would break one of these.
void ExpectSettledBoard(const GameStateQuarrow& record) {
  constexpr int kColumns = 5;
  constexpr int kRows = 8;
  const std::vector<std::int64_t> field = record.GetField();
  ASSERT_EQ(field.size(), static_cast<std::size_t>(kColumns * kRows));
  auto cell = [&](int x, int y) { return field[static_cast<std::size_t>(x * kRows + y)]; };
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
  EXPECT_EQ(cell(c.x, c.y), 0) << "the falling brick shares its cell " << c.x << "," << c.y;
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

// Starts the game in this process on the killed session's data and compares the record its
// live board saves with the stored one.
void CheckRestart(const fs::path& dataDir, const std::optional<std::string>& stored, std::uint64_t seed, Tally& tally) {
  std::unique_ptr<GameStateQuarrow> before;
  std::string error;
  if (stored) {
    before = ParseGameState(*stored, error);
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

TEST(CrashSafetyTest, KilledAtRandomInstantsTheGameResumesAtTheLastStoredStep) {
  // The sanitizer build is several times slower: fewer kills.
  const int runs = kSanitized ? 24 : 100;
  const auto budget = std::chrono::seconds(kSanitized ? 90 : 50);
  std::uint32_t seed = 20261223;
  if (const char* env = std::getenv("QUARROW_KILL_SEED"); env != nullptr && *env != '\0') {
    seed = static_cast<std::uint32_t>(std::stoul(env));
  }
  std::cout << "kill seed " << seed << " (QUARROW_KILL_SEED replays it)\n";
  std::mt19937 rng(seed);

  TempDir dir;
  const fs::path script = dir.path() / "play.txt";
  WriteFile(script, KillScript());
  // Kills spread from an eighth to a half of the time one whole session takes on this
  // machine (it has stored steps by then, and the script ends its game about a third of the
  // way in), so that where they land does not depend on the machine's speed.
  int minDelayMs = 0;
  int maxDelayMs = 0;
  {
    const Clock::time_point began = Clock::now();
    QuarrowProcess whole(
        {"--data-dir", (dir.path() / "calibration").string(), "--seed", "0", "--headless", "--script", script.string()},
        dir.path());
    ASSERT_EQ(whole.Wait().status, 0);
    const auto sessionMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count());
    maxDelayMs = std::max(20, sessionMs / 2);
    minDelayMs = sessionMs / 8;
  }
  fs::path dataDir;
  Tally tally;
  const Clock::time_point start = Clock::now();
  for (int run = 0; run < runs && Clock::now() - start < budget; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " with kill seed " + std::to_string(seed));
    const bool fresh = run % 10 == 0;
    if (fresh) {
      dataDir = dir.path() / ("data" + std::to_string(run));
    }
    const int delayMs = fresh ? std::uniform_int_distribution<int>(0, 60)(rng)
                              : std::uniform_int_distribution<int>(minDelayMs, maxDelayMs)(rng);

    const std::string began = StoredGameText(dataDir);
    QuarrowProcess session(
        {"--data-dir", dataDir.string(), "--seed", std::to_string(run), "--headless", "--script", script.string()},
        dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    session.Kill();
    const Outcome outcome = session.Wait();
    // The session may also have finished its script just before the signal.
    if (outcome.status == 128 + SIGKILL) {
      ++tally.killedMidSession;
    } else {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    ++tally.runs;

    const std::optional<std::string> stored = CheckStoreAfterKill(dataDir, tally);
    CheckCloudAfterKill(dataDir, tally);
    if (stored && *stored != began) {
      ++tally.progressed;
    }
    CheckRestart(dataDir, stored, static_cast<std::uint64_t>(run) + 1000, tally);
    if (HasFatalFailure()) {
      break;
    }
  }

  std::cout << "runs " << tally.runs << ", killed mid-session " << tally.killedMidSession << ", resumed exactly "
            << tally.resumed << ", new game after a stored game over " << tally.newAfterGameOver
            << ", killed before the first record " << tally.noRecord << " (before the store existed " << tally.noStore
            << "), sessions whose play was stored " << tally.progressed << ", cloud saved games checked "
            << tally.cloudSaves << "\n";
  RecordProperty("runs", tally.runs);
  RecordProperty("resumed", tally.resumed);
  // A harness that never caught the game at work proves nothing.
  EXPECT_GE(tally.runs, runs / 2);
  EXPECT_GE(tally.killedMidSession, tally.runs / 2);
  // How many kills find a game over instead depends on the machine's speed; a fifth of the
  // runs resuming a game in progress is well clear of that.
  EXPECT_GE(tally.resumed, tally.runs / 5);
  // Every step is committed as it happens: killed sessions keep what they played.
  EXPECT_GE(tally.progressed, tally.runs / 2);
}

}  // namespace
}  // namespace quarrow::qa
