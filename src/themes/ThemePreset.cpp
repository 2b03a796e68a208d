/*
 * Turns the JSON text of a theme collection into presets and rejects the whole file at its first
 * fault. Load passes the text to CollectionReader::Read, which walks the themes array and builds
 * each preset through ReadTheme, using small checkers that test one type or range and return the
 * value. A Where travels beside the values, linked to its parent's on the call stack, so a failure
 * can name its exact spot. The parsed presets are then copied one by one, so two loads never share
 * an object.
 */
#include "themes/ThemePreset.h"

#include <limits>
#include <set>

#include "platform/JsonRecord.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {

// Where a value sits in the file ("themes[2].spriteColors[4]"): a chain of members and
// entries, spelled out only when a fault is reported.
struct Where {
  // Not owned: the parent must outlive this link, which is why readers keep each level in a local
  // while its children are in use. Null marks the root.
  const Where* parent = nullptr;
  const char* key = nullptr;  // a member of the parent, or else
  std::size_t index = 0;      // an entry of the parent array

  // Both makers store the address of this object, so a result must not be kept once it is gone.
  [[nodiscard]] Where Member(const char* name) const { return {this, name, 0}; }
  [[nodiscard]] Where Entry(std::size_t i) const { return {this, nullptr, i}; }

  [[nodiscard]] std::string Text() const {
    if (parent == nullptr) {
      return key != nullptr ? key : "";
    }
    // Builds the path from the root down: "themes", then "themes[2]", then
    // "themes[2].spriteColors", then "themes[2].spriteColors[4]".
    std::string text = parent->Text();
    if (key != nullptr) {
      return text.empty() ? std::string(key) : text + "." + key;
    }
    return text + "[" + std::to_string(index) + "]";
  }
};

// Reads one collection file; every fault throws AssetError naming the file and the JSON
// path of the offending field ("themes[2].spriteColors[4]").
class CollectionReader {
 public:
  explicit CollectionReader(std::string file) : file_(std::move(file)) {}

  // Callers count on this not returning: Member, for one, dereferences its iterator right after
  // the check.
  [[noreturn]] void Fail(const Where& where, const std::string& problem) const {
    throw AssetError(file_ + ": " + where.Text() + ": " + problem);
  }

  // The name looked up is where.key, so lookup and error path cannot differ; where must come from
  // Where::Member or a keyed root, as an entry has no key. The result refers into obj and lives no
  // longer than it.
  const Json& Member(const Json& obj, const Where& where) const {
    const auto it = obj.find(where.key);
    if (it == obj.end()) {
      Fail(where, "missing");
    }
    return *it;
  }

  const std::string& String(const Json& v, const Where& where) const {
    if (!v.is_string()) {
      Fail(where, "expected a string");
    }
    return v.get_ref<const std::string&>();
  }

