/*
 * Reads asset text from a root folder and builds object trees from registered templates. The root
 * and the template map sit in one store, made on first use and shared by the functions below.
 * Instantiate needs a current World and brackets the builder with BeginBuild and EndBuild on it.
 */
#include "platform/Resources.h"

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/World.h"
#include "platform/internal/EngineAccess.h"

namespace quarrow {

namespace fs = std::filesystem;

GameObject* Instantiate(const Template& t, GameObject* parent) {
  assert(t && "Instantiate of an empty template");
  World& w = World::Current();
  EngineAccess::BeginBuild(w);
  GameObject* root = nullptr;
  try {
    root = t(parent);
  } catch (...) {
    // A builder that throws must not leave the world building: every later object would
    // wait for an Awake that never comes.
    EngineAccess::EndBuild(w);
    throw;
  }
  EngineAccess::EndBuild(w);
  return root;
}

namespace Resources {

namespace {
struct Store {
  std::string root;
  std::map<std::string, Template, std::less<>> templates;
  Store() {
    // Read once, when the store is first touched; unset or empty gives "assets", relative to the
    // working directory. SetRoot replaces it later.
    const char* env = std::getenv("QUARROW_ASSETS_DIR");
    root = env != nullptr && *env != '\0' ? env : "assets";
  }
};
Store& store() {
  static Store s;
  return s;
}
fs::path FullPath(const std::string& path) { return fs::path(store().root) / path; }
}  // namespace

void SetRoot(const std::string& assetsDir) { store().root = assetsDir; }
const std::string& Root() { return store().root; }

std::string LoadText(const std::string& path) {
  const fs::path full = FullPath(path);
  std::error_code ec;
  // The error_code overload reports failure by returning false, so a bad path ends in AssetError
  // and not in a filesystem_error.
  if (!fs::is_regular_file(full, ec)) {
    throw AssetError("cannot read asset " + full.string());
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    throw AssetError("cannot read asset " + full.string());
  }
  // In blocks, not byte by byte: start-up reads every asset.
  std::string text;
  char block[8192];
  // The last block is usually short: read fails but gcount still tells what arrived. A file of
  // 10000 bytes gives 8192, then 1808, then 0, which ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    throw AssetError("cannot read asset " + full.string());
  }
  return text;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(FullPath(path), ec);
}

void RegisterTemplate(const std::string& name, Template t) {
  assert(t && "RegisterTemplate of an empty template");
  // A second registration under the same name replaces the first.
  store().templates[name] = std::move(t);
}

const Template& LoadTemplate(const std::string& name) {
  const auto it = store().templates.find(name);
  if (it == store().templates.end()) {
    throw AssetError("no template named " + name);
  }
  return it->second;
}

void ClearTemplates() { store().templates.clear(); }

}  // namespace Resources

}  // namespace quarrow
