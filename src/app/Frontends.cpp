// Start-up of the two front ends: the window, and fixed headless frames driven by a script.
#include "app/Frontends.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/Script.h"
#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/paint/Headless.h"
#include "platform/sdl/SdlWindow.h"

namespace quarrow {

namespace {

// Lets a script drive the same world and front end that RunHeadlessWith owns. It holds only
// references, so both must outlive it.
class HeadlessHost final : public ScriptHost {
 public:
  HeadlessHost(World& world, Headless& frontEnd) : world_(world), frontEnd_(frontEnd) {}
  void Frame() override { Headless::Frame(world_); }
  [[nodiscard]] bool QuitRequested() const override { return Application::IsQuitRequested(); }
  bool Screenshot(const std::string& path, std::string& error) override {
    return frontEnd_.Screenshot(world_, path, error);
  }

 private:
  World& world_;
  Headless& frontEnd_;
};

// Keeps stdout and stderr clean of information lines for the length of a headless run.
struct WarningsOnlyEcho {
  WarningsOnlyEcho() { Debug::SetEchoLevel(LogLevel::Warning); }
  // Sets Info outright instead of a remembered level, so these objects must not be nested: the
  // inner one's end would let information lines through again.
  ~WarningsOnlyEcho() { Debug::SetEchoLevel(LogLevel::Info); }
  WarningsOnlyEcho(const WarningsOnlyEcho&) = delete;
  WarningsOnlyEcho& operator=(const WarningsOnlyEcho&) = delete;
};

}  // namespace

// A script held in the options wins over a script path. The status is 2 when the script file can't
// be loaded, 1 when the start, an asset or the final screenshot fails, a failing script's own
// status, and otherwise what SaveBeforeExit returns.
int RunHeadlessWith(const Options& options, std::ostream& out, std::ostream& err) {
  std::optional<Script> script;
  if (options.script) {
    script = *options.script;
  } else if (!options.scriptPath.empty()) {
    std::string error;
    script = LoadScript(options.scriptPath, error);
    if (!script) {
      err << "quarrow: " << error << '\n';
      return 2;
    }
  }
  // Declared before the session, so it covers StartGame and, as locals are destroyed in reverse
  // order, the session's teardown too.
  const WarningsOnlyEcho echo;
  Audio::UseDevice(nullptr);
  const std::unique_ptr<GameSession> session = StartGame(options, options.width, options.height, err);
  if (!session) {
    return 1;
  }
  std::string error;
  const auto frontEnd = std::make_unique<Headless>(options.width, options.height, options.frames, options.assetsDir);
  World& world = *session->world;
  try {
    if (script) {
      HeadlessHost host(world, *frontEnd);
      const Vector2 screen{static_cast<float>(options.width), static_cast<float>(options.height)};
      // A failed script still gets its progress saved, but the result of that save is dropped so
      // that the script's status reaches the caller.
      if (const int status = RunScript(*script, host, screen, out, err); status != 0) {
        (void)SaveBeforeExit(*session, err);
        return status;
      }
    } else {
      frontEnd->Run(world);
    }
    // Taken after the last frame, so it shows the state the script or the plain run ended in.
    if (!options.screenshotPath.empty() && !frontEnd->Screenshot(world, options.screenshotPath, error)) {
      err << "quarrow: " << error << '\n';
      return 1;
    }
  } catch (const AssetError& e) {
    err << "quarrow: " << e.what() << '\n';
    return 1;
  }
  return SaveBeforeExit(*session, err);
}

int RunHeadless(const Options& options) { return RunHeadlessWith(options, std::cout, std::cerr); }

int RunWindow(const Options& options) {
  WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.assetsDir = options.assetsDir;
  settings.renderer = options.renderer;
  // Opened before the game because StartGame needs the size the window really got, which may
  // differ from the requested one. This order also destroys the session before the window.
  const std::unique_ptr<SdlWindow> window = SdlWindow::Open(settings, std::cerr);
  if (!window) {
    return 1;
  }
  const Vector2Int screen = window->ScreenSize();
  const std::unique_ptr<GameSession> session = StartGame(options, screen.x, screen.y, std::cerr);
  if (!session) {
    return 1;
  }
  try {
    window->Run(*session->world);
  } catch (const AssetError& e) {
    std::cerr << "quarrow: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace quarrow