  std::int32_t Int32(const Json& v, const Where& where) const {
    // A number held as floating point is refused, not rounded.
    if (!v.is_number_integer()) {
      Fail(where, "expected an integer");
    }
    if (v.is_number_unsigned()) {
      // Read at full 64-bit width before the comparison, so 3000000000 is reported as out of range
      // instead of wrapping to a negative number.
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail(where, "out of range");
      }
      return static_cast<std::int32_t>(u);
    }
    const auto s = v.get<std::int64_t>();
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max()) {
      Fail(where, "out of range");
    }
    return static_cast<std::int32_t>(s);
  }

  const Json& Object(const Json& v, const Where& where) const {
    if (!v.is_object()) {
      Fail(where, "expected an object");
    }
    return v;
  }

  // Later code leans on this check: PaletteAt needs at least one colour, and the theme controller
  // takes the first theme without testing for one.
  const Json& NonEmptyArray(const Json& v, const Where& where) const {
    if (!v.is_array()) {
      Fail(where, "expected an array");
    }
    if (v.empty()) {
      Fail(where, "must hold at least one entry");
    }
    return v;
  }

  Color ColorValue(const Json& v, const Where& where) const {
    if (!v.is_string()) {
      Fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    const std::string& s = v.get_ref<const std::string&>();
    // The length is tested first, so s[0] is read only from a string that has it; 7 and 9 count
    // the leading "#".
    const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    std::uint32_t bits = 0;
    if (shapeOk) {
      for (std::size_t i = 1; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0) {
          Fail(where, "\"" + s + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        // Each digit pushes the earlier ones up by four bits, so eight digits fill the 32 bits
        // exactly.
        bits = (bits << 4U) | static_cast<std::uint32_t>(d);
      }
    } else {
      Fail(where, "\"" + s + "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    // Six digits get an opaque alpha, which puts red in the top byte for both forms: "#FF8000"
    // becomes 0xFF8000FF, read as 1, about 0.502, 0 and 1.
    if (s.size() == 7) {
      bits = (bits << 8U) | 0xFFU;
    }
    const auto channel = [bits](unsigned shift) { return static_cast<float>((bits >> shift) & 0xFFU) / 255.0F; };
    return {channel(24), channel(16), channel(8), channel(0)};
  }

  std::vector<Color> Palette(const Json& theme, const Where& owner, const char* key) const {
    // Named and kept because the Where of each entry below points to it.
    const Where where = owner.Member(key);
    const Json& arr = NonEmptyArray(Member(theme, where), where);
    std::vector<Color> out;
    out.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) {
      out.push_back(ColorValue(arr[i], where.Entry(i)));
    }
    return out;
  }

  Color ColorMember(const Json& theme, const Where& owner, const char* key) const {
    const Where where = owner.Member(key);
    return ColorValue(Member(theme, where), where);
  }

  Price ReadPrice(const Json& theme, const Where& owner) const {
    const Where where = owner.Member("price");
    const Json& obj = Object(Member(theme, where), where);
    Price price;
    const Where typeWhere = where.Member("type");
    const std::string& type = String(Member(obj, typeWhere), typeWhere);
    // The match is exact, so "coins" in lower case fails.
    if (type == "Coins") {
      price.type = PriceType::Coins;
    } else if (type == "Ads") {
      price.type = PriceType::Ads;
    } else {
      Fail(typeWhere, "\"" + type + "\" is neither \"Coins\" nor \"Ads\"");
    }
    const Where valueWhere = where.Member("value");
    price.value = Int32(Member(obj, valueWhere), valueWhere);
    // Zero is allowed and makes a theme free in the picker.
    if (price.value < 0) {
      Fail(valueWhere, "must not be negative");
    }
    return price;
  }

  Label ReadLabel(const Json& theme, const Where& owner) const {
    const Where where = owner.Member("label");
    const Json& obj = Object(Member(theme, where), where);
    Label label;
    const Where typeWhere = where.Member("labelType");
    const std::string& type = String(Member(obj, typeWhere), typeWhere);
    if (type == "Text") {
      label.labelType = LabelType::Text;
    } else if (type == "Sprite") {
      label.labelType = LabelType::Sprite;
    } else {
      Fail(typeWhere, "\"" + type + "\" is neither \"Text\" nor \"Sprite\"");
    }
    // Missing and null both leave the collection unset, whatever the labelType; once given, it
    // must be an array with at least one name.
    if (const auto it = obj.find("collection"); it != obj.end() && !it->is_null()) {
      const Where collectionWhere = where.Member("collection");
      const Json& arr = NonEmptyArray(*it, collectionWhere);
      SpritesCollection sprites;
      for (std::size_t i = 0; i < arr.size(); ++i) {
        const Where entry = collectionWhere.Entry(i);
        const std::string& name = String(arr[i], entry);
        if (name.empty()) {
          Fail(entry, "empty picture name");
        }
        sprites.sprites.push_back(name);
      }
      // Assigned only after all names have passed, and the emptied local is not used again.
      label.collection = std::move(sprites);
    }
    return label;
  }

  // Fields are checked in this order, so a theme with several faults reports the first one met
  // here.
  ThemePreset ReadTheme(const Json& v, const Where& where) const {
    const Json& obj = Object(v, where);
    ThemePreset t;
    const Where nameWhere = where.Member("name");
    t.name = String(Member(obj, nameWhere), nameWhere);
    if (t.name.empty()) {
      Fail(nameWhere, "must not be empty");
    }
    const Where keyWhere = where.Member("key");
    t.key = Int32(Member(obj, keyWhere), keyWhere);
    t.price = ReadPrice(obj, where);
    t.label = ReadLabel(obj, where);
    t.labelColors = Palette(obj, where, "labelColors");
    t.spriteColors = Palette(obj, where, "spriteColors");
    t.buttonColors = Palette(obj, where, "buttonColors");
    t.emptyColor = ColorMember(obj, where, "emptyColor");
    t.fieldColor = ColorMember(obj, where, "fieldColor");
    t.text = ColorMember(obj, where, "text");
    t.backgroundColor = ColorMember(obj, where, "backgroundColor");
    // Missing, null and an empty string all end as an empty name, meaning no picture.
    if (const auto it = obj.find("backgroundSprite"); it != obj.end() && !it->is_null()) {
      t.backgroundSprite = String(*it, where.Member("backgroundSprite"));
    }
    // Unlike backgroundSprite, an explicit null is refused here; only leaving the field out gives
    // the default.
    if (const auto it = obj.find("colorBlindSafe"); it != obj.end()) {
      if (!it->is_boolean()) {
        Fail(where.Member("colorBlindSafe"), "expected true or false");
      }
      t.colorBlindSafe = it->get<bool>();
    }
    return t;
  }

  ThemesCollection Read(const std::string& text) const {
    std::string error;
    const std::optional<Json> root = ParseJsonObject(text, error);
    // A fault of the text as a whole has no field to point at, so the message carries the parser's
    // error instead of a path.
    if (!root) {
      throw AssetError(file_ + ": " + error);
    }
    // The root link has a key but no parent, so paths begin with "themes" and no leading dot.
    const Where themesWhere{nullptr, "themes", 0};
    const Json& arr = NonEmptyArray(Member(*root, themesWhere), themesWhere);
    ThemesCollection out;
    out.themes.reserve(arr.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const Where where = themesWhere.Entry(i);
      auto theme = std::make_shared<ThemePreset>(ReadTheme(arr[i], where));
      // The name is the purchase's item name and the stored choice: two themes sharing it
      // would be bought and chosen together.
      if (!names.insert(theme->name).second) {
        Fail(where.Member("name"), "\"" + theme->name + "\" is used twice");
      }
      out.themes.push_back(std::move(theme));
    }
    return out;
  }

 private:
  // Gives 0 to 15 for either letter case ('b' is 98 - 97 + 10 = 11) and -1 for anything else,
  // which ColorValue turns into an error.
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

  // Used only to begin error messages.
  std::string file_;
};

}  // namespace

// Takes the path without its extension, as ".json" is added here. A fault found by the reader
// leaves as an AssetError before anything is copied.
ThemesCollection ThemesCollection::Load(const std::string& resourcePath) {
  const ThemesCollection parsed = Resources::LoadParsed<ThemesCollection>(
      resourcePath + ".json",
      [](const std::string& text, const std::string& file) { return CollectionReader(file).Read(text); });
  // Themes are told apart by identity (the current one, a preview's): every load hands out
  // presets of its own.
  ThemesCollection collection;
  collection.themes.reserve(parsed.themes.size());
  for (const ThemePtr& theme : parsed.themes) {
    // Copies the preset itself, not the pointer, so its strings and palettes are duplicated too.
    // ThemePanel::ThemeToKeep relies on this when it looks for a remembered theme by pointer.
    collection.themes.push_back(theme ? std::make_shared<const ThemePreset>(*theme) : nullptr);
  }
  return collection;
}

}  // namespace quarrow
