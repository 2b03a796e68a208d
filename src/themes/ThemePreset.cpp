#include "themes/ThemePreset.h"

#include <limits>
#include <set>

#include "platform/JsonRecord.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {

// Reads one collection file; every fault throws AssetError naming the file and the JSON
// path of the offending field ("themes[2].spriteColors[4]").
class CollectionReader {
 public:
  explicit CollectionReader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw AssetError(file_ + ": " + field + ": " + problem);
  }

  const Json& Member(const Json& obj, const std::string& path, const char* key) const {
    const auto it = obj.find(key);
    if (it == obj.end()) {
      Fail(path.empty() ? std::string(key) : path + "." + key, "missing");
    }
    return *it;
  }

  std::string String(const Json& v, const std::string& path) const {
    if (!v.is_string()) {
      Fail(path, "expected a string");
    }
    return v.get<std::string>();
  }

  std::int32_t Int32(const Json& v, const std::string& path) const {
    if (!v.is_number_integer()) {
      Fail(path, "expected an integer");
    }
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail(path, "out of range");
      }
      return static_cast<std::int32_t>(u);
    }
    const auto s = v.get<std::int64_t>();
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max()) {
      Fail(path, "out of range");
    }
    return static_cast<std::int32_t>(s);
  }

  const Json& Object(const Json& v, const std::string& path) const {
    if (!v.is_object()) {
      Fail(path, "expected an object");
    }
    return v;
  }

  const Json& NonEmptyArray(const Json& v, const std::string& path) const {
    if (!v.is_array()) {
      Fail(path, "expected an array");
    }
    if (v.empty()) {
      Fail(path, "must hold at least one entry");
    }
    return v;
  }

  Color ColorValue(const Json& v, const std::string& path) const {
    if (!v.is_string()) {
      Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    const std::string s = v.get<std::string>();
    const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    std::uint32_t bits = 0;
    if (shapeOk) {
      for (std::size_t i = 1; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0) {
          Fail(path, "\"" + s + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        bits = (bits << 4U) | static_cast<std::uint32_t>(d);
      }
    } else {
      Fail(path, "\"" + s + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    if (s.size() == 7) {
      bits = (bits << 8U) | 0xFFU;
    }
    const auto channel = [bits](unsigned shift) { return static_cast<float>((bits >> shift) & 0xFFU) / 255.0F; };
    return {channel(24), channel(16), channel(8), channel(0)};
  }

  std::vector<Color> Palette(const Json& theme, const std::string& path, const char* key) const {
    const std::string p = path + "." + key;
    const Json& arr = NonEmptyArray(Member(theme, path, key), p);
    std::vector<Color> out;
    out.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) {
      out.push_back(ColorValue(arr[i], p + "[" + std::to_string(i) + "]"));
    }
    return out;
  }

  Price ReadPrice(const Json& theme, const std::string& path) const {
    const std::string p = path + ".price";
    const Json& obj = Object(Member(theme, path, "price"), p);
    Price price;
    const std::string type = String(Member(obj, p, "type"), p + ".type");
    if (type == "Coins") {
      price.type = PriceType::Coins;
    } else if (type == "Ads") {
      price.type = PriceType::Ads;
    } else {
      Fail(p + ".type", "\"" + type + "\" is neither \"Coins\" nor \"Ads\"");
    }
    price.value = Int32(Member(obj, p, "value"), p + ".value");
    if (price.value < 0) {
      Fail(p + ".value", "must not be negative");
    }
    return price;
  }

  Label ReadLabel(const Json& theme, const std::string& path) const {
    const std::string p = path + ".label";
    const Json& obj = Object(Member(theme, path, "label"), p);
    Label label;
    const std::string type = String(Member(obj, p, "labelType"), p + ".labelType");
    if (type == "Text") {
      label.labelType = LabelType::Text;
    } else if (type == "Sprite") {
      label.labelType = LabelType::Sprite;
    } else {
      Fail(p + ".labelType", "\"" + type + "\" is neither \"Text\" nor \"Sprite\"");
    }
    if (const auto it = obj.find("collection"); it != obj.end() && !it->is_null()) {
      const std::string cp = p + ".collection";
      const Json& arr = NonEmptyArray(*it, cp);
      SpritesCollection sprites;
      for (std::size_t i = 0; i < arr.size(); ++i) {
        const std::string ip = cp + "[" + std::to_string(i) + "]";
        std::string name = String(arr[i], ip);
        if (name.empty()) {
          Fail(ip, "empty picture name");
        }
        sprites.sprites.push_back(std::move(name));
      }
      label.collection = std::move(sprites);
    }
    return label;
  }

  ThemePreset ReadTheme(const Json& v, const std::string& path) const {
    const Json& obj = Object(v, path);
    ThemePreset t;
    t.name = String(Member(obj, path, "name"), path + ".name");
    if (t.name.empty()) {
      Fail(path + ".name", "must not be empty");
    }
    t.key = Int32(Member(obj, path, "key"), path + ".key");
    t.price = ReadPrice(obj, path);
    t.label = ReadLabel(obj, path);
    t.labelColors = Palette(obj, path, "labelColors");
    t.spriteColors = Palette(obj, path, "spriteColors");
    t.buttonColors = Palette(obj, path, "buttonColors");
    t.emptyColor = ColorValue(Member(obj, path, "emptyColor"), path + ".emptyColor");
    t.fieldColor = ColorValue(Member(obj, path, "fieldColor"), path + ".fieldColor");
    t.text = ColorValue(Member(obj, path, "text"), path + ".text");
    t.backgroundColor = ColorValue(Member(obj, path, "backgroundColor"), path + ".backgroundColor");
    if (const auto it = obj.find("backgroundSprite"); it != obj.end() && !it->is_null()) {
      t.backgroundSprite = String(*it, path + ".backgroundSprite");
    }
    if (const auto it = obj.find("colorBlindSafe"); it != obj.end()) {
      if (!it->is_boolean()) {
        Fail(path + ".colorBlindSafe", "expected true or false");
      }
      t.colorBlindSafe = it->get<bool>();
    }
    return t;
  }

  ThemesCollection Read(const std::string& text) const {
    std::string error;
    const std::optional<Json> root = ParseJsonObject(text, error);
    if (!root) {
      throw AssetError(file_ + ": " + error);
    }
    const Json& arr = NonEmptyArray(Member(*root, "", "themes"), "themes");
    ThemesCollection out;
    std::set<std::string> names;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const std::string path = "themes[" + std::to_string(i) + "]";
      auto theme = std::make_shared<ThemePreset>(ReadTheme(arr[i], path));
      // The name is the purchase's item name and the stored choice: two themes sharing it
      // would be bought and chosen together.
      if (!names.insert(theme->name).second) {
        Fail(path + ".name", "\"" + theme->name + "\" is used twice");
      }
      out.themes.push_back(std::move(theme));
    }
    return out;
  }

 private:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
      return c - 'A' + 10;
    }
    return -1;
  }

  std::string file_;
};

}  // namespace

ThemesCollection ThemesCollection::Load(const std::string& resourcePath) {
  const ThemesCollection parsed = Resources::LoadParsed<ThemesCollection>(
      resourcePath + ".json",
      [](const std::string& text, const std::string& file) { return CollectionReader(file).Read(text); });
  // Themes are told apart by identity (the current one, a preview's): every load hands out
  // presets of its own.
  ThemesCollection collection;
  collection.themes.reserve(parsed.themes.size());
  for (const ThemePtr& theme : parsed.themes) {
    collection.themes.push_back(theme ? std::make_shared<const ThemePreset>(*theme) : nullptr);
  }
  return collection;
}

}  // namespace quarrow
