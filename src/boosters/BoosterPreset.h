#pragma once
// The booster catalogue: what a booster does, how it looks and what a pack costs. Presets
// are authored assets at assets/Boosters/<name>.json; the asset's name is the booster's
// name and part of its item key.
#include <cstdint>
#include <string>
#include <vector>

#include "economy/Price.h"

namespace quarrow {

enum class BoosterType : std::int32_t {
  Undo = 0,
  ClearBrick = 1,
  ClearNumber = 2,
  Explosion = 3,
  RemoveFigure = 4,
  ClearHorizontalLine = 5,
  ClearVerticalLine = 6,
  Booker = 7,
};

struct BoosterPreset {
  std::string name;  // the asset's name
  BoosterType Type = BoosterType::Booker;
  std::string Icon;             // a picture of assets/Sprites
  std::string Description;      // shown in the buy panel
  ::quarrow::Price Price;       // of one pack
  std::int32_t CountToBuy = 1;  // units added by one purchase
};

// The preset of assets/Boosters/<name>.json, read once per assets folder and kept for the
// life of the process, so that references to it stay valid across scene loads. Throws
// AssetError naming the file and the field when it is missing or malformed.
[[nodiscard]] const BoosterPreset& LoadBoosterPreset(const std::string& name);
// The same for a text already read; file names it in errors.
[[nodiscard]] BoosterPreset ParseBoosterPreset(const std::string& text, const std::string& file,
                                               const std::string& name);
// The boosters a game offers, in display order: the "boosters" array of names in
// assets/Games/<gameId>.json (none when the key is absent).
[[nodiscard]] std::vector<const BoosterPreset*> LoadGameBoosters(const std::string& gameId);

}  // namespace quarrow
