/*
 * Maps cells to positions and back, and runs boosters and revives on the shared grid. A click
 * enters at OnHighlightedTargetClick, which filters it and calls BoosterExecute; boards with a
 * state record pass that on to ExecuteBooster. This takes the undo snapshot, clears cells and ends
 * in OnBoosterSettled, for most boosters by way of OnBoostersComplete, which saves first. An
 * explosion gets there only when its delayed callback runs, and boosterRunning_ keeps further
 * clicks out until then.
 */
#include "board/BaseGameController.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "boosters/BoosterPreset.h"
#include "boosters/BoostersController.h"
#include "boosters/FigureController.h"
#include "boosters/GridCommands.h"
#include "boosters/LastChance.h"
#include "boosters/RemoveFigure.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "services/UIController.h"
#include "shell/SortingOrderApplier.h"
#include "shell/Sound.h"

namespace quarrow {

namespace {
// Has to stay below kBlastSeconds: the completion callback settles the board at that time, and the
// neighbours must be gone by then.
constexpr float kNeighboursDelay = 0.25F;
constexpr float kBlastSeconds = 1.0F;
constexpr float kBlastCells = 3.0F;
}  // namespace

// ---------------------------------------------------------------- geometry

Vector2 BaseGameController::BrickPivot() const {
  // Worked out on first use and then kept, so a brickTemplate assigned later has no effect on it.
  // Without a template the pivot is the centre.
  if (!brickPivot_) {
    // The template is a builder: a throwaway copy under an inactive holder tells its pivot
    // without starting anything.
    GameObject* holder = GameObject::Create("BrickPivotProbe");
    holder->SetActive(false);
    GameObject* copy = brickTemplate ? Instantiate(brickTemplate, holder) : nullptr;
    brickPivot_ = copy != nullptr ? copy->transform().pivot : Vector2{0.5F, 0.5F};
    // The copy goes with its holder, so the pivot has to be read before this.
    DestroyImmediate(holder);
  }
  return *brickPivot_;
}

Vector2 BaseGameController::GetBrickSize() const {
  const Vector2 size = FieldRect().Size();
  return {size.x / static_cast<float>(bricksCount.x), size.y / static_cast<float>(bricksCount.y)};
}

Vector2 BaseGameController::GetWorldBrickSize() const {
  Vector3 corners[4];
  FieldRect().GetWorldCorners(corners);
  // Corner 0 is the bottom-left and corner 2 the top-right, so their difference spans the whole
  // board.
  return {(corners[2].x - corners[0].x) / static_cast<float>(bricksCount.x),
          (corners[2].y - corners[0].y) / static_cast<float>(bricksCount.y)};
}

Vector2 BaseGameController::GetBrickPosition(Vector2 coords) const {
  const Vector2 s = GetBrickSize();
  const Vector2 p = BrickPivot();
  // The pivot shifts the point inside the cell: with cells 60 wide and a pivot of 0.5, column 2
  // gives 2 * 60 + 30 = 150.
  return {coords.x * s.x + s.x * p.x, coords.y * s.y + s.y * p.y};
}

Vector2Int BaseGameController::BrickPositionToCoords(Vector3 position, Vector2 pivot) const {
  Vector3 corners[4];
  FieldRect().GetWorldCorners(corners);
  const Vector2 w = GetWorldBrickSize();
  // The inverse of GetBrickPosition, in world units. With the board's left edge at 100, cells 60
  // wide and a pivot of 0.5, x = 250 gives (250 - 100 - 30) / 60 = 2. Rounding picks the nearest
  // cell, so a brick may be off by almost half a cell.
  return {Mathf::RoundToInt((position.x - corners[0].x - pivot.x * w.x) / w.x),
          Mathf::RoundToInt((position.y - corners[0].y - pivot.y * w.y) / w.y)};
}

Vector2Int BaseGameController::GetCoords(const Brick& brick) const {
  return BrickPositionToCoords(brick.transform().position(), brick.Rectangle().pivot);
}

bool BaseGameController::TryGetCoords(const std::vector<Brick*>& bricks, std::vector<Vector2Int>& coords) const {
  coords.assign(bricks.size(), Vector2Int{});
  if (bricks.empty()) {
    return true;
  }
  // The group snaps as one piece. Only its lowest x and y are rounded to a board cell; each brick
  // then adds its own whole-cell distance from there, so the shape cannot tear between two cells.
  // In an L shape this corner may hold no brick at all.
  Vector2 m{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  for (const Brick* b : bricks) {
    const Vector3 p = b->transform().position();
    m.x = std::min(m.x, p.x);
    m.y = std::min(m.y, p.y);
  }
  // The first brick's pivot stands for the whole group, so the bricks must share one.
  const Vector2Int origin = BrickPositionToCoords({m.x, m.y, 0}, bricks.front()->Rectangle().pivot);
  const Vector2 w = GetWorldBrickSize();
  for (std::size_t i = 0; i < bricks.size(); ++i) {
    const Vector3 p = bricks[i]->transform().position();
    // With cells 60 wide, bricks at x = 130 and 190 get offsets 0 and 1, wherever the group lies
    // on the board.
    const Vector2Int d{Mathf::RoundToInt((p.x - m.x) / w.x), Mathf::RoundToInt((p.y - m.y) / w.y)};
    coords[i] = origin + d;
    if (!IsInside(coords[i]) || !IsEmpty(coords[i])) {
      return false;
    }
  }
  return true;
}

bool BaseGameController::IsInside(Vector2Int c) const {
  return c.x >= 0 && c.y >= 0 && c.x < bricksCount.x && c.y < bricksCount.y;
}

NumberedBrick* BaseGameController::BrickAt(Vector2Int c) const {
  if (!field.Contains(c)) {
    return nullptr;
  }
  NumberedBrick* b = field[c].Get();
  // A destroyed brick may still be referenced by its cell; it counts as empty.
  return b != nullptr && !b->IsDestroyed() ? b : nullptr;
}

std::vector<Vector2Int> BaseGameController::GetAdjacentCoords(Vector2Int c) const {
  std::vector<Vector2Int> out;
  out.reserve(4);
  for (const Vector2Int n :
       {Vector2Int{c.x, c.y + 1}, Vector2Int{c.x, c.y - 1}, Vector2Int{c.x - 1, c.y}, Vector2Int{c.x + 1, c.y}}) {
    if (IsInside(n)) {
      out.push_back(n);
    }
  }
  return out;
}

std::vector<Vector2Int> BaseGameController::GetAdjacentAreaCoords(Vector2Int c) const {
  std::vector<Vector2Int> out = GetAdjacentCoords(c);
  for (const Vector2Int n : {Vector2Int{c.x - 1, c.y + 1}, Vector2Int{c.x + 1, c.y + 1}, Vector2Int{c.x - 1, c.y - 1},
                             Vector2Int{c.x + 1, c.y - 1}}) {
    if (IsInside(n)) {
      out.push_back(n);
    }
  }
  return out;
}

// ---------------------------------------------------------------- blast

void BaseGameController::AnimateDestroy(Vector2Int coords, std::function<void()> onComplete) {
  BoostersHelper::DestroyBrick(field, coords);
  // Kept as cells, not bricks: whatever stands there when the delay ends is what goes. Cells off
  // the board are already left out, so a blast in a corner has three neighbours.
  std::vector<Vector2Int> around = GetAdjacentAreaCoords(coords);
  MoveHelper::DelayedCall(*this, kNeighboursDelay,
                          [this, around = std::move(around)] { Explosion::Execute(field, around); });
  SpawnDestroyAnimation(coords, std::move(onComplete));
}

void BaseGameController::SpawnDestroyAnimation(Vector2Int coords, std::function<void()> onComplete) {
  GameObject* effect = Instantiate(Resources::LoadTemplate(destroyVfx), fieldTransform.Get());
  RectTransform& rt = effect->transform();
  // Anchored to the bottom-left corner, the origin that GetBrickPosition measures from.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {0, 0};
  rt.anchoredPosition = GetBrickPosition({static_cast<float>(coords.x), static_cast<float>(coords.y)});
  // Three cells each way covers the target and its ring of neighbours.
  rt.sizeDelta = GetBrickSize() * kBlastCells;
  // A Ref, so that an effect already gone by then is skipped while the callback still runs.
  Ref<GameObject> copy(effect);
  MoveHelper::DelayedCall(*this, kBlastSeconds, [copy, done = std::move(onComplete)] {
    if (GameObject* e = copy.Get()) {
      quarrow::Destroy(e);
    }
    if (done) {
      done();
    }
  });
}

void BaseGameController::DestroyOneSquare(Vector2Int coords) {
  if (NumberedBrick* b = BrickAt(coords)) {
    quarrow::Destroy(b->gameObject());
  }
  // Runs even when BrickAt found nothing, to drop a reference to a brick already destroyed.
  if (field.Contains(coords)) {
    field[coords].Reset();
  }
}

// ---------------------------------------------------------------- highlighting and boosters

void BaseGameController::SetSortingOrder(GameObject* obj, bool active) {
  if (obj == nullptr) {
    return;
  }
  auto* applier = obj->GetComponent<SortingOrderApplier>();
  // Added on the first request and reused by later ones.
  if (applier == nullptr) {
    applier = obj->AddComponent<SortingOrderApplier>();
  }
  if (active) {
    applier->SetSortingOrder(highlightSortingOrder);
  } else {
    applier->Hide();
  }
}

int BaseGameController::ClampedLinesCount(const ::quarrow::LastChance& lastChance, int side) {
  // The inner max keeps the upper bound from falling below 1, which std::clamp requires. On a side
  // of 8, a count of 0 becomes 1 and 9 becomes 8.
  return std::clamp(lastChance.LinesCount, 1, std::max(side, 1));
}

void BaseGameController::LastChance(const ::quarrow::LastChance& lastChance) {
  // False means the blast's callback will call OnLastChanceCompleted; calling it here too would
  // settle the board twice, the first time too early.
  if (ClearForLastChance(lastChance, false)) {
    OnLastChanceCompleted();
  }
}

bool BaseGameController::ClearForLastChance(const ::quarrow::LastChance& lastChance, bool topRows) {
  const int width = bricksCount.x;
  const int height = bricksCount.y;
  switch (lastChance.LastChanceType) {
    case LastChanceType::Numbers:
      ClearNumbers::Execute(field, lastChance.MaxNumber);
      break;
    case LastChanceType::CrossLines:
      ClearCrossLines::Execute(field);
      break;
    case LastChanceType::LinesHorizontal: {
      const int count = ClampedLinesCount(lastChance, height);
      // With 8 rows and a count of 3, the top variant starts at row 5 (5 to 7) and the middle one
      // at (8 - 3) / 2 = 2 (2 to 4).
      ClearHorizontalLines::Execute(field, topRows ? height - count : (height - count) / 2, count);
      break;
    }
    case LastChanceType::LinesVertical: {
      const int count = ClampedLinesCount(lastChance, width);
      ClearVerticalLines::Execute(field, (width - count) / 2, count);
      break;
    }
    case LastChanceType::Explosion:
      // Integer division gives the exact centre of an odd side, 2 of 5, and the upper of the two
      // middle cells of an even one, 4 of 8.
      AnimateDestroy({width / 2, height / 2}, [this] { OnLastChanceCompleted(); });
      return false;
    default:
      break;
  }
  return true;
}

void BaseGameController::HighlightBoosterTarget(BoosterType type, bool active) {
  // Switching off leaves boosterType set, so this flag alone tells whether a booster is armed.
  isBoosterSelected = active;
  boosterType = type;
  switch (type) {
    case BoosterType::Undo:
    case BoosterType::Explosion:
    case BoosterType::ClearHorizontalLine:
    case BoosterType::ClearVerticalLine:
      HighlightField(active);
      break;
    case BoosterType::ClearBrick:
    case BoosterType::ClearNumber:
      HighlightBricks(active);
      break;
    case BoosterType::RemoveFigure:
      HighlightFigures(active);
      break;
    default:
      break;
  }
}

void BaseGameController::HighlightField(bool active) { SetSortingOrder(fieldTransform.Get(), active); }

void BaseGameController::HighlightBricks(bool active) {
  for (int x = 0; x < bricksCount.x; ++x) {
    for (int y = 0; y < bricksCount.y; ++y) {
      if (NumberedBrick* b = BrickAt({x, y})) {
        SetSortingOrder(b->gameObject(), active);
      }
    }
  }
}

void BaseGameController::BoosterExecute(Component* /*target*/) {}

bool BaseGameController::AcceptsBoosterTarget(const Component* target) const {
  switch (boosterType) {
    case BoosterType::Undo:
      return target == this;
    case BoosterType::ClearBrick:
    case BoosterType::ClearNumber:
    case BoosterType::Explosion:
    case BoosterType::ClearHorizontalLine:
    case BoosterType::ClearVerticalLine: {
      const auto* brick = dynamic_cast<const NumberedBrick*>(target);
      // The brick's position is turned into a cell, and that cell must hold this very brick. This
      // turns away bricks still moving in or not yet placed.
      return brick != nullptr && BrickAt(GetCoords(*brick)) == brick;
    }
    case BoosterType::RemoveFigure: {
      const auto* figure = dynamic_cast<const FigureController*>(target);
      return figure != nullptr && !figure->bricks.empty();
    }
    default:
      // A Booker has no target.
      return false;
  }
}

bool BaseGameController::IsSettled() const { return !boosterRunning_; }

void BaseGameController::OnHighlightedTargetClick(Component* target) {
  // Checked before the sound and the snapshot, so a refused click leaves no trace.
  if (!isBoosterSelected || !IsSettled() || !AcceptsBoosterTarget(target)) {
    return;
  }
  if (const SoundCollection* sounds = soundCollection.Get()) {
    if (PlaySfx* sfx = sounds->GetSfx(SoundId::Destroying)) {
      sfx->Play();
    }
  }
  BoosterExecute(target);
}

void BaseGameController::ExecuteBooster(Component* target, GameState* state) {
  boosterRunning_ = true;
  const BoosterType type = boosterType;
  if (type != BoosterType::Undo && state != nullptr) {
    // Pushed before anything is cleared, so that a later Undo returns to the board before this
    // use. Undo pushes none, as that would put the current board on top of the one to go back to.
    state->SaveGameState();
  }
  const auto* brick = dynamic_cast<const Brick*>(target);
  const Vector2Int c = brick != nullptr ? GetCoords(*brick) : Vector2Int{};
  switch (type) {
    case BoosterType::Undo: {
      // The old bricks go before the snapshot is restored, and StartGame is handed over as the
      // callback. This case settles directly, without the SaveGame of OnBoostersComplete, and
      // reports failure when there is no state or Undo::Execute returns false.
      Undo::ClearGame(field);
      OnClearGame();
      const bool ok = state != nullptr && Undo::Execute(*state, [this] { StartGame(); });
      UIController::UnlockAchievement(ServiceIds::AchievementUndoBooster);
      OnBoosterSettled(ok);
      return;
    }
    case BoosterType::ClearBrick:
      ClearBrick::Execute(field, c);
      UIController::UnlockAchievement(ServiceIds::AchievementClearBrickBooster);
      break;
    case BoosterType::ClearNumber:
      if (const NumberedBrick* b = BrickAt(c)) {
        ClearNumber::Execute(field, b->Number());
      }
      UIController::UnlockAchievement(ServiceIds::AchievementClearNumberBooster);
      break;
    case BoosterType::Explosion:
      // Returns with boosterRunning_ still set, so IsSettled refuses further clicks while the
      // blast plays.
      AnimateDestroy(c, [this] { OnBoostersComplete(); });
      return;
    case BoosterType::ClearHorizontalLine:
      ClearHorizontalLines::Execute(field, c.y, 1);
      break;
    case BoosterType::ClearVerticalLine:
      ClearVerticalLines::Execute(field, c.x, 1);
      UIController::UnlockAchievement(ServiceIds::AchievementClearVerticalLineBooster);
      break;
    case BoosterType::RemoveFigure:
      if (auto* figure = dynamic_cast<FigureController*>(target)) {
        RemoveFigure::Execute(figure);
        OnFigureRemoved(figure);
      }
      break;
    default:
      break;
  }
  OnBoostersComplete();
}

void BaseGameController::OnBoostersComplete() {
  SaveGame();
  OnBoosterSettled(true);
}

void BaseGameController::OnBoosterSettled(bool succeed) {
  // Lets a use be reported once at most; a call with no use under way does nothing.
  if (!boosterRunning_) {
    return;
  }
  // Cleared before the report, so that code called from there already finds the use ended.
  boosterRunning_ = false;
  BoostersController::Instance().OnBoosterProceeded(succeed);
}

}  // namespace quarrow
