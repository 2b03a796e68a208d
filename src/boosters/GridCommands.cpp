/*
 * Clears bricks from the board grid by cell, number, row, column or list, and handles undo. The
 * clearing commands end in BoostersHelper::DestroyBrick, so their ranges may overlap or run past
 * the edges. Undo takes another path: ClearGame deletes objects directly, and Execute leaves the
 * restoring to GameState.
 */
#include "boosters/GridCommands.h"

#include "board/NumberedBrick.h"
#include "platform/World.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"

namespace quarrow {

namespace {
// Every cell, column by column from the left, each column bottom to top.
template <class F>
void ForEachBrick(BrickGrid& field, F&& f) {
  for (int x = 0; x < field.width(); ++x) {
    for (int y = 0; y < field.height(); ++y) {
      // The callback may empty the cell it is given, since the loop does not return to it.
      const NumberedBrick* b = field(x, y).Get();
      if (b != nullptr && !b->IsDestroyed()) {
        f(Vector2Int{x, y}, *b);
      }
    }
  }
}
}  // namespace

void BoostersHelper::DestroyBrick(BrickGrid& field, Vector2Int coords) {
  if (!field.Contains(coords)) {
    return;
  }
  Ref<NumberedBrick>& cell = field[coords];
  NumberedBrick* brick = cell.Get();
  if (brick == nullptr || brick->IsDestroyed()) {
    return;
  }
  brick->DoDestroyAnimation();
  // Emptying the cell now, while the brick still animates, makes a second removal of the same cell
  // do nothing.
  cell.Reset();
}

void ClearBrick::Execute(BrickGrid& field, Vector2Int coords) { BoostersHelper::DestroyBrick(field, coords); }

void ClearNumber::Execute(BrickGrid& field, std::int64_t value) {
  ForEachBrick(field, [&field, value](Vector2Int c, const NumberedBrick& b) {
    if (b.Number() == value) {
      BoostersHelper::DestroyBrick(field, c);
    }
  });
}

void ClearNumbers::Execute(BrickGrid& field, std::int64_t maxValue) {
  ForEachBrick(field, [&field, maxValue](Vector2Int c, const NumberedBrick& b) {
    if (b.Number() <= maxValue) {
      BoostersHelper::DestroyBrick(field, c);
    }
  });
}

void ClearHorizontalLines::Execute(BrickGrid& field, int coordY, int linesCount) {
  for (int x = 0; x < field.width(); ++x) {
    for (int j = 0; j < linesCount; ++j) {
      // On a grid 8 high, coordY 7 with 2 lines clears row 7 and skips row 8.
      BoostersHelper::DestroyBrick(field, {x, coordY + j});
    }
  }
}

void ClearVerticalLines::Execute(BrickGrid& field, int coordX, int linesCount) {
  for (int i = 0; i < linesCount; ++i) {
    for (int y = 0; y < field.height(); ++y) {
      BoostersHelper::DestroyBrick(field, {coordX + i, y});
    }
  }
}

// A grid 5 wide and 8 high loses row 4 and column 2. The second loop meets the crossing cell
// again, finds it empty and passes on.
void ClearCrossLines::Execute(BrickGrid& field) {
  for (int x = 0; x < field.width(); ++x) {
    BoostersHelper::DestroyBrick(field, {x, field.height() / 2});
  }
  for (int y = 0; y < field.height(); ++y) {
    BoostersHelper::DestroyBrick(field, {field.width() / 2, y});
  }
}

void Explosion::Execute(BrickGrid& field, const std::vector<Vector2Int>& coords) {
  for (const Vector2Int c : coords) {
    BoostersHelper::DestroyBrick(field, c);
  }
}

void Undo::ClearGame(BrickGrid& field) {
  for (int x = 0; x < field.width(); ++x) {
    for (int y = 0; y < field.height(); ++y) {
      Ref<NumberedBrick>& cell = field(x, y);
      if (NumberedBrick* b = cell.Get()) {
        DestroyImmediate(b->gameObject());
      }
      cell.Reset();
    }
  }
}

bool Undo::Execute(GameState& gameState, const std::function<void()>& onComplete) {
  const bool ok = gameState.UndoGameState();
  // The callback runs before the save, so changes it makes to the progress can still be stored. An
  // empty function is allowed.
  if (onComplete) {
    onComplete();
  }
  UserProgress& progress = UserProgress::Current();
  progress.SaveGameState(StorageKeys::PPK_GAME_STATE());
  progress.Save();
  return ok;
}

}  // namespace quarrow
