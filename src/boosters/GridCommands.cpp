#include "boosters/GridCommands.h"

#include "board/NumberedBrick.h"

namespace quarrow {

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
  cell.Reset();
}

void ClearBrick::Execute(BrickGrid& field, Vector2Int coords) { BoostersHelper::DestroyBrick(field, coords); }

void Explosion::Execute(BrickGrid& field, const std::vector<Vector2Int>& coords) {
  for (const Vector2Int c : coords) {
    BoostersHelper::DestroyBrick(field, c);
  }
}

}  // namespace quarrow
