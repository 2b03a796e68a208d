// Draggable figures on a small test board: pick up, drag, release and glide back, the
// inert and blocked states, rotation, placement through the board's hooks, and the
// remove-figure booster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/BaseGameController.h"
#include "board/NumberedBrick.h"
#include "boosters/BoosterPreset.h"
#include "boosters/FigureController.h"
#include "boosters/RemoveFigure.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "themes/ThemeFixture.h"

namespace quarrow {
namespace {

constexpr float kCell = 50;
constexpr float kSlotScale = 0.5F;
constexpr float kHold = 80;  // verticalOffset of the figures

// A board built from figures: a figure released over free cells is placed there (its
// bricks join the grid and the figure goes back to its slot empty); a click on a figure
// while a booster is armed removes it.
class FigureBoard : public BaseGameController {
 public:
  using BaseGameController::boosterType;
  using BaseGameController::BrickAt;
  using BaseGameController::field;

  int figuresRemoved = 0;
  int saves = 0;
  bool figuresHighlighted = false;

  void StartGame() override { field = BrickGrid(bricksCount.x, bricksCount.y); }
  void SaveGame() override { ++saves; }
  void HighlightFigures(bool active) override { figuresHighlighted = active; }
  void OnFigureRemoved(FigureController* /*figure*/) override { ++figuresRemoved; }
  void BoosterExecute(Component* target) override {
    if (auto* figure = dynamic_cast<FigureController*>(target)) {
      RemoveFigure::Execute(figure);
      OnFigureRemoved(figure);
    }
    OnBoostersComplete();
  }

  void AddFigure(FigureController* figure) {
    figure->PointerUp.Add([this](FigureController* f) { Place(f); });
    figure->PointerClick.Add([this](FigureController* f) { OnHighlightedTargetClick(f); });
  }

 private:
  void Place(FigureController* figure) {
    std::vector<Brick*> bricks;
    for (const Ref<Brick>& b : figure->bricks) {
      bricks.push_back(b.Get());
    }
    std::vector<Vector2Int> coords;
    if (!TryGetCoords(bricks, coords)) {
      return;
    }
    for (std::size_t i = 0; i < bricks.size(); ++i) {
      GameObject* obj = bricks[i]->gameObject();
      obj->SetParent(fieldTransform.Get());
      RectTransform& t = obj->transform();
      t.Anchor({0, 0}, {kCell, kCell},
               GetBrickPosition({static_cast<float>(coords[i].x), static_cast<float>(coords[i].y)}));
      t.localEulerAngles = {};
      field[coords[i]] = dynamic_cast<NumberedBrick*>(bricks[i]);
    }
    figure->bricks.clear();
    figure->ResetPosition();
    SaveGame();
  }
};

class FigureTest : public test::ThemeFixture {
 protected:
  void SetUp() override {
    ThemeFixture::SetUp();
    canvas = CreateCanvas();
    GameObject* boardObject = GameObject::Create("FigureBoard", canvas);
    boardObject->transform().StretchToParent();
    board = boardObject->AddComponent<FigureBoard>();
    GameObject* fieldObject = GameObject::Create("Field", boardObject);
    // A 4 × 4 board with its bottom-left corner at (20, 40) pixels.
    fieldObject->transform().Anchor({0, 0}, {4 * kCell, 4 * kCell}, {20 + 2 * kCell, 40 + 2 * kCell});
    board->bricksCount = {4, 4};
    board->fieldTransform = fieldObject;
    board->brickTemplate = [](GameObject* parent) {
      GameObject* b = GameObject::Create("Brick", parent);
      b->transform().sizeDelta = {kCell, kCell};
      return b;
    };
    board->StartGame();
    slots = GameObject::Create("Slots", canvas);
    slots->transform().StretchToParent();
  }

  void TearDown() override {
    DestroyImmediate(canvas);
    ThemeFixture::TearDown();
  }

