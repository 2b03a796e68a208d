/*
 * Searches a stored game for a trait that play could not have produced and returns the first one
 * found as a sentence. The cell count is checked before anything is indexed, then come the bricks,
 * the falling brick's cell, the two drawn numbers and last the spawn cell.
 */
#include "board/StoredGameCheck.h"

#include <cstdint>
#include <vector>

#include "board/GameController_Quarrow.h"

namespace quarrow {

namespace {

bool IsBrickNumber(std::int64_t n) { return GameController_Quarrow::StepRow(n) >= 1; }

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

std::string FindImpossibleState(const GameStateQuarrow& record, Vector2Int size) {
  const std::vector<std::int64_t> values = record.GetField();
  if (values.empty()) {
    return {};
  }
  const auto cells = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
  if (values.size() != cells) {
    return "the board has " + std::to_string(values.size()) + " cells, not " + std::to_string(cells);
  }
  // Cells lie column after column: on a board 5 wide and 7 high, (2, 3) is index 2 * 7 + 3 = 17.
  const auto at = [&](int x, int y) { return values[static_cast<std::size_t>(x) * size.y + y]; };
  for (int x = 0; x < size.x; ++x) {
    for (int y = 0; y < size.y; ++y) {
      const std::int64_t v = at(x, y);
      if (v == 0) {
        continue;
      }
      if (!IsBrickNumber(v)) {
        return "cell " + Cell(x, y) + " holds " + std::to_string(v) + ", which is no brick number";
      }
      // y grows upwards. Looking one cell down is enough, because the lowest brick of a floating
      // stack has the gap right beneath it.
      if (y > 0 && at(x, y - 1) == 0) {
        return "the brick in cell " + Cell(x, y) + " floats above an empty cell";
      }
    }
  }
  const Vector2Int c = record.CurrentBrickCoords();
  if (c.x < 0 || c.y < 0 || c.x >= size.x || c.y >= size.y) {
    return "the falling brick's cell " + Cell(c.x, c.y) + " is off the board";
  }
  for (const auto& [name, n] : {std::pair{"falling", record.CurrentBrick()}, std::pair{"next", record.NextBrick()}}) {
    if (n != 0 && !IsBrickNumber(n)) {
      return std::string("the ") + name + " brick holds " + std::to_string(n) + ", which is no brick number";
    }
  }
  // The middle of the top row, (2, 6) on a board 5 wide and 7 high.
  const Vector2Int spawn{size.x / 2, size.y - 1};
  const bool landedInSpawnCell = c == spawn && at(spawn.x, spawn.y) == record.CurrentBrick();
  if (at(spawn.x, spawn.y) != 0 && !landedInSpawnCell) {
    return "the spawn cell " + Cell(spawn.x, spawn.y) + " holds a brick in a game that is not over";
  }
  return {};
}

}  // namespace quarrow
