// Repainting only what changed gives, frame by frame, the picture that drawing the whole
// frame straight into the painter gives: the real game scene through a drag, a drop with a
// long merge cascade and two theme switches.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/GameController_Quarrow.h"
#include "common/WorldFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlOffscreen.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"

namespace quarrow {
namespace {

constexpr int kColumns = 5;
constexpr int kRows = 8;

// A 5 × 8 board where a 2 dropped in the middle column merges with each side in turn, up
// the columns: columns 1 and 3 rise in numbers of opposite exponent parity, columns 0 and 4
// hold numbers far above theirs (2^22 … 2^36 and 2^39 … 2^53, with their series bars) and
// never match a neighbour.
std::string CascadeRecord() {
  std::vector<std::int64_t> field(kColumns * kRows, 0);
  auto cell = [&](int x, int y) -> std::int64_t& { return field[static_cast<std::size_t>(x * kRows + y)]; };
  for (int y = 0; y < kRows; ++y) {
    cell(0, y) = std::int64_t{1} << (2 * y + 22);
    cell(1, y) = std::int64_t{1} << (2 * y + 3);
    cell(3, y) = std::int64_t{1} << (2 * y + 2);
    cell(4, y) = std::int64_t{1} << (2 * y + 39);
  }
  cell(2, 0) = 2;
  std::ostringstream out;
  out << R"({"score":0,"topScoreSimple":0,"topScoreInfinite":0,"field":[)";
  for (std::size_t i = 0; i < field.size(); ++i) {
    out << (i > 0 ? "," : "") << field[i];
  }
  out << R"(],"nextBricks":[],"fieldSaves":[],"isGameOver":false,"themeId":"","saves":[],)"
      << R"("currentBrickCoordsCoords":{"x":2,"y":7},"currentBrick":2,"highestBrick":0,"startIndex":1,)"
      << R"("endIndex":3,"nextBrick":2})";
  return out.str();
}

class PartialRepaintTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    previousRoot_ = Resources::Root();
    Resources::SetRoot(QUARROW_SOURCE_ASSETS_DIR);
    Forget();
    std::string error;
    partial_ = SdlOffscreen::Create(540, 960, QUARROW_SOURCE_ASSETS_DIR, error);
    full_ = SdlOffscreen::Create(540, 960, QUARROW_SOURCE_ASSETS_DIR, error);
    ASSERT_TRUE(partial_ && full_) << error;
  }
  void TearDown() override {
    partial_.reset();
    full_.reset();
    Forget();
    Resources::SetRoot(previousRoot_);
  }
  static void Forget() {
    ThemeController::ResetInstance();
    UserProgress::ResetCurrent();
    StorageKeys::ResetForTests();
  }

  // One frame, drawn both ways and compared pixel by pixel.
  void FrameAndCompare(const std::string& what) {
    Frame();
    partial_->Draw(world);
    world.Render(full_->backend());
    ++frames_;
    SDL_Surface* a = partial_->Pixels();
    SDL_Surface* b = full_->Pixels();
    for (int y = 0; y < a->h; ++y) {
      const auto* rowA =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch);
      const auto* rowB =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch);
      if (std::memcmp(rowA, rowB, static_cast<std::size_t>(a->w) * 4) != 0) {
        int x = 0;
        while ((rowA[x] & 0xFFFFFFU) == (rowB[x] & 0xFFFFFFU) && x + 1 < a->w) {
          ++x;
        }
        ADD_FAILURE() << what << ", frame " << frames_ << ": pixel (" << x << ", " << y << ") is " << std::hex
                      << (rowA[x] & 0xFFFFFFU) << " repainted in part, " << (rowB[x] & 0xFFFFFFU) << " in full";
        return;
      }
    }
    for (const PixelRect& r : partial_->repainter().LastRepainted()) {
      repaintedArea_ += r.Area();
    }
  }

  std::unique_ptr<SdlOffscreen> partial_;
  std::unique_ptr<SdlOffscreen> full_;  // drawn without recording
  int frames_ = 0;
  long long repaintedArea_ = 0;

 private:
  std::string previousRoot_;
};

TEST_F(PartialRepaintTest, EveryFrameMatchesAFullRepaint) {
  ASSERT_EQ(PlayerPrefs::SetString("Corvane", CascadeRecord()), SaveResult::Saved);
  RegisterGameScene();
  SceneManager::LoadScene(kGameSceneName);
  FrameAndCompare("start");
  for (int i = 0; i < 10; ++i) {
    FrameAndCompare("idle");
  }
  // The waiting brick follows a drag one way and the other, then drops by key.
  const Vector2 spawn{270, 700};
  world.PostPointer(PointerAction::Down, spawn);
  FrameAndCompare("press");
  for (int i = 1; i <= 6; ++i) {
    world.PostPointer(PointerAction::Move, spawn + Vector2{-20.0F * static_cast<float>(i), 0});
    FrameAndCompare("drag left");
  }
  for (int i = 1; i <= 6; ++i) {
    world.PostPointer(PointerAction::Move, spawn + Vector2{-120.0F + 20.0F * static_cast<float>(i), 0});
    FrameAndCompare("drag back");
  }
  world.PostPointer(PointerAction::Up, spawn);
  FrameAndCompare("release");
  world.PostKey(KeyCode::DownArrow, true);
  FrameAndCompare("drop");
  world.PostKey(KeyCode::DownArrow, false);
  const std::vector<ThemePtr> themes = ThemeController::Instance().GetThemes();
  ASSERT_GE(themes.size(), 2U);
  auto* board = FindObjectOfType<GameController_Quarrow>();
  ASSERT_NE(board, nullptr);
  for (int i = 0; i < 60 * 30 && !HasFailure(); ++i) {
    if (i == 40) {
      ThemeController::Instance().SetCurrentTheme(themes[1]);
    }
    if (i == 90) {
      ThemeController::Instance().SetCurrentTheme(themes[0]);
    }
    FrameAndCompare(i < 40 ? "cascade" : i < 90 ? "cascade in another theme" : "cascade, theme back");
    if (i > 120 && !board->IsAnimating()) {
      break;
    }
  }
  EXPECT_GT(frames_, 150) << "the cascade ran";
  // Most frames were repainted in part, some not at all: the comparison tested them.
  EXPECT_GT(repaintedArea_, 0);
  EXPECT_LT(repaintedArea_, static_cast<long long>(frames_) * 540 * 960 / 4);
}

}  // namespace
}  // namespace quarrow
