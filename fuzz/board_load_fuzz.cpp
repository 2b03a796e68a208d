// Stored game-state texts that the reader accepts, resumed by the live "Corvane" board and
// played on for one drop. An input that is such a text is used as it is; any other input
// is read as the values of a record (cells, brick cell, numbers, score) and written as its
// text, so that most inputs reach the board. Whatever the record: nothing crashes or
// overflows; a game that no play leaves behind is kept under its backup key instead of
// being resumed; and every record the board stores afterwards reads back and is a game
// that play can leave.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "RecordRoundTrip.h"
#include "app/CorvaneBoard.h"
#include "board/GameController_Quarrow.h"
#include "board/InputController.h"
#include "board/StoredGameCheck.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Effect.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace {

using namespace quarrow;
using quarrow::fuzz::Fail;
constexpr const char* kTarget = "board_load_fuzz";
constexpr const char* kGameId = "Corvane";
// Long frames: the drop, its landing and a merge pass take few of them.
constexpr float kFrame = 1.0F / 20;
// A drop from the top row, its landing and a merge pass or two.
constexpr int kFramesAfterTheDrop = 24;

// One World, store and canvas for the whole run; each input gets an emptied store.
struct Game {
  Game() {
    Debug::SetEchoLevel(LogLevel::Error);
    Audio::UseDevice(nullptr);
    Screen::Set(540, 960);
    Screen::SetSafeArea({0, 0, 540, 960});
    std::string error;
    store = KeyValueStore::Open(":memory:", error);
    if (!store) {
      Fail(kTarget, "no in-memory store", error);
    }
    PlayerPrefs::Use(store.get());
    Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
    Effects::Register("DestroyVFX");
    Effects::Register("CoinVFX");
    preset = LoadGamePreset(kGameId);
    world = std::make_unique<World>();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    difficulty = GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
  }

  std::unique_ptr<KeyValueStore> store;
  GamePresetValues preset;
  std::unique_ptr<World> world;
  GameObject* canvas = nullptr;
  DifficultyManager* difficulty = nullptr;
};

Game& TheGame() {
  static Game game;
  return game;
}

// Records played and how many came as texts, printed at exit with QUARROW_FUZZ_STATS set.
struct Tally {
  long inputs = 0;
  long texts = 0;  // inputs that were accepted record texts themselves
  ~Tally() {
    if (std::getenv("QUARROW_FUZZ_STATS") != nullptr) {
      std::fprintf(stderr, "%s: %ld records played on the board, %ld of them input texts\n", kTarget, inputs, texts);
    }
  }
};
Tally tally;

void ForgetEverything(Game& game) {
  ThemeController::ResetInstance();
  UserProgress::ResetCurrent();
  StorageKeys::ResetForTests();
  for (const StoreEntry& e : game.store->All()) {
    (void)PlayerPrefs::Persisted(PlayerPrefs::DeleteKey(e.key));
  }
}

// The record the board stored reads back and holds a game that play can leave.
void CheckStored(const Game& game, const std::string& input, const char* when) {
  if (!PlayerPrefs::HasKey(kGameId)) {
    Fail(kTarget, "the board stored no record", input);
  }
  const std::string text = PlayerPrefs::GetString(kGameId);
  GameStateQuarrow stored;
  std::string error;
  if (!stored.FromJson(text, error)) {
    Fail(kTarget, when, input + "\nstored: " + text + "\n" + error);
  }
  if (!stored.IsGameOver()) {
    const std::string problem = FindImpossibleState(stored, game.preset.bricksCount);
    if (!problem.empty()) {
      Fail(kTarget, when, input + "\nstored: " + text + "\n" + problem);
    }
  }
}