  // A figure of bricks at the given cell offsets, in its slot at `slot` (local to the
  // centre of the screen) at slot scale. Built as a template, so its slot is taken on
  // creation.
  FigureController* MakeFigure(Vector2 slot, const std::vector<Vector2>& cells, float hold = kHold) {
    FigureController* figure = nullptr;
    Instantiate(
        [&](GameObject* parent) {
          GameObject* obj = GameObject::Create("Figure", parent);
          obj->transform().Anchor({0.5F, 0.5F}, {2 * kCell, 2 * kCell}, slot);
          obj->transform().localScale = {kSlotScale, kSlotScale, 1};
          obj->AddComponent<Image>()->color = {1, 1, 1, 0};  // the figure's hit area
          figure = obj->AddComponent<FigureController>();
          figure->verticalOffset = hold;
          for (const Vector2 c : cells) {
            GameObject* b = GameObject::Create("Brick", obj);
            b->transform().Anchor({0.5F, 0.5F}, {kCell, kCell}, c * kCell);
            auto* brick = b->AddComponent<NumberedBrick>();
            auto* body = b->AddComponent<Image>();
            body->raycastTarget = false;
            brick->sprite = body;
            brick->SetNumber(2);
            figure->bricks.emplace_back(brick);
          }
          return obj;
        },
        slots);
    board->AddFigure(figure);
    figure->PointerUp.Add([this](FigureController*) { ++ups; });
    figure->PointerClick.Add([this](FigureController*) { ++clicks; });
    return figure;
  }

  // Screen pixels of a point local to the slots' container (the centre of the screen).
  [[nodiscard]] Vector2 Screen(Vector2 local) const { return slots->transform().TransformPoint(local); }
  static Vector2 Displayed(const FigureController* f) { return f->transform().anchoredPosition; }
  static float Scale(const FigureController* f) { return f->transform().localScale.x; }

  GameObject* canvas = nullptr;
  GameObject* slots = nullptr;
  FigureBoard* board = nullptr;
  int ups = 0;
  int clicks = 0;
};

constexpr Vector2 kSlot{100, -300};
const std::vector<Vector2> kDomino = {{-0.5F, 0}, {0.5F, 0}};  // two bricks side by side

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 0.01F) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(FigureTest, IsPickedUpWithoutAJumpFollowsTheDragAndGlidesBackToItsSlot) {
  FigureController* figure = MakeFigure(kSlot, kDomino);
  MakeFigure({-100, -300}, kDomino);  // a later sibling, drawn above it
  Frame();
  ASSERT_EQ(figure->gameObject()->GetSiblingIndex(), 0);

  const Vector2 press = kSlot + Vector2{10, 5};
  world.PostPointer(PointerAction::Down, Screen(press));
  Frame();
  // The first frame moves it only a sixth of the way towards the held place.
  const Vector2 held = press + Vector2{0, kHold};
  EXPECT_LT(Distance(Displayed(figure), kSlot), Distance(held, kSlot) / 4);
  EXPECT_EQ(figure->gameObject()->GetSiblingIndex(), slots->childCount() - 1) << "brought to the front";
  Step(0.2F);
  ExpectNear(Displayed(figure), held);
  EXPECT_FLOAT_EQ(Scale(figure), 1);

  const Vector2 dragTo{-150, 120};
  world.PostPointer(PointerAction::Move, Screen((press + dragTo) * 0.5F));
  Frame();
  world.PostPointer(PointerAction::Move, Screen(dragTo));
  Frame();
  ExpectNear(Displayed(figure), dragTo + Vector2{0, kHold});

  world.PostPointer(PointerAction::Up, Screen(dragTo));
  Frame();
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(clicks, 0) << "a drag is no click";
  // Released off the board: no jump at the release, then back in the slot at slot scale.
  EXPECT_GT(Distance(Displayed(figure), kSlot), Distance(dragTo + Vector2{0, kHold}, kSlot) / 2);
  Step(0.2F);
  ExpectNear(Displayed(figure), kSlot);
  EXPECT_FLOAT_EQ(Scale(figure), kSlotScale);
  EXPECT_EQ(figure->bricks.size(), 2U);
}

TEST_F(FigureTest, AFigureWithoutBricksOrBlockedIgnoresThePointer) {
  struct Case {
    const char* what;
    bool empty;
    bool blocked;
    int clicks;  // a blocked figure with bricks can still be chosen as a booster target
  };
  for (const Case c : {Case{"without bricks", true, false, 0}, Case{"blocked", false, true, 1}}) {
    SCOPED_TRACE(c.what);
    ups = clicks = 0;
    FigureController* figure = MakeFigure(kSlot, kDomino);
    Frame();
    if (c.empty) {
      figure->bricks.clear();
    }
    figure->SetIsBlocked(c.blocked);
    // Where the board left it: not in the slot, and not moved back each frame.
    const Vector2 left{40, 40};
    figure->transform().anchoredPosition = left;
    Frame();
    ExpectNear(Displayed(figure), left);

    const Vector2 at = Screen(left);
    ClickAt(at);
    world.PostPointer(PointerAction::Down, at);
    Frame();
    world.PostPointer(PointerAction::Move, at + Vector2{60, 90});
    Frame();
    Step(0.2F);
    ExpectNear(Displayed(figure), left);
    EXPECT_FLOAT_EQ(Scale(figure), kSlotScale);
    world.PostPointer(PointerAction::Up, at + Vector2{60, 90});
    Step(0.2F);
    ExpectNear(Displayed(figure), left);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(clicks, c.clicks);
    DestroyImmediate(figure->gameObject());
  }
}

TEST_F(FigureTest, AClickIsReportedOnlyWhileTheFigureHasBricks) {
  FigureController* figure = MakeFigure(kSlot, kDomino);
  Frame();
  ClickAt(Screen(kSlot));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ups, 1) << "the release comes first";
  Step(0.2F);
  ExpectNear(Displayed(figure), kSlot);
}

