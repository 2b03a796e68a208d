#pragma once
// What the last-chance revive clears on a game's board; one record per game preset.
#include <cstdint>
#include <optional>
#include <string>

namespace quarrow {

enum class LastChanceType : std::int32_t {
  Numbers = 0,          // every brick whose number is at most MaxNumber
  CrossLines = 1,       // the middle row and the middle column
  LinesHorizontal = 2,  // LinesCount rows (the falling-brick board: the top rows)
  LinesVertical = 3,    // LinesCount middle columns
  Explosion = 4,        // the centre cell and its neighbours, with the blast
};

struct LastChance {
  ::quarrow::LastChanceType LastChanceType = ::quarrow::LastChanceType::CrossLines;
  std::int32_t MaxNumber = 1;
  std::int32_t LinesCount = 1;
};

// The type of its name ("Numbers", "CrossLines", ...); nothing for any other text.
[[nodiscard]] std::optional<LastChanceType> LastChanceTypeFromName(const std::string& name);

}  // namespace quarrow
