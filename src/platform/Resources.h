#pragma once
// The resource store: authored assets loaded by path from the assets folder, and
// templates (builders of object trees) registered by name.
#include <functional>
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

void RegisterTemplate(const std::string& name, Template t);
// The template registered under name; throws AssetError when there is none.
[[nodiscard]] const Template& LoadTemplate(const std::string& name);
void ClearTemplates();
}  // namespace Resources

}  // namespace quarrow