TEST_F(FigureTest, RemoveFigureOnADraggedFigureStopsItInItsSlotAtSlotScale) {
  FigureController* figure = MakeFigure(kSlot, kDomino);
  Frame();
  std::vector<Ref<Brick>> bricks = figure->bricks;
  world.PostPointer(PointerAction::Down, Screen(kSlot));
  Frame();
  world.PostPointer(PointerAction::Move, Screen({0, 200}));
  Frame();  // still growing towards scale 1

  RemoveFigure::Execute(figure);
  EXPECT_TRUE(figure->bricks.empty());
  ExpectNear(Displayed(figure), kSlot);
  EXPECT_FLOAT_EQ(Scale(figure), kSlotScale);
  for (const Ref<Brick>& b : bricks) {
    EXPECT_NE(b.Get(), nullptr) << "bricks go at the end of the frame";
  }
  Step(0.3F);  // the animations were stopped: nothing drifts
  ExpectNear(Displayed(figure), kSlot);
  EXPECT_FLOAT_EQ(Scale(figure), kSlotScale);
  for (const Ref<Brick>& b : bricks) {
    EXPECT_EQ(b.Get(), nullptr);
  }
  world.PostPointer(PointerAction::Up, Screen({0, 200}));
  Step(0.2F);
  EXPECT_EQ(ups, 0);
  ExpectNear(Displayed(figure), kSlot);

  RemoveFigure::Execute(nullptr);  // harmless
}

