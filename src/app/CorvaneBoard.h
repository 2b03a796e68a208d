#pragma once
// The authored falling-brick board "Corvane": its values, read from assets/Games/<id>.json,
// and the templates of the board object, its bricks and its column strips.
#include <string>

#include "boosters/LastChance.h"
#include "economy/Price.h"
#include "platform/Math.h"
#include "platform/Resources.h"

namespace quarrow {

struct GamePresetValues {
  Vector2Int bricksCount{5, 8};
  float fallSpeed = 12;          // rows per second
  float coinProbability = 0.1F;  // per merge pass
  float moveDuration = 0.08F;    // seconds; longer than one 1/60 s frame
  bool spawnColumns = true;
  float swipeThreshold = 20;         // screen pixels
  float moveThreshold = 80;          // screen pixels
  Price price;                       // unlock price; a value below 1 means free ("price", optional)
  ::quarrow::LastChance lastChance;  // what a revive clears ("lastChance", optional)
  struct Layout {
    // Logical units of the 540 × 960 layout, origin bottom-left.
    float cellSize = 84;
    float boardCenterX = 270;
    float boardBottom = 104;
    float fieldPadding = 8;  // background margin around the cells
    float fieldCornerRadius = 16;
    float previewGap = 20;  // between the board's top and the preview's bottom
    float previewScale = 0.8F;
    float brickInset = 4;  // gap between a brick's body and its cell edge
    float brickCornerRadius = 14;
    float backPlateGrow = 5;  // how far the back plate reaches beyond the cell
    float labelFontSize = 34;
  } layout;
};

// Reads assets/Games/<gameId>.json. Throws AssetError naming the file and the field when it
// is missing or a value is malformed or out of range.
[[nodiscard]] GamePresetValues LoadGamePreset(const std::string& gameId);
// The same for a text already read; file names it in errors.
[[nodiscard]] GamePresetValues ParseGamePreset(const std::string& text, const std::string& file);

// The board object: a GameController_Quarrow with its sounds, input components (taps first,
// then drags and releases, then keys), the board rectangle with its background and column
// strips behind the bricks, and the preview point above the board. It stretches over its
// parent, which should be the root canvas.
[[nodiscard]] Template MakeCorvaneBoardTemplate(const GamePresetValues& values);
// One cell in size, centred pivot, tag "Square": body, bold number, back plate, picture
// label and the clips "Land", "Merge", "Destroy", "Blink", "Default". No part takes pointer
// hits, so touches fall through to the column strips.
[[nodiscard]] Template MakeCorvaneBrickTemplate(const GamePresetValues& values);
// A column strip: a Brick whose image takes pointer hits and is tinted by the theme.
[[nodiscard]] Template MakeCorvaneColumnTemplate();

}  // namespace quarrow
