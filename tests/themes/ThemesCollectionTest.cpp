// Theme collection files: what is read, how faults are reported, the palette lookup rule,
// and the quality of the game's own collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/WorldFixture.h"
#include "platform/Resources.h"
#include "themes/ThemePreset.h"

namespace quarrow {
namespace {

// One valid theme; cases replace a piece of it.
constexpr const char* kTheme = R"({
  "name": "Dusk", "key": 3,
  "price": {"type": "Ads", "value": 2},
  "label": {"labelType": "Sprite", "collection": ["Pips01", "Pips02"]},
  "labelColors": ["#FF8000", "#00000080"],
  "spriteColors": ["#102030"],
  "buttonColors": ["#405060", "#708090", "#A0B0C0"],
  "emptyColor": "#0a0B0c", "fieldColor": "#111111", "text": "#EEEEEE",
  "backgroundColor": "#202020F0", "backgroundSprite": "DuskBack", "colorBlindSafe": true
})";

// Only the first match is replaced. A pattern that is not found fails the test and returns the
// text unchanged, so a mistyped case cannot pass unnoticed as a valid theme. Patterns include
// their quotes to stay exact: "Dusk" with both quotes does not match inside "DuskBack".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The argument is pasted in as it is: an empty string gives an empty list, and several themes must
// be joined with commas by the caller.
std::string Collection(const std::string& themes) { return R"({"themes": [)" + themes + "]}"; }

TEST(ThemesCollectionTest, ReadsEveryField) {
  test::TempAssets assets;
  // The second theme is renamed because a repeated name is a load error, and it loses its picture
  // list to cover a label without one.
  assets.Write("Themes/ThemesCollectionDusk.json", Collection(std::string(kTheme) + "," +
                                                              Replace(Replace(kTheme, R"("Dusk")", R"("Plain")"),
                                                                      R"(, "collection": ["Pips01", "Pips02"])", "")));
  // Load takes the path without the extension, although the file is written with .json.
  const ThemesCollection c = ThemesCollection::Load("Themes/ThemesCollectionDusk");
  ASSERT_EQ(c.themes.size(), 2U);
  const ThemePreset& t = *c.themes[0];
  EXPECT_EQ(t.name, "Dusk");
  EXPECT_EQ(t.key, 3);
  EXPECT_EQ(t.price.type, PriceType::Ads);
  EXPECT_EQ(t.price.value, 2);
  EXPECT_EQ(t.label.labelType, LabelType::Sprite);
  ASSERT_TRUE(t.label.collection.has_value());
  EXPECT_EQ(t.label.collection->sprites, (std::vector<std::string>{"Pips01", "Pips02"}));
  ASSERT_EQ(t.labelColors.size(), 2U);
  // In #FF8000 the pairs are 255, 128 and 0, each divided by 255; with no fourth pair the alpha is
  // 1.
  EXPECT_EQ(t.labelColors[0], (Color{1.0F, 128.0F / 255, 0.0F, 1.0F}));
  // The fourth pair is the alpha: hexadecimal 80 is 128, so 128/255.
  EXPECT_EQ(t.labelColors[1], (Color{0, 0, 0, 128.0F / 255}));
  EXPECT_EQ(t.spriteColors.size(), 1U);
  EXPECT_EQ(t.buttonColors.size(), 3U);
  EXPECT_EQ(t.emptyColor, (Color{10.0F / 255, 11.0F / 255, 12.0F / 255, 1}));  // lower case digits too
  EXPECT_EQ(t.backgroundColor, (Color{32.0F / 255, 32.0F / 255, 32.0F / 255, 240.0F / 255}));
  EXPECT_EQ(t.backgroundSprite, "DuskBack");
  EXPECT_TRUE(t.colorBlindSafe);
  // Without a picture collection the label has none; backgroundSprite may be left out.
  EXPECT_FALSE(c.themes[1]->label.collection.has_value());
  // The leading comma is cut together with the field, so the text stays valid JSON and only the
  // default of the missing flag is tested.
  assets.Write("Themes/ThemesCollectionPlain.json", Collection(Replace(kTheme, R"(, "colorBlindSafe": true)", "")));
  EXPECT_FALSE(ThemesCollection::Load("Themes/ThemesCollectionPlain").themes[0]->colorBlindSafe);
  assets.Write("Themes/ThemesCollectionBare.json",
               Collection(Replace(kTheme, R"(, "backgroundSprite": "DuskBack")", "")));
  EXPECT_EQ(ThemesCollection::Load("Themes/ThemesCollectionBare").themes[0]->backgroundSprite, "");
}

