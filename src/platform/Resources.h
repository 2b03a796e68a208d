#pragma once
// The resource store: authored assets loaded by path from the assets folder, and
// templates (builders of object trees) registered by name.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace quarrow {

class GameObject;

// A template builds a fresh object tree under parent and returns its root.
using Template = std::function<GameObject*(GameObject* parent)>;

// Builds a copy of the template under parent. Awake/OnEnable of everything it creates run
// when the build ends, after all fields have been set.
GameObject* Instantiate(const Template& t, GameObject* parent);

// A missing or malformed authored asset: the game refuses to start. what() names the file.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace Resources {
void SetRoot(const std::string& assetsDir);
[[nodiscard]] const std::string& Root();
// The text of assets/<path> (path as given, e.g. "Themes/ThemesCollectionCorvane.json").
// Throws AssetError naming the file when it cannot be read.
[[nodiscard]] std::string LoadText(const std::string& path);
[[nodiscard]] bool Exists(const std::string& path);

// Parses path's text with parse, or hands back a copy of what the same text of the same
// file (under the same root) parsed to the last time: start-up reads some assets more than
// once (validated up front, then used by the scene). The text is read every time, so a
// changed file is always parsed again. An asset that fails to parse is not kept.
template <class T, class Parse>
[[nodiscard]] T LoadParsed(const std::string& path, Parse parse);

void RegisterTemplate(const std::string& name, Template t);
// The template registered under name; throws AssetError when there is none.
[[nodiscard]] const Template& LoadTemplate(const std::string& name);
void ClearTemplates();
template <class T, class Parse>
T LoadParsed(const std::string& path, Parse parse) {
  struct Parsed {
    std::string text;
    T value;
  };
  static std::mutex mutex;
  static std::map<std::string, Parsed, std::less<>> kept;  // by root + path
  std::string key = Root() + '\n' + path;
  std::string text = LoadText(path);
  {
    const std::lock_guard lock(mutex);
    if (const auto it = kept.find(key); it != kept.end() && it->second.text == text) {
      return it->second.value;
    }
  }
  T value = parse(text, path);
  const std::lock_guard lock(mutex);
  kept.insert_or_assign(std::move(key), Parsed{std::move(text), value});
  return value;
}
}  // namespace Resources

}  // namespace quarrow
