#pragma once
// What a stored falling-brick game must look like before the board resumes it.
#include <string>

#include "platform/Math.h"
#include "progress/GameState.h"

namespace quarrow {

// Why `record` holds a game that no play on a board of size.x columns × size.y rows can
// leave behind, or an empty text when it can be resumed. Play leaves a board of exactly
// size.x × size.y cells, each empty or holding a number of the brick table; no brick above
// an empty cell; the falling brick inside the board; the falling and the next number from
// the table (or 0, drawn afresh); and the spawn cell free, unless the falling brick has
// landed in it. A record without a board is not judged here: there is nothing to resume.
[[nodiscard]] std::string FindImpossibleState(const GameStateQuarrow& record, Vector2Int size);

}  // namespace quarrow
