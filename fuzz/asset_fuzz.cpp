// The readers of authored assets (game presets, theme collections, effects), with what the
// game does with an accepted one. The first byte picks the reader. The rest is the file
// when it is JSON; otherwise it is read as edits of the shipped asset of that kind (a
// value replaced, a key or an entry removed), so that most inputs reach the checks past
// the syntax.
// Whatever the text: nothing crashes or overflows; a refusal is an AssetError naming the
// file; an accepted preset builds a board that starts and draws; an accepted collection
// has themes with distinct names whose palettes can be looked up; an accepted effect
// plays and draws from its first frame to its last.
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordRoundTrip.h"
#include "app/CorvaneBoard.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Effect.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "platform/paint/Offscreen.h"
#include "progress/LevelType.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "themes/ThemeController.h"
#include "themes/ThemePreset.h"

namespace {

using namespace quarrow;
using quarrow::fuzz::Fail;
namespace fs = std::filesystem;
constexpr const char* kTarget = "asset_fuzz";
// A small screen: every pixel of it is drawn for each accepted asset.
constexpr int kWidth = 135;
constexpr int kHeight = 240;

// The shipped assets copied to a private folder, where the file under test is replaced.
struct Assets {
  Assets() {
    Debug::SetEchoLevel(LogLevel::Error);
    Audio::UseDevice(nullptr);
    Screen::Set(kWidth, kHeight);
    Screen::SetSafeArea({0, 0, kWidth, kHeight});
    std::string pattern = (fs::temp_directory_path() / "quarrow-asset-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      Fail(kTarget, "no temporary folder", pattern);
    }
    root = pattern;
    fs::copy(QUARROW_SOURCE_ASSETS_DIR, root, fs::copy_options::recursive);
    Resources::SetRoot(root.string());
    std::string error;
    store = KeyValueStore::Open(":memory:", error);
    offscreen = Offscreen::Create(kWidth, kHeight, root.string(), error);
    if (!store || !offscreen) {
      Fail(kTarget, "set-up failed", error);
    }
    PlayerPrefs::Use(store.get());
    Effects::Register("DestroyVFX");
    Effects::Register("CoinVFX");
    world = std::make_unique<World>();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject::Create("DifficultyManager")->AddComponent<DifficultyManager>();
  }
  ~Assets() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(root / file, std::ios::binary | std::ios::trunc) << text;
  }
  void Frame(float seconds) {
    world->Tick(seconds);
    world->Render(offscreen->backend());
  }

  fs::path root;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Offscreen> offscreen;
  std::unique_ptr<World> world;
  GameObject* canvas = nullptr;
};

Assets& TheAssets() {
  static Assets assets;
  return assets;
}

// Inputs per reader and how many were accepted, printed at exit with QUARROW_FUZZ_STATS set.
struct Tally {
  long inputs[3] = {};
  long accepted[3] = {};
  ~Tally() {
    if (std::getenv("QUARROW_FUZZ_STATS") != nullptr) {
      std::fprintf(stderr, "%s: presets %ld (%ld accepted), collections %ld (%ld), effects %ld (%ld)\n", kTarget,
                   inputs[0], accepted[0], inputs[1], accepted[1], inputs[2], accepted[2]);
    }
  }
};
Tally tally;

void ExpectNamed(const AssetError& e, const std::string& file, const std::string& text) {
  const std::string message = e.what();
  if (message.rfind(file + ": ", 0) != 0 || message.size() <= file.size() + 2) {
    Fail(kTarget, "a refusal does not name the file and a reason", text + "\n" + message);
  }
}

void GamePresetCase(Assets& a, const std::string& text) {
  const std::string file = "Games/Fuzz.json";
  a.Write(file, text);
  GamePresetValues preset;
  try {
    preset = LoadGamePreset("Fuzz");
  } catch (const AssetError& e) {
    ExpectNamed(e, file, text);
    return;
  }
  ++tally.accepted[0];
  ThemeController::ResetInstance();
  UserProgress::ResetCurrent();
  StorageKeys::ResetForTests();
  GameObject* board = Instantiate(MakeCorvaneBoardTemplate(preset), a.canvas);
  board->name = "Corvane";  // the game whose themes ship
  a.Frame(1.0F / 60);
  DestroyImmediate(board);
  a.world->Tick(1.0F / 60);
  (void)PlayerPrefs::Persisted(PlayerPrefs::DeleteKey("Corvane"));
}

