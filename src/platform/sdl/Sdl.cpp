#define QUARROW_SDL_LOADER
#include "platform/sdl/Sdl.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/Threads.h"

namespace quarrow::sdl {

namespace {

struct Loader {
  std::mutex mutex;
  std::thread thread;  // loading ahead, while started and not yet waited for
  bool started = false;
  bool done = false;
  std::string error;
  FunctionTable table;
};

// Never destroyed: SDL may still be called while the process ends (a cached font closed by
// a destructor of static lifetime), and the libraries stay loaded to the end anyway.
Loader& TheLoader() {
  static auto* loader = new Loader();
  return *loader;
}

// At exit a loading thread nobody waited for (the run ended before it drew) is waited for,
// instead of leaving the process to end under it.
struct JoinAtExit {
  JoinAtExit() = default;
  JoinAtExit(const JoinAtExit&) = delete;
  JoinAtExit& operator=(const JoinAtExit&) = delete;
  ~JoinAtExit() {
    Loader& loader = TheLoader();
    const std::lock_guard lock(loader.mutex);
    if (loader.thread.joinable()) {
      loader.thread.join();
    }
  }
} joinAtExit;

// Opens both libraries
// and fills table; the reason on failure, else empty. The handles are kept to the end.
std::string LoadInto(FunctionTable& table) {
  void* sdl = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (sdl == nullptr) {
    return dlerror();
  }
  void* ttf = dlopen(kTtfLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (ttf == nullptr) {
    return dlerror();
  }
  std::string missing;
  auto find = [&](const char* name) -> void* {
    void* symbol = dlsym(std::string_view(name).starts_with("TTF_") ? ttf : sdl, name);
    if (symbol == nullptr && missing.empty()) {
      missing = std::string(name) + " is missing from the SDL libraries";
    }
    return symbol;
  };
#define QUARROW_SDL_FIND(name) table.name = reinterpret_cast<decltype(table.name)>(find(#name));
  QUARROW_SDL_FUNCTIONS(QUARROW_SDL_FIND)
#undef QUARROW_SDL_FIND
  return missing;
}

}  // namespace

void StartLoading() {
  Loader& loader = TheLoader();
  const std::lock_guard lock(loader.mutex);
  if (loader.started) {
    return;
  }
  loader.started = true;
  try {
    loader.thread = std::thread([&loader] { loader.error = LoadInto(loader.table); });
    StartAwayFromCaller(loader.thread.native_handle());
  } catch (const std::system_error&) {
    loader.started = false;  // no thread to be had: Load loads them itself
  }
}

bool Load(std::string& error) {
  Loader& loader = TheLoader();
  const std::lock_guard lock(loader.mutex);
  if (!loader.done) {
    if (loader.thread.joinable()) {
      loader.thread.join();
    } else {
      loader.error = LoadInto(loader.table);
    }
    loader.started = true;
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
