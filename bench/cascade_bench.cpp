// One full landing cascade on a crowded 5 × 8 "Corvane" board, frames stepped headless
// without drawing: a 2 lands on the 2 at the top of a chain 128, 64, … 2, the chain merges
// in seven passes up to 256, and the infinite level type's purge clears the small bricks.
// Reports the mean cost of one cascade and the busiest frame of all runs, in CPU time (the
// thread's own, so that time given to other work on a shared machine does not count).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CorvaneBoard.h"
#include "board/GameController_Quarrow.h"
#include "board/InputController.h"
#include "platform/Application.h"
#include "platform/Effect.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/LevelType.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0F / 60;
constexpr const char* kGameId = "Corvane";

// Rows top first; column 2 holds the chain, the others a checkerboard that never merges,
// with two small bricks on top for the purge.
constexpr const char* kBoard[8] = {"2 . . . 2",
                                   "512 1024 2 1024 512",
                                   "1024 512 4 512 1024",
                                   "512 1024 8 1024 512",
                                   "1024 512 16 512 1024",
                                   "512 1024 32 1024 512",
                                   "1024 512 64 512 1024",
                                   "512 1024 128 1024 512"};

constexpr const char* kTheme =
    R"({"themes":[{"name":"Bench","key":0,"price":{"type":"Coins","value":0},
  "label":{"labelType":"Text"},"labelColors":["#FFFFFF"],"spriteColors":["#3C8DFF","#22B573","#F5A623"],
  "buttonColors":["#FFFFFF"],"emptyColor":"#FFFFFF","fieldColor":"#262B3D","text":"#F2F4FA",
  "backgroundColor":"#1B1E2B"}]})";

// A private assets folder: the authored effects and board values, and a small theme.
class Assets {
 public:
  Assets() {
    std::string pattern = (fs::temp_directory_path() / "quarrow-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    dir_ = pattern;
    fs::copy(fs::path(QUARROW_SOURCE_ASSETS_DIR) / "Effects", dir_ / "Effects", fs::copy_options::recursive);
    fs::copy(fs::path(QUARROW_SOURCE_ASSETS_DIR) / "Games", dir_ / "Games", fs::copy_options::recursive);
    fs::create_directories(dir_ / "Themes");
    std::ofstream(dir_ / "Themes" / "ThemesCollectionCorvane.json") << kTheme;
    Resources::SetRoot(dir_.string());
    Effects::Register("DestroyVFX");
    Effects::Register("CoinVFX");
    preset = LoadGamePreset(kGameId);
  }
  ~Assets() { fs::remove_all(dir_); }
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;
  GamePresetValues preset;

 private:
  fs::path dir_;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<std::int64_t> StoredField() {
  std::vector<std::int64_t> field(40, 0);
  for (int line = 0; line < 8; ++line) {
    std::string row = kBoard[line];
    std::size_t at = 0;
    for (int x = 0; x < 5; ++x) {
      const std::size_t end = row.find(' ', at);
      const std::string word = row.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (word != ".") {
        field[static_cast<std::size_t>(x * 8 + (7 - line))] = std::stoll(word);
      }
      at = end == std::string::npos ? row.size() : end + 1;
    }
  }
  return field;
}

// One run: a fresh world with the stored board, the drop, and frames until the next brick
// waits at the spawn cell.
struct Run {
  explicit Run(const Assets& assets) {
    std::string error;
    store = KeyValueStore::Open(":memory:", error);
    PlayerPrefs::Use(store.get());
    Screen::Set(540, 960);
    Screen::SetSafeArea({0, 0, 540, 960});
    Random::InitState(5);
    world = std::make_unique<World>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>()->currentLevelType = LevelType::Infinite;
    auto record = std::make_unique<GameStateQuarrow>();
    record->SetField(StoredField());
    record->SetCurrentBrickCoords({2, 7});
    record->SetCurrentBrick(2);
    record->SetNextBrick(4);
    record->SetHighestBrick(128);
    record->SetStartIndex(1);
    record->SetEndIndex(5);
    UserProgress::Current().SetGameState(kGameId, std::move(record));
    UserProgress::Current().SetCurrentGameId(kGameId);
    GameObject* boardObject = Instantiate(MakeCorvaneBoardTemplate(assets.preset), canvas);
    boardObject->name = kGameId;
    board = boardObject->GetComponent<GameController_Quarrow>();
    world->Tick(kFrame);
  }
  ~Run() {
    world.reset();
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    PlayerPrefs::Use(nullptr);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Frames of the cascade; returns the busiest one in seconds.
  double Cascade(int& frames) {
    InputController::Down.Invoke();
    double busiest = 0;
    frames = 0;
    while (board->IsAnimating() || frames < 2) {
      const double start = ThreadCpuSeconds();
      world->Tick(kFrame);
      busiest = std::max(busiest, ThreadCpuSeconds() - start);
      if (++frames > 60 * 30) {
        std::abort();  // a cascade that never ends
      }
    }
    return busiest;
  }

  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<World> world;
  GameController_Quarrow* board = nullptr;
};

void BM_LandingCascade(benchmark::State& state) {
  Debug::SetEchoLevel(LogLevel::Error);
  Assets assets;
  double busiest = 0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto run = std::make_unique<Run>(assets);
      state.ResumeTiming();
      busiest = std::max(busiest, run->Cascade(frames));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["busiest_frame_us"] = busiest * 1e6;
}
BENCHMARK(BM_LandingCascade)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace quarrow
