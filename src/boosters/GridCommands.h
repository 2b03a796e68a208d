#pragma once
// Grid commands of the boosters: small static operations on the board grid alone. Every
// removal goes through BoostersHelper::DestroyBrick.
#include <vector>

#include "board/Grid.h"
#include "platform/Math.h"

namespace quarrow {

struct BoostersHelper {
  // A live brick of the cell starts its destroy animation and the cell is emptied at once;
  // an empty cell, or one outside the grid, is left alone.
  static void DestroyBrick(BrickGrid& field, Vector2Int coords);
};

struct ClearBrick {
  static void Execute(BrickGrid& field, Vector2Int coords);
};

struct Explosion {
  // Destroys each listed cell in list order.
  static void Execute(BrickGrid& field, const std::vector<Vector2Int>& coords);
};

}  // namespace quarrow
