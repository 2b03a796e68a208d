#define QUARROW_SDL_LOADER
#include "platform/sdl/Sdl.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quarrow::sdl {

namespace {

struct Loader {
  std::mutex mutex;
  bool done = false;
  std::string error;
  FunctionTable table;
};

// Never destroyed: SDL may still be called while the process ends (a device closed by a
// destructor of static lifetime), and the library stays loaded to the end anyway.
Loader& TheLoader() {
  static auto* loader = new Loader();
  return *loader;
}

// Opens the library (its handle kept to the end) and fills table; the reason on failure,
// else empty.
std::string LoadInto(FunctionTable& table) {
  void* sdl = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (sdl == nullptr) {
    return dlerror();
  }
  std::string missing;
  auto find = [&](const char* name) -> void* {
    void* symbol = dlsym(sdl, name);
    if (symbol == nullptr && missing.empty()) {
      missing = std::string(name) + " is missing from the SDL library";
    }
    return symbol;
  };
#define QUARROW_SDL_FIND(name) table.name = reinterpret_cast<decltype(table.name)>(find(#name));
  QUARROW_SDL_FUNCTIONS(QUARROW_SDL_FIND)
#undef QUARROW_SDL_FIND
  return missing;
}

}  // namespace

bool Load(std::string& error) {
  Loader& loader = TheLoader();
  const std::lock_guard lock(loader.mutex);
  if (!loader.done) {
    loader.error = LoadInto(loader.table);
    loader.done = true;
    if (loader.error.empty()) {
      detail::loaded.store(&loader.table, std::memory_order_release);
    }
  }
  if (!loader.error.empty()) {
    error = "cannot load SDL: " + loader.error;
    return false;
  }
  return true;
}

const FunctionTable& detail::LoadOrExit() {
  std::string error;
  if (!Load(error)) {
    std::fprintf(stderr, "quarrow: %s\n", error.c_str());
    std::_Exit(1);
  }
  return *loaded.load(std::memory_order_acquire);
}

}  // namespace quarrow::sdl