void ThemesCase(Assets& a, const std::string& text) {
  const std::string file = "Themes/ThemesCollectionFuzz.json";
  a.Write(file, text);
  ThemesCollection collection;
  try {
    collection = ThemesCollection::Load("Themes/ThemesCollectionFuzz");
  } catch (const AssetError& e) {
    ExpectNamed(e, file, text);
    return;
  }
  ++tally.accepted[1];
  if (collection.themes.empty()) {
    Fail(kTarget, "a collection without themes was accepted", text);
  }
  std::set<std::string> names;
  for (const ThemePtr& theme : collection.themes) {
    if (!names.insert(theme->name).second) {
      Fail(kTarget, "two themes share a name", text);
    }
    for (const std::vector<Color>* palette : {&theme->labelColors, &theme->spriteColors, &theme->buttonColors}) {
      if (palette->empty()) {
        Fail(kTarget, "a theme with an empty palette was accepted", text);
      }
      for (const int index : {-1, 0, 10, 1 << 20}) {
        (void)PaletteAt(*palette, index);
      }
    }
    if (theme->label.collection && theme->label.collection->sprites.empty()) {
      Fail(kTarget, "a picture label without pictures was accepted", text);
    }
  }
}

void EffectCase(Assets& a, const std::string& text) {
  const std::string file = "Effects/Fuzz.json";
  a.Write(file, text);
  try {
    Effects::Register("Fuzz");
  } catch (const AssetError& e) {
    ExpectNamed(e, file, text);
    return;
  }
  ++tally.accepted[2];
  GameObject* effect = Instantiate(Resources::LoadTemplate("Fuzz"), a.canvas);
  auto* particles = effect->GetComponentInChildren<ParticleEffect>();
  const float duration = particles != nullptr ? particles->spec.duration : 1.0F;
  // Its first frame, its middle and its end: time is handed over in three big steps.
  for (const float t : {1.0F / 60, duration / 2, duration / 2}) {
    a.Frame(t);
  }
  DestroyImmediate(effect);
  a.world->Tick(1.0F / 60);
}

// Every value of a document that is not an object or an array, in document order.
void Leaves(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
  if (j.is_object() || j.is_array()) {
    for (auto& child : j) {
      Leaves(child, out);
    }
  } else {
    out.push_back(&j);
  }
}

// The shipped asset of the reader, changed by three-byte edits: which leaf, what to do,
// and a value.
std::string EditedAsset(int reader, const std::uint8_t* data, std::size_t size) {
  static const char* const kShipped[] = {"Games/Corvane.json", "Themes/ThemesCollectionCorvane.json",
                                         "Effects/CoinVFX.json"};
  static const std::vector<nlohmann::json> originals = [] {
    std::vector<nlohmann::json> docs;
    for (const char* file : kShipped) {
      docs.push_back(nlohmann::json::parse(Resources::LoadText(file)));
    }
    return docs;
  }();
  nlohmann::json doc = originals[static_cast<std::size_t>(reader)];
  // Mostly values an author might write, of the kind already there; some past the limits.
  constexpr double kNumbers[] = {0,   0.1,   0.25,   0.5,          1,        2,        3, 4, 10, 100, -1, 1e6,
                                 1e7, 1e300, -1e300, 2147483648.0, 1.0 / 60, 1.0 / 120};
  constexpr std::int64_t kIntegers[] = {0, 1, 2, 3, 5, 64, 1000, 1001, -1, 2147483647, 2147483648};
  const char* const kColours[] = {"#FFFFFF", "#000000AA", "#12AB9F", "#12345", "#GG0000"};
  const char* const kWords[] = {"", "Text", "Sprite", "Coins", "Ads", "Pips01", "Dusk", "Slate"};
  // One to three edits: few keep most results readable past the first check.
  const std::size_t edits = size == 0 ? 0 : 1 + data[0] % 3;
  for (std::size_t i = 1; i + 2 < size && i < 1 + 3 * edits; i += 3) {
    std::vector<nlohmann::json*> leaves;
    Leaves(doc, leaves);
    if (leaves.empty()) {
      break;
    }
    nlohmann::json& leaf = *leaves[data[i] % leaves.size()];
    const std::uint8_t how = data[i + 1];
    const std::uint8_t value = data[i + 2];
    if (how % 8 == 7) {  // now and then a value of another kind
      switch (value % 3) {
        case 0:
          leaf = nullptr;
          break;
        case 1:
          leaf = nlohmann::json::array();
          break;
        default:
          leaf = kWords[value % std::size(kWords)];
          break;
      }
    } else if (leaf.is_number_integer()) {
      leaf = kIntegers[value % std::size(kIntegers)];
    } else if (leaf.is_number()) {
      leaf = kNumbers[value % std::size(kNumbers)];
    } else if (leaf.is_string()) {
      const bool colour = leaf.get<std::string>().starts_with('#');
      leaf = colour ? kColours[value % std::size(kColours)] : kWords[value % std::size(kWords)];
    } else if (leaf.is_boolean()) {
      leaf = !leaf.get<bool>();
    }
  }
  return doc.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  Assets& assets = TheAssets();
  const int reader = data[0] % 3;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!nlohmann::json::accept(text)) {
    text = EditedAsset(reader, data + 1, size - 1);
  }
  ++tally.inputs[reader];
  switch (reader) {
    case 0:
      GamePresetCase(assets, text);
      break;
    case 1:
      ThemesCase(assets, text);
      break;
    default:
      EffectCase(assets, text);
      break;
  }
  return 0;
}
