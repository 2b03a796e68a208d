/*
 * Maps type names to LastChanceType through a fixed table searched in order; the match is exact
 * and case-sensitive, so "explosion" or an empty name gives nullopt.
 */
#include "boosters/LastChance.h"

#include <array>
#include <utility>

namespace quarrow {

std::optional<LastChanceType> LastChanceTypeFromName(const std::string& name) {
  static constexpr std::array<std::pair<const char*, LastChanceType>, 5> kNames{{
      {"Numbers", LastChanceType::Numbers},
      {"CrossLines", LastChanceType::CrossLines},
      {"LinesHorizontal", LastChanceType::LinesHorizontal},
      {"LinesVertical", LastChanceType::LinesVertical},
      {"Explosion", LastChanceType::Explosion},
  }};
  for (const auto& [text, type] : kNames) {
    if (name == text) {
      return type;
    }
  }
  return std::nullopt;
}

}  // namespace quarrow