TEST_F(FigureTest, ARotatedFigureIsHeldByItsLowestBrickAfterRotation) {
  // An L of three bricks: (0, 0), (1, 0) and (0, 1) cells from the figure's centre.
  const std::vector<Vector2> shape = {{0, 0}, {1, 0}, {0, 1}};
  struct Case {
    float degrees;
    float lowest;  // lowest brick centre after rotation, in units
  };
  const Case cases[] = {{0, 0}, {90, 0}, {180, -kCell}, {-90, -kCell}, {45, 0}};
  FigureController* figure = MakeFigure(kSlot, shape);
  Frame();
  const Vector2 pointer{30, -20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    figure->Rotate(c.degrees);
    EXPECT_FLOAT_EQ(figure->transform().localEulerAngles.z, c.degrees);
    for (const Ref<Brick>& b : figure->bricks) {
      EXPECT_FLOAT_EQ(b->Rectangle().localEulerAngles.z, -c.degrees) << "numbers stay upright";
    }
    ExpectNear(figure->ScreenPointToAnchoredPosition(Screen(pointer)), pointer - Vector2{0, c.lowest}, 0.05F);
  }
  // Held at 90°, the lowest brick's centre is at the pointer's height (plus the hold).
  figure->Rotate(90);
  world.PostPointer(PointerAction::Down, Screen(kSlot));
  Frame();
  world.PostPointer(PointerAction::Move, Screen(pointer));
  Step(0.2F);
  float lowest = 1e9F;
  for (const Ref<Brick>& b : figure->bricks) {
    lowest = std::min(lowest, slots->transform().InverseTransformPoint(b->transform().position().xy()).y);
  }
  EXPECT_NEAR(lowest, pointer.y + kHold, 0.05F);
  world.PostPointer(PointerAction::Up, Screen(pointer));
  Step(0.2F);
}

TEST_F(FigureTest, AFigureReleasedOverFreeCellsIsPlacedAndOneOverTakenCellsReturns) {
  FigureController* figure = MakeFigure(kSlot, kDomino, 0);
  Frame();
  const auto dropAt = [this](Vector2 screen) {
    world.PostPointer(PointerAction::Down, Screen(kSlot));
    Step(0.2F);
    world.PostPointer(PointerAction::Move, screen);
    Frame();
    world.PostPointer(PointerAction::Up, screen);
    Step(0.2F);
  };
  // Between the centres of cells (1, 2) and (2, 2): the bricks land on both.
  const Vector2 between{20 + 2 * kCell, 40 + 2.5F * kCell};
  dropAt(between + Vector2{-3, 4});  // rounding forgives a few pixels
  ASSERT_TRUE(figure->bricks.empty());
  EXPECT_NE(board->BrickAt({1, 2}), nullptr);
  EXPECT_NE(board->BrickAt({2, 2}), nullptr);
  EXPECT_EQ(board->saves, 1);
  ExpectNear(Displayed(figure), kSlot);
  EXPECT_FLOAT_EQ(Scale(figure), kSlotScale);

  struct Case {
    const char* what;
    Vector2 at;
  };
  const Case cases[] = {{"one cell taken", between + Vector2{kCell, 0}},
                        {"partly off the board", Vector2{20, 40 + 0.5F * kCell}},
                        {"far off", Vector2{500, 900}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigureController* other = MakeFigure(kSlot, kDomino, 0);
    Frame();
    dropAt(c.at);
    EXPECT_EQ(other->bricks.size(), 2U);
    ExpectNear(Displayed(other), kSlot);
    EXPECT_EQ(board->saves, 1);
    DestroyImmediate(other->gameObject());
  }
}

TEST_F(FigureTest, TheRemoveFigureBoosterEmptiesTheClickedFigure) {
  FigureController* figure = MakeFigure(kSlot, kDomino);
  Frame();
  ClickAt(Screen(kSlot));
  EXPECT_EQ(board->figuresRemoved, 0) << "not armed";
  board->isBoosterSelected = true;
  board->boosterType = BoosterType::RemoveFigure;
  ClickAt(Screen(kSlot));
  Frame();
  EXPECT_TRUE(figure->bricks.empty());
  EXPECT_EQ(board->figuresRemoved, 1);
  EXPECT_EQ(board->saves, 1) << "the boosters' completion saves the board";
  ExpectNear(Displayed(figure), kSlot);
  EXPECT_EQ(slots->FindChild("Brick"), nullptr) << "the figure's bricks are destroyed";
  ClickAt(Screen(kSlot));
  EXPECT_EQ(board->figuresRemoved, 1) << "an empty figure is no target";
}

}  // namespace
}  // namespace quarrow
