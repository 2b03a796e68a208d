// A long session: a simple bot plays the real game scene in this process for 1,000
// landings, starting a new game whenever one ends, with every tenth frame drawn offscreen.
// Under the sanitizer build LeakSanitizer checks at exit that nothing it made was leaked;
// here the test checks that the bot really played: landings, merges and finished games.
#include <iostream>
#include <random>

#include "QaSupport.h"
#include "boosters/GameOverAds.h"
#include "platform/UI.h"
#include "platform/paint/Offscreen.h"

namespace quarrow::qa {
namespace {

constexpr int kLandings = 1000;
constexpr int kRenderEvery = 10;
// Longer than any fall and cascade on a 5 × 8 board takes.
constexpr int kFramesPerLandingLimit = 60 * 30;
constexpr int kLeaveSpawnFrames = 10;

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<InProcessGame>(dir_.path(), 11);
    ASSERT_TRUE(game_->Started()) << game_->StartError();
    std::string error;
    offscreen_ = Offscreen::Create(540, 960, QUARROW_SOURCE_ASSETS_DIR, error);
    ASSERT_NE(offscreen_, nullptr) << error;
  }
  void TearDown() override {
    offscreen_.reset();
    game_.reset();
  }

  void Frame() {
    game_->Frame();
    if (++frames_ % kRenderEvery == 0) {
      game_->world().Render(offscreen_->backend());
    }
  }
  // True once the next brick waits at the spawn cell with nothing moving.
  static bool Ready() {
    GameController_Quarrow* board = InProcessGame::Board();
    GameStateQuarrow* record = InProcessGame::Record();
    return board != nullptr && record != nullptr && !board->IsAnimating() && !record->IsGameOver() &&
           record->CurrentBrickCoords() == kSpawnCell;
  }
  static bool GameOver() {
    GameStateQuarrow* record = InProcessGame::Record();
    return record != nullptr && record->IsGameOver();
  }
  void Press(KeyCode key) {
    game_->world().PostKey(key, true);
    Frame();
    game_->world().PostKey(key, false);
    Frame();
  }

  TempDir dir_;
  std::unique_ptr<InProcessGame> game_;
  std::unique_ptr<Offscreen> offscreen_;
  long frames_ = 0;
};

TEST_F(SoakTest, ABotPlaysAThousandLandingsThroughNewGames) {
  std::mt19937 pick(5);
  int landings = 0;
  int gamesFinished = 0;
  std::int64_t highestEver = 0;
  while (landings < kLandings) {
    int waited = 0;
    while (!Ready() && !GameOver() && waited < kFramesPerLandingLimit) {
      Frame();
      ++waited;
    }
    ASSERT_LT(waited, kFramesPerLandingLimit) << "the board never came to rest after landing " << landings;
    if (GameOver()) {
      ++gamesFinished;
      // The revive offer is declined: Play again shows once the offer is over.
      if (auto* dialog = FindObjectOfType<GameOverAds>()) {
        dialog->Skip();
      }
      GameObject* again = GameObject::Find("RestartButton");
      ASSERT_NE(again, nullptr) << "a finished game offers no new one";
      ASSERT_NE(again->GetComponent<Button>(), nullptr);
      again->GetComponent<Button>()->Press();
      Frame();
      continue;
    }
    // Steer to a column picked at random, then drop.
    const int column = std::uniform_int_distribution<int>(0, 4)(pick);
    const KeyCode side = column < kSpawnCell.x ? KeyCode::LeftArrow : KeyCode::RightArrow;
    for (int i = 0; i < std::abs(column - kSpawnCell.x); ++i) {
      Press(side);
    }
    Press(KeyCode::DownArrow);
    ++landings;
    // The dropped brick leaves the spawn cell (or the game ends) before the next one waits.
    for (int i = 0; i < kLeaveSpawnFrames && Ready() && !GameOver(); ++i) {
      Frame();
    }

    GameStateQuarrow* record = InProcessGame::Record();
    ASSERT_NE(record, nullptr);
    highestEver = std::max(highestEver, record->HighestBrick());
  }
  std::cout << "landings " << landings << ", games finished " << gamesFinished << ", frames " << frames_
            << ", highest brick " << highestEver << "\n";
  // A bot that never merged or never filled the board did not exercise the game.
  EXPECT_GE(gamesFinished, 3);
  EXPECT_GE(highestEver, 64);
}

}  // namespace
}  // namespace quarrow::qa
