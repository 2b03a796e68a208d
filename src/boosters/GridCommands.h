#pragma once
// Grid commands of the boosters: small static operations on the board grid alone. Every
// removal goes through BoostersHelper::DestroyBrick, which ignores cells outside the grid.
#include <cstdint>
#include <functional>
#include <vector>

#include "board/Grid.h"
#include "platform/Math.h"

namespace quarrow {

class GameState;

struct BoostersHelper {
  // A live brick of the cell starts its destroy animation and the cell is emptied at once;
  // an empty cell, or one outside the grid, is left alone.
  static void DestroyBrick(BrickGrid& field, Vector2Int coords);
};

struct ClearBrick {
  static void Execute(BrickGrid& field, Vector2Int coords);
};

// Every brick of one number, column by column from the left, bottom to top.
struct ClearNumber {
  static void Execute(BrickGrid& field, std::int64_t value);
};

// Every brick whose number is at most maxValue, in the same order.
struct ClearNumbers {
  static void Execute(BrickGrid& field, std::int64_t maxValue);
};

// linesCount rows from coordY upwards.
struct ClearHorizontalLines {
  static void Execute(BrickGrid& field, int coordY, int linesCount);
};

// linesCount columns from coordX rightwards.
struct ClearVerticalLines {
  static void Execute(BrickGrid& field, int coordX, int linesCount);
};

// The middle row (height / 2), then the middle column (width / 2).
struct ClearCrossLines {
  static void Execute(BrickGrid& field);
};

struct Explosion {
  // Destroys each listed cell in list order.
  static void Execute(BrickGrid& field, const std::vector<Vector2Int>& coords);
};

struct Undo {
  // Destroys every brick's object at once, without animation; every cell is empty after.
  static void ClearGame(BrickGrid& field);
  // Restores the newest snapshot of gameState (false when there is none), calls onComplete
  // either way, then stores the current game's record and the player's progress.
  [[nodiscard]] static bool Execute(GameState& gameState, const std::function<void()>& onComplete);
};

}  // namespace quarrow
