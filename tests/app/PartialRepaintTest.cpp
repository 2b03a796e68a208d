// Repainting only what changed gives, frame by frame, the picture that drawing the whole
// frame straight into the painter gives: the real game scene through a drag, a drop with a
// long merge cascade, two theme switches and the menu opened and closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board/GameController_Quarrow.h"
#include "common/GameSceneFixture.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/paint/Offscreen.h"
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

// The screen, in pixels: portrait, and landscape with its own layout.
class PartialRepaintTest : public test::GameSceneFixture, public ::testing::WithParamInterface<Vector2Int> {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    const Vector2Int size = GetParam();
    SetScreenSize(size.x, size.y);
    std::string error;
    partial_ = Offscreen::Create(size.x, size.y, QUARROW_SOURCE_ASSETS_DIR, error);
    full_ = Offscreen::Create(size.x, size.y, QUARROW_SOURCE_ASSETS_DIR, error);
    ASSERT_TRUE(partial_ && full_) << error;
  }
  void TearDown() override {
    partial_.reset();
    full_.reset();
    GameSceneFixture::TearDown();
    SetScreenSize(540, 960);
  }

  // One frame, drawn both ways and compared pixel by pixel.
  void FrameAndCompare(const std::string& what) {
    Frame();
    partial_->Draw(world);
    world.Render(full_->backend());
    ++frames_;
    const Bitmap& a = partial_->Pixels();
    const Bitmap& b = full_->Pixels();
    for (int y = 0; y < a.height(); ++y) {
      const std::uint32_t* rowA = a.Row(y);
      const std::uint32_t* rowB = b.Row(y);
      if (std::memcmp(rowA, rowB, static_cast<std::size_t>(a.width()) * 4) != 0) {
        int x = 0;
        while ((rowA[x] & 0xFFFFFFU) == (rowB[x] & 0xFFFFFFU) && x + 1 < a.width()) {
          ++x;
        }
        ADD_FAILURE() << what << ", frame " << frames_ << ": pixel (" << x << ", " << y << ") is " << std::hex
                      << (rowA[x] & 0xFFFFFFU) << " repainted in part, " << (rowB[x] & 0xFFFFFFU) << " in full";
        return;
      }
    }
    if (const std::size_t layer = partial_->repainter().LayerCommands(); layer > 0) {
      layerSizes_.insert(layer);
    }
    for (const PixelRect& r : partial_->repainter().LastRepainted()) {
      repaintedArea_ += r.Area();
    }
  }

  // The centre of the shown object of that name.
  static Vector2 CentreOf(const std::string& name) {
    GameObject* found = Active(name);
    if (found == nullptr) {
      ADD_FAILURE() << name << " is not shown";
      return {};
    }
    Vector3 c[4];
    found->transform().GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }

  std::unique_ptr<Offscreen> partial_;
  std::unique_ptr<Offscreen> full_;  // drawn without recording
  int frames_ = 0;
  long long repaintedArea_ = 0;
  std::set<std::size_t> layerSizes_;  // of the lower layer, in commands
};

TEST_P(PartialRepaintTest, EveryFrameMatchesAFullRepaint) {
  ASSERT_EQ(PlayerPrefs::SetString("Corvane", CascadeRecord()), SaveResult::Saved);
  LoadGameScene(0);
  FrameAndCompare("start");
  for (int i = 0; i < 10; ++i) {
    FrameAndCompare("idle");
  }
  // The waiting brick follows a drag one way and the other, then drops by key: from the
  // spawn cell, a cell's width at a time.
  auto* board = FindObjectOfType<GameController_Quarrow>();
  ASSERT_NE(board, nullptr);
  Vector3 field[4];
  board->fieldTransform->transform().GetWorldCorners(field);
  const float cell = (field[2].x - field[0].x) / kColumns;
  const Vector2 spawn{(field[0].x + field[2].x) / 2, field[2].y - cell / 2};
  const float step = cell / 4;
  world.PostPointer(PointerAction::Down, spawn);
  FrameAndCompare("press");
  for (int i = 1; i <= 6; ++i) {
    world.PostPointer(PointerAction::Move, spawn + Vector2{-step * static_cast<float>(i), 0});
    FrameAndCompare("drag left");
  }
  for (int i = 1; i <= 6; ++i) {
    world.PostPointer(PointerAction::Move, spawn + Vector2{-6 * step + step * static_cast<float>(i), 0});
    FrameAndCompare("drag back");
  }
  world.PostPointer(PointerAction::Up, spawn);
  FrameAndCompare("release");
  world.PostKey(KeyCode::DownArrow, true);
  FrameAndCompare("drop");
  world.PostKey(KeyCode::DownArrow, false);
  const std::vector<ThemePtr> themes = ThemeController::Instance().GetThemes();
  ASSERT_GE(themes.size(), 2U);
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
  // The menu opens over the board, its level buttons change and it closes again: large
  // commands come and go above the bricks, so the kept lower layer grows over them and
  // shrinks back, while what lies above it changes.
  auto frames = [&](const char* what, int count) {
    for (int i = 0; i < count && !HasFailure(); ++i) {
      FrameAndCompare(what);
    }
  };
  world.PostKey(KeyCode::Escape, true);
  FrameAndCompare("menu opens");
  world.PostKey(KeyCode::Escape, false);
  frames("menu open", 40);
  for (const char* button : {"InfiniteButton", "SimpleButton"}) {
    const Vector2 centre = CentreOf(button);
    world.PostPointer(PointerAction::Down, centre);
    FrameAndCompare(button);
    world.PostPointer(PointerAction::Up, centre);
    frames(button, 20);
  }
  world.PostKey(KeyCode::Escape, true);
  FrameAndCompare("menu closes");
  world.PostKey(KeyCode::Escape, false);
  frames("menu closed", 40);
  EXPECT_GT(frames_, 150) << "the cascade ran";
  EXPECT_GE(layerSizes_.size(), 2U) << "the lower layer changed its extent";
  // Most frames were repainted in part, some not at all: the comparison tested them.
  EXPECT_GT(repaintedArea_, 0);
  EXPECT_LT(repaintedArea_, static_cast<long long>(frames_) * GetParam().x * GetParam().y / 4);
}

std::string ShapeName(const ::testing::TestParamInfo<Vector2Int>& shape) {
  return std::to_string(shape.param.x) + "x" + std::to_string(shape.param.y);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PartialRepaintTest,
                         ::testing::Values(Vector2Int{540, 960}, Vector2Int{960, 540}, Vector2Int{1280, 720}),
                         ShapeName);

}  // namespace
}  // namespace quarrow
