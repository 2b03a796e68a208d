#pragma once
// Themes: named colour sets, a brick label style and a background picture, one collection
// per game, authored as JSON at assets/Themes/ThemesCollection<game id>.json.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/Price.h"
#include "platform/Math.h"

namespace quarrow {

enum class LabelType : std::int32_t { Text = 0, Sprite = 1 };

struct SpritesCollection {
  std::vector<std::string> sprites;  // picture names (assets/Sprites/<name>.png)
};

struct Label {
  LabelType labelType = LabelType::Text;
  std::optional<SpritesCollection> collection;
};

struct ThemePreset {
  std::string name;  // the theme id: item name of its purchase and the stored choice
  std::int32_t key = 0;
  Price price;
  Label label;
  std::vector<Color> labelColors;
  std::vector<Color> spriteColors;
  std::vector<Color> buttonColors;
  Color emptyColor;
  Color fieldColor;
  Color text;
  Color backgroundColor;
  std::string backgroundSprite;  // may be empty: a plain tint
  // Authored for the picker's tile: the palette was chosen to be told apart by players with
  // any kind of colour-blindness. Optional in the asset, false when left out.
  bool colorBlindSafe = false;
};

// The palette lookup rule: the index is clamped to the array (past the end → last entry,
// negative → first). The array must not be empty.
template <class T>
[[nodiscard]] const T& PaletteAt(const std::vector<T>& palette, int index) {
  const int last = static_cast<int>(palette.size()) - 1;
  return palette[static_cast<std::size_t>(index < 0 ? 0 : (index > last ? last : index))];
}

// Brick looks come in series of 22 colour indices: 2 … 2^22, 2^23 … 2^44, 2^45 and above.
// A theme's palettes keep the values of one series apart by colour alone, also for the
// colour-blind where the theme is colorBlindSafe; a brick with a text label draws its
// series as bars beside the number, so that values of two series stay apart even where
// their colours may look alike. Negative indices are in series 0.
inline constexpr int kPaletteSeriesLength = 22;
inline constexpr int kLastPaletteSeries = 2;
[[nodiscard]] constexpr int PaletteSeries(int index) {
  const int series = index < 0 ? 0 : index / kPaletteSeriesLength;
  return series > kLastPaletteSeries ? kLastPaletteSeries : series;
}

using ThemePtr = std::shared_ptr<const ThemePreset>;

struct ThemesCollection {
  std::vector<ThemePtr> themes;
  // Loads the collection at the resource path (e.g. "Themes/ThemesCollectionCorvane");
  // throws AssetError naming the file and field when it is missing or malformed.
  [[nodiscard]] static ThemesCollection Load(const std::string& resourcePath);
};

}  // namespace quarrow