TEST(ThemesCollectionTest, FaultsNameTheFileAndTheField) {
  struct Case {
    const char* what;
    std::string text;
    const char* field;  // expected in the message besides the file name
  };
  const std::string t = kTheme;
  // Each row breaks one thing in an otherwise valid collection, so the reported field can only
  // come from that change. The key 4294967296 is 2^32, which would become 0 if it were cut to 32
  // bits instead of being refused. The duplicate name is blamed on the second theme, index 1.
  const Case cases[] = {
      {"not JSON", R"({"themes": [)", ""},
      {"not an object", "[]", ""},
      {"no theme list", "{}", "themes"},
      {"empty theme list", Collection(""), "themes"},
      {"theme not an object", Collection("7"), "themes[0]"},
      {"missing name", Collection(Replace(t, R"("name": "Dusk", )", "")), "themes[0].name"},
      {"empty name", Collection(Replace(t, R"("Dusk")", R"("")")), "themes[0].name"},
      {"duplicate name", Collection(t + "," + t), "themes[1].name"},
      {"key as text", Collection(Replace(t, R"("key": 3)", R"("key": "3")")), "themes[0].key"},
      {"key too large", Collection(Replace(t, R"("key": 3)", R"("key": 4294967296)")), "themes[0].key"},
      {"fractional key", Collection(Replace(t, R"("key": 3)", R"("key": 1.5)")), "themes[0].key"},
      {"missing price", Collection(Replace(t, R"("price": {"type": "Ads", "value": 2},)", "")), "themes[0].price"},
      {"unknown price type", Collection(Replace(t, R"("Ads")", R"("Gems")")), "themes[0].price.type"},
      {"negative price", Collection(Replace(t, R"("value": 2)", R"("value": -1)")), "themes[0].price.value"},
      {"unknown label type", Collection(Replace(t, R"("Sprite")", R"("Icon")")), "themes[0].label.labelType"},
      {"empty picture list", Collection(Replace(t, R"(["Pips01", "Pips02"])", "[]")), "themes[0].label.collection"},
      {"picture not a name", Collection(Replace(t, R"("Pips02")", "2")), "themes[0].label.collection[1]"},
      {"empty palette", Collection(Replace(t, R"(["#102030"])", "[]")), "themes[0].spriteColors"},
      {"palette not a list", Collection(Replace(t, R"(["#102030"])", R"("#102030")")), "themes[0].spriteColors"},
      {"missing palette", Collection(Replace(t, R"("buttonColors": ["#405060", "#708090", "#A0B0C0"],)", "")),
       "themes[0].buttonColors"},
      {"short colour", Collection(Replace(t, R"("#00000080")", R"("#12345")")), "themes[0].labelColors[1]"},
      {"colour without hash", Collection(Replace(t, R"("#A0B0C0")", R"("A0B0C0FF")")), "themes[0].buttonColors[2]"},
      {"colour with a non-hex digit", Collection(Replace(t, R"("#EEEEEE")", R"("#EEEEEG")")), "themes[0].text"},
      {"colour as a name", Collection(Replace(t, R"("#0a0B0c")", R"("red")")), "themes[0].emptyColor"},
      {"colour as a number", Collection(Replace(t, R"("#111111")", "17")), "themes[0].fieldColor"},
      {"missing background colour", Collection(Replace(t, R"("backgroundColor": "#202020F0", )", "")),
       "themes[0].backgroundColor"},
      {"background picture not a name", Collection(Replace(t, R"("DuskBack")", "true")), "themes[0].backgroundSprite"},
      {"colour-blind flag as text", Collection(Replace(t, R"("colorBlindSafe": true)", R"("colorBlindSafe": "yes")")),
       "themes[0].colorBlindSafe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempAssets assets;
    assets.Write("Themes/ThemesCollectionBad.json", c.text);
    // EXPECT_THROW would not give access to the message, hence the explicit try. The failure line
    // is reached only when Load returns normally.
    try {
      (void)ThemesCollection::Load("Themes/ThemesCollectionBad");
      ADD_FAILURE() << "no AssetError";
    } catch (const AssetError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Themes/ThemesCollectionBad.json"), std::string::npos) << message;
      // The colon closes the field path, so a message about themes[0].label.collection[1] does not
      // satisfy a case that expects themes[0].label.collection. For rows with an empty field this
      // asks only for a colon.
      EXPECT_NE(message.find(std::string(c.field) + ":"), std::string::npos) << message;
    }
  }
}

TEST(ThemesCollectionTest, AMissingFileIsAnAssetError) {
  test::TempAssets assets;
  // A caller can handle an absent file and a malformed one with the same exception type.
  EXPECT_THROW((void)ThemesCollection::Load("Themes/ThemesCollectionAbsent"), AssetError);
}

TEST(PaletteAtTest, ClampsTheIndexToThePalette) {
  const std::vector<int> palette = {10, 11, 12};
  const std::vector<int> single = {7};
  struct Case {
    int index;
    int expected;
    int expectedSingle;
  };
  // With three entries, -1 gives the first (10) and 3 gives the last (12); a palette of one
  // answers 7 for every index. The two extremes of int catch arithmetic on the index that would
  // overflow before clamping.
  const Case cases[] = {{-2147483647 - 1, 10, 7}, {-1, 10, 7}, {0, 10, 7}, {1, 11, 7}, {2, 12, 7}, {3, 12, 7},
                        {2147483647, 12, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PaletteAt(palette, c.index), c.expected);
    EXPECT_EQ(PaletteAt(single, c.index), c.expectedSingle);
  }
}

// ---------------------------------------------------------------- the game's own collection

struct Lab {
  // CIELAB coordinates: lightness from 0 for black to 100 for white, then the green to red and
  // blue to yellow axes, both near 0 for greys.
  double l, a, b;
};

// Decodes one sRGB channel in 0 ... 1 to linear light, with the standard's straight segment near
// black. Luminance, Lab and the deficiency matrices are defined on linear values, so each of them
// starts here; 0.9, for example, becomes about 0.787.
double Linear(float c) {
  const double v = c;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white has luminance 1 and black 0. Alpha is ignored.
double Luminance(const Color& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// The lighter colour goes on top, so the order of arguments does not matter. The result runs from
// 1 for equal luminance to 1.05 / 0.05 = 21 for black against white.
double ContrastRatio(const Color& x, const Color& y) {
  const double a = Luminance(x) + 0.05;
  const double b = Luminance(y) + 0.05;
  return a > b ? a / b : b / a;
}

// Goes from linear RGB through XYZ, scaled by the D65 white point, to Lab. The scaling makes white
// about 1 in x, y and z, and therefore lightness 100 with a and b near 0.
Lab ToLab(const Color& c) {
  const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  // The cube root is replaced by a straight line for very dark values. Both branches give 6/29 at
  // the threshold 216/24389, so there is no jump between them.
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Straight-line distance in Lab: symmetric, and 0 for equal colours, so a repeated palette entry
// fails any minimum distance. Alpha does not count.
double DeltaE(const Color& x, const Color& y) {
  const Lab p = ToLab(x), q = ToLab(y);
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// One look per value 2^1 … 2^60, so 60 colours per palette, all told apart at a glance (a
// CIE76 distance of 8 is about three times the smallest difference one sees).
constexpr std::size_t kLooks = 60;
constexpr double kMinDistance = 8.0;
// The brick text label is drawn in this grey whatever the theme; large bold digits need 3:1.
constexpr Color kBrickText{0.9F, 0.9F, 0.9F, 1};
constexpr double kMinContrast = 3.0;

// The shipped assets.
class ShippedAssetsTest : public ::testing::Test {
 protected:
  // The environment variable overrides the asset root; when it is unset or empty the current root
  // stays in use.
  void SetUp() override {
    const char* root = std::getenv("QUARROW_ASSETS_DIR");
    if (root != nullptr && *root != '\0') {
      Resources::SetRoot(root);
    }
  }
  void TearDown() override { Resources::SetRoot(previousRoot); }

  // Initialised when the fixture is constructed, before SetUp can change the root, so TearDown
  // puts back what the test found.
  std::string previousRoot = Resources::Root();
};

// Each game's own collection, by game id.
class CorvaneCollectionTest : public ShippedAssetsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The base class must set the root first, because the collection is loaded from it.
  void SetUp() override {
    ShippedAssetsTest::SetUp();
    themes = ThemesCollection::Load(std::string("Themes/ThemesCollection") + GetParam()).themes;
  }

  std::vector<ThemePtr> themes;
};

TEST_P(CorvaneCollectionTest, EveryBrickPaletteTellsEveryValueApart) {
  for (const ThemePtr& theme : themes) {
    // The entries refer to the theme's own vectors, which the loop's theme keeps alive; no palette
    // is copied.
    const struct {
      const char* name;
      const std::vector<Color>& colors;
    } palettes[] = {{"spriteColors", theme->spriteColors},
                    {"labelColors", theme->labelColors},
                    {"buttonColors", theme->buttonColors}};
    for (const auto& p : palettes) {
      SCOPED_TRACE(theme->name + " " + p.name);
      // A palette that is too short ends the test here, leaving later palettes and themes
      // unexamined in that run.
      ASSERT_GE(p.colors.size(), kLooks);
      for (std::size_t i = 0; i < p.colors.size(); ++i) {
        // Stopping below i visits each pair once and never compares a colour with itself; 60
        // colours make 60 * 59 / 2 = 1770 pairs.
        for (std::size_t j = 0; j < i; ++j) {
          EXPECT_GE(DeltaE(p.colors[i], p.colors[j]), kMinDistance) << "indices " << j << " and " << i;
        }
      }
    }
  }
}

// Colour vision deficiencies at full severity (Machado, Oliveira and Fernandes 2009), as
// matrices on linear RGB.
struct Deficiency {
  const char* name;
  // Rows are the resulting red, green and blue, columns the incoming ones. Each row adds up to 1
  // within rounding, so greys come through unchanged.
  double m[3][3];
};
constexpr Deficiency kDeficiencies[] = {
    {"protanopia", {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia", {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

// The colour as seen with the deficiency, back in sRGB.
Color Simulated(const Color& c, const Deficiency& d) {
  const double in[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    // The negative and larger-than-1 coefficients can leave the displayable range: under
    // protanopia pure blue gives red -0.204868 and pure green gives red 1.052583. Clamping turns
    // these into 0 and 1.
    const double v = std::clamp(d.m[i][0] * in[0] + d.m[i][1] * in[1] + d.m[i][2] * in[2], 0.0, 1.0);
    // Encodes back to sRGB, the inverse of Linear, because DeltaE decodes its arguments again.
    out[i] = static_cast<float>(v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
  }
  return {out[0], out[1], out[2], c.a};
}

// Whether the bricks of colour indices i and j carry the same mark besides their colour:
// the same picture in a picture theme, the same series bars under a text label.
bool SameSecondCue(const ThemePreset& theme, int i, int j) {
  // A picture theme without a collection falls through to the series comparison.
  if (theme.label.labelType == LabelType::Sprite && theme.label.collection) {
    // The lookup clamps, so indices beyond a short picture list all share the last picture and
    // count as having the same cue.
    return PaletteAt(theme.label.collection->sprites, i) == PaletteAt(theme.label.collection->sprites, j);
  }
  return PaletteSeries(i) == PaletteSeries(j);
}

// With a deficiency many colours of the palette look alike; two bricks stay apart when
// their colours do as seen, or else their second cue differs.
TEST_P(CorvaneCollectionTest, ColourBlindSafeThemesTellEveryValueApartWithEveryDeficiency) {
  // Counts the themes actually examined; without the check at the end, a collection with no
  // flagged theme would pass by testing nothing.
  int safe = 0;
  for (const ThemePtr& theme : themes) {
    if (!theme->colorBlindSafe) {
      continue;
    }
    ++safe;
    // PaletteAt would hide a short palette by repeating its last colour, so the size is checked
    // before the lookups.
    ASSERT_GE(theme->spriteColors.size(), kLooks);
    for (const Deficiency& d : kDeficiencies) {
      SCOPED_TRACE(theme->name + " " + d.name);
      for (int i = 0; i < static_cast<int>(kLooks); ++i) {
        for (int j = 0; j < i; ++j) {
          // A different second cue already separates the pair, whatever the colours look like.
          // Only pairs with the same picture or series must be told apart by the simulated
          // colours.
          if (!SameSecondCue(*theme, i, j)) {
            continue;
          }
          EXPECT_GE(
              DeltaE(Simulated(PaletteAt(theme->spriteColors, i), d), Simulated(PaletteAt(theme->spriteColors, j), d)),
              kMinDistance)
              << "indices " << j << " and " << i;
        }
      }
    }
  }
  EXPECT_GE(safe, 1);
}

// The series bars take the label's colour: they stay as visible as the label.
TEST_P(CorvaneCollectionTest, BrickLabelsStayReadableOnEveryBody) {
  for (const ThemePtr& theme : themes) {
    SCOPED_TRACE(theme->name);
    for (std::size_t i = 0; i < theme->spriteColors.size(); ++i) {
      const Color& body = theme->spriteColors[i];
      if (theme->label.labelType == LabelType::Text) {
        // With the text grey at luminance 0.787, a ratio of 3 needs a body of at most (0.787 +
        // 0.05) / 3 - 0.05, about 0.229. A lighter body cannot pass either, since even white
        // reaches only about 1.25.
        EXPECT_GE(ContrastRatio(kBrickText, body), kMinContrast) << "text on body " << i;
      } else {
        // Here the theme's own label colour for the same index is used, clamped when labelColors
        // is shorter than spriteColors.
        EXPECT_GE(ContrastRatio(PaletteAt(theme->labelColors, static_cast<int>(i)), body), kMinContrast)
            << "picture on body " << i;
      }
    }
    // 4.5:1 is the WCAG minimum for text of normal size, stricter than the 3:1 accepted for large
    // digits.
    EXPECT_GE(ContrastRatio(theme->text, theme->backgroundColor), 4.5) << "interface text on the background";
  }
}

TEST_P(CorvaneCollectionTest, PictureThemesHaveAPictureForEveryIndex) {
  int pictureThemes = 0;
  for (const ThemePtr& theme : themes) {
    if (theme->label.labelType != LabelType::Sprite) {
      continue;
    }
    ++pictureThemes;
    SCOPED_TRACE(theme->name);
    ASSERT_TRUE(theme->label.collection.has_value());
    const std::vector<std::string>& sprites = theme->label.collection->sprites;
    // With fewer pictures than looks, the clamped lookup would show the last picture for several
    // values.
    EXPECT_GE(sprites.size(), kLooks);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      EXPECT_TRUE(Resources::Exists("Sprites/" + sprites[i] + ".png")) << sprites[i];
      for (std::size_t j = 0; j < i; ++j) {
        // The names are compared, not the image contents: two files with the same drawing would
        // pass.
        EXPECT_NE(sprites[i], sprites[j]) << "indices " << j << " and " << i;
      }
    }
  }
  EXPECT_GE(pictureThemes, 1);
  // This loop covers text themes as well, since a background picture does not depend on the label
  // type. An empty name means the theme has none.
  for (const ThemePtr& theme : themes) {
    if (!theme->backgroundSprite.empty()) {
      EXPECT_TRUE(Resources::Exists("Sprites/" + theme->backgroundSprite + ".png")) << theme->name;
    }
  }
}

TEST_P(CorvaneCollectionTest, TheDefaultAndTheAccessibleThemesAreFreeAndTheOthersArePricedWithTheirOwnKeys) {
  ASSERT_GE(themes.size(), 2U);
  EXPECT_EQ(themes[0]->price.value, 0) << themes[0]->name;
  std::vector<int> keys;
  // Starts at 1 because the default theme is held only to its price; its key is neither
  // range-checked nor compared with the others.
  for (std::size_t i = 1; i < themes.size(); ++i) {
    SCOPED_TRACE(themes[i]->name);
    if (themes[i]->colorBlindSafe) {
      EXPECT_EQ(themes[i]->price.value, 0);
    } else {
      EXPECT_GT(themes[i]->price.value, 0);
    }
    // Keys 1 ... 7 name the theme achievements; two themes must not share one.
    EXPECT_GE(themes[i]->key, 1);
    EXPECT_LE(themes[i]->key, 7);
    // Compares with the keys of the themes before it. Distinct keys within 1 ... 7 leave room for
    // at most seven themes besides the default, eight in all.
    for (const int k : keys) {
      EXPECT_NE(k, themes[i]->key);
    }
    keys.push_back(themes[i]->key);
  }
}

// Every game ships a colour-blind-safe theme, and nobody pays for it; a collection fills at
// most the picker's eight tiles.
TEST_F(ShippedAssetsTest, EveryGameHasAFreeColourBlindSafeThemeAndAtMostEightThemes) {
  int collections = 0;
  // Scanning the directory finds every collection present, including one whose id is not in the
  // parameter list below. A missing Themes directory throws and fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Resources::Root()) / "Themes")) {
    const std::string file = entry.path().stem().string();
    // rfind with start position 0 can match only at the beginning, so this keeps files whose name
    // starts with ThemesCollection and ends in .json.
    if (file.rfind("ThemesCollection", 0) != 0 || entry.path().extension() != ".json") {
      continue;
    }
    ++collections;
    SCOPED_TRACE(file);
    const std::vector<ThemePtr> all = ThemesCollection::Load("Themes/" + file).themes;
    EXPECT_LE(all.size(), 8U);
    int accessible = 0;
    for (const ThemePtr& theme : all) {
      if (theme->colorBlindSafe) {
        ++accessible;
        EXPECT_EQ(theme->price.value, 0) << theme->name;
      }
    }
    EXPECT_GE(accessible, 1);
  }
  // Fails when the scan matched no file, for instance under a wrong asset root, where the checks
  // in the loop would never have run.
  EXPECT_GE(collections, 1);
}

// Each id completes the path Themes/ThemesCollection<id> and runs all the parameterised tests
// above. A new game's collection gets the palette, contrast, picture and price checks only once
// its id is added here.
INSTANTIATE_TEST_SUITE_P(EveryGame, CorvaneCollectionTest, ::testing::Values("Corvane", "Lumbra", "Fennick", "Tobrin"));

}  // namespace
}  // namespace quarrow
