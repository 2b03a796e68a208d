/*
 * Turns booster and game JSON into checked presets that are loaded once and shared by address.
 * LoadGameBoosters has a game's list parsed, which calls LoadBoosterPreset for each name; on a
 * first request that hands the file's text to ParseBoosterPreset, which reads the fields through
 * Reader. A missing required field or an unfit value throws AssetError, so no half-filled preset
 * is cached.
 */
#include "boosters/BoosterPreset.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/JsonRecord.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {

constexpr std::int32_t kMaxCountToBuy = 1000;
constexpr std::int32_t kMaxPrice = 1000000;

struct TypeName {
  const char* name;
  BoosterType type;
};
// Names are matched exactly, case included. A new BoosterType needs a row here, or presets that
// use it are refused.
constexpr TypeName kTypes[] = {
    {"Undo", BoosterType::Undo},
    {"ClearBrick", BoosterType::ClearBrick},
    {"ClearNumber", BoosterType::ClearNumber},
    {"Explosion", BoosterType::Explosion},
    {"RemoveFigure", BoosterType::RemoveFigure},
    {"ClearHorizontalLine", BoosterType::ClearHorizontalLine},
    {"ClearVerticalLine", BoosterType::ClearVerticalLine},
    {"Booker", BoosterType::Booker},
};

// Checked access to one JSON file. It carries the file name so that errors can tell the file and,
// once the text has parsed, the field path.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw AssetError(file_ + ": " + field + ": " + problem);
  }
  Json Root(const std::string& text) const {
    std::string error;
    std::optional<Json> root = ParseJsonObject(text, error);
    if (!root) {
      throw AssetError(file_ + ": " + error);
    }
    return std::move(*root);
  }
  // Only key is looked up; path is for the message, such as "Price.value" for the key "value". The
  // result refers into obj, so obj must outlive it.
  const Json& Member(const Json& obj, const std::string& key, const std::string& path) const {
    const auto it = obj.find(key);
    if (it == obj.end()) {
      Fail(path, "missing");
    }
    return *it;
  }
  std::string String(const Json& v, const std::string& path) const {
    if (!v.is_string()) {
      Fail(path, "expected a string");
    }
    return v.get<std::string>();
  }
  std::int32_t Int(const Json& v, const std::string& path, std::int32_t min, std::int32_t max) const {
    if (!v.is_number_integer()) {
      Fail(path, "expected an integer");
    }
    // Read in 64 bits and narrowed only after the range check, so 4294967396 is reported instead
    // of wrapping round to 100.
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max) {
      Fail(path, "must lie in " + std::to_string(min) + " … " + std::to_string(max));
    }
    return static_cast<std::int32_t>(n);
  }

 private:
  std::string file_;
};

}  // namespace

BoosterPreset ParseBoosterPreset(const std::string& text, const std::string& file, const std::string& name) {
  const Reader r(file);
  const Json root = r.Root(text);
  BoosterPreset p;
  p.name = name;
  const std::string type = r.String(r.Member(root, "Type", "Type"), "Type");
  bool known = false;
  for (const TypeName& t : kTypes) {
    if (type == t.name) {
      p.Type = t.type;
      known = true;
    }
  }
  if (!known) {
    r.Fail("Type", "\"" + type + "\" is no booster type");
  }
  p.Icon = r.String(r.Member(root, "Icon", "Icon"), "Icon");
  p.Description = r.String(r.Member(root, "Description", "Description"), "Description");
  const Json& price = r.Member(root, "Price", "Price");
  if (!price.is_object()) {
    r.Fail("Price", "expected an object");
  }
  const std::string priceType = r.String(r.Member(price, "type", "Price.type"), "Price.type");
  if (priceType == "Coins") {
    p.Price.type = PriceType::Coins;
  } else if (priceType == "Ads") {
    p.Price.type = PriceType::Ads;
  } else {
    r.Fail("Price.type", "\"" + priceType + "\" is neither \"Coins\" nor \"Ads\"");
  }
  p.Price.value = r.Int(r.Member(price, "value", "Price.value"), "Price.value", 0, kMaxPrice);
  // Optional: left out, the pack holds 1 unit. A 0 is refused; OnBoosterPurchased adds one unit
  // per count and would add nothing.
  if (const auto it = root.find("CountToBuy"); it != root.end()) {
    p.CountToBuy = r.Int(*it, "CountToBuy", 1, kMaxCountToBuy);
  }
  return p;
}

const BoosterPreset& LoadBoosterPreset(const std::string& name) {
  static std::map<std::string, std::unique_ptr<const BoosterPreset>> cache;
  const std::string file = "Boosters/" + name + ".json";
  // The root is part of the key, so another assets folder loads its own presets and pointers to
  // the earlier ones stay valid.
  const std::string key = Resources::Root() + "/" + file;
  auto& slot = cache[key];
  if (!slot) {
    // If loading throws, the slot stays null and the next request tries again.
    slot = std::make_unique<const BoosterPreset>(ParseBoosterPreset(Resources::LoadText(file), file, name));
  }
  return *slot;
}

namespace {
// Order and repeats of the array are kept; a repeated name gives the same pointer twice. One bad
// name or preset fails the whole list.
std::vector<const BoosterPreset*> ParseGameBoosters(const std::string& text, const std::string& file) {
  const Reader r(file);
  const Json root = r.Root(text);
  std::vector<const BoosterPreset*> out;
  const auto it = root.find("boosters");
  if (it == root.end()) {
    return out;
  }
  if (!it->is_array()) {
    r.Fail("boosters", "expected an array of booster names");
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const std::string name = r.String((*it)[i], "boosters[" + std::to_string(i) + "]");
    // The name becomes part of a file path, so separators and dots are refused: "../Games/x" would
    // leave the Boosters folder.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
      r.Fail("boosters[" + std::to_string(i) + "]", "\"" + name + "\" is no booster name");
    }
    out.push_back(&LoadBoosterPreset(name));
  }
  return out;
}
}  // namespace

std::vector<const BoosterPreset*> LoadGameBoosters(const std::string& gameId) {
  // Start-up validates every game's list, and the scene reads its game's again.
  return Resources::LoadParsed<std::vector<const BoosterPreset*>>("Games/" + gameId + ".json", ParseGameBoosters);
}

}  // namespace quarrow