// Reads bytes one at a time; past the end every byte is 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A number for one byte: mostly brick numbers and empty cells, with the values no play makes.
std::int64_t NumberOf(std::uint8_t b) {
  const int k = b % 64;
  if (k == 0 || k > 60) {
    return 0;
  }
  if (k <= 54) {
    return std::int64_t{1} << k;
  }
  constexpr std::int64_t kOdd[] = {3,
                                   -2,
                                   1,
                                   std::int64_t{1} << 62,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
  return kOdd[k - 55];
}

// The text of a record whose values come from the bytes: 40 cells (or one more or less),
// the brick cell, the falling, next and highest numbers, the window, the score.
std::string RecordFromBytes(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::uint8_t shape = in.Next();
  const int cells = 40 + (shape % 16 == 0 ? 1 : 0) - (shape % 16 == 1 ? 1 : 0);
  std::string text = R"({"score":)";
  constexpr std::int64_t kScores[] = {0, 17, std::numeric_limits<std::int64_t>::max() - 3,
                                      std::numeric_limits<std::int64_t>::min()};
  text += std::to_string(kScores[(shape >> 4) % 4]);
  text += R"(,"topScoreSimple":12,"topScoreInfinite":34,"field":[)";
  for (int i = 0; i < cells; ++i) {
    text += (i > 0 ? "," : "") + std::to_string(NumberOf(in.Next()));
  }
  const auto coord = [&in] {
    const std::uint8_t b = in.Next();
    return b < 240 ? b % 10 - 1 : (b % 2 == 0 ? 99 : -5);
  };
  const int x = coord();
  const int y = coord();
  text += R"(],"nextBricks":[],"fieldSaves":[],"isGameOver":)";
  text += (shape >> 6) == 3 ? "true" : "false";
  text += R"(,"themeId":"","saves":[],"currentBrickCoordsCoords":{"x":)" + std::to_string(x) + R"(,"y":)" +
          std::to_string(y) + R"(},"currentBrick":)" + std::to_string(NumberOf(in.Next())) + R"(,"highestBrick":)" +
          std::to_string(NumberOf(in.Next())) + R"(,"startIndex":)" + std::to_string(in.Next() % 64 - 4) +
          R"(,"endIndex":)" + std::to_string(in.Next() % 64 - 4) + R"(,"nextBrick":)" +
          std::to_string(NumberOf(in.Next())) + "}";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ++tally.inputs;
  std::string text(reinterpret_cast<const char*>(data), size);
  GameStateQuarrow parsed;
  std::string error;
  if (!parsed.FromJson(text, error)) {
    text = RecordFromBytes(data, size);
    error.clear();
    if (!parsed.FromJson(text, error)) {
      Fail(kTarget, "a record made from bytes does not read", text + "\n" + error);
    }
  } else {
    ++tally.texts;
  }

  Game& game = TheGame();
  ForgetEverything(game);
  Random::InitState(text.size());
  game.difficulty->currentLevelType = text.size() % 2 == 0 ? LevelType::Infinite : LevelType::Simple;
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kGameId, text));

  GameObject* board = Instantiate(MakeCorvaneBoardTemplate(game.preset), game.canvas);
  board->name = kGameId;
  // One row a frame, the fastest fall: the drop below lands within the frames it is given.
  board->GetComponent<GameController_Quarrow>()->fallSpeed = 60;
  game.world->Tick(kFrame);  // start-up: the board resumes the record or starts afresh

  const std::string impossible = FindImpossibleState(parsed, game.preset.bricksCount);
  if (!parsed.IsGameOver() && !impossible.empty() && !PlayerPrefs::HasKey(std::string(kGameId) + ".damaged")) {
    Fail(kTarget, "an impossible game was not kept aside", text + "\n" + impossible);
  }
  CheckStored(game, text, "the record stored at the start is not a possible game");

  InputController::Down.Invoke();
  for (int i = 0; i < kFramesAfterTheDrop; ++i) {
    game.world->Tick(kFrame);
  }
  CheckStored(game, text, "the record stored after a drop is not a possible game");

  DestroyImmediate(board);
  game.world->Tick(kFrame);
  return 0;
}
