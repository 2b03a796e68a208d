// The two drivers of the frame loop: a window on demand, and fixed headless frames.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/Script.h"
#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace quarrow {

namespace {

constexpr float kHeadlessFrameSeconds = 1.0F / 60;
// A frame after a hitch advances time by at most this much while things move.
constexpr double kMaxBusyFrameSeconds = 0.25;
// Frames may start this early under vsync, so waiting never costs a vertical blank.
constexpr double kVsyncSlackSeconds = 0.002;

// ---------------------------------------------------------------- headless

class HeadlessHost final : public ScriptHost {
 public:
  HeadlessHost(World& world, SdlOffscreen& offscreen) : world_(world), offscreen_(offscreen) {}
  void Frame() override { world_.Tick(kHeadlessFrameSeconds); }
  [[nodiscard]] bool QuitRequested() const override { return Application::IsQuitRequested(); }
  bool Screenshot(const std::string& path, std::string& error) override {
    world_.Render(offscreen_.backend());
    return offscreen_.SavePng(path, error);
  }

 private:
  World& world_;
  SdlOffscreen& offscreen_;
};

// Keeps stdout and stderr clean of information lines for the length of a headless run.
struct WarningsOnlyEcho {
  WarningsOnlyEcho() { Debug::SetEchoLevel(LogLevel::Warning); }
  ~WarningsOnlyEcho() { Debug::SetEchoLevel(LogLevel::Info); }
  WarningsOnlyEcho(const WarningsOnlyEcho&) = delete;
  WarningsOnlyEcho& operator=(const WarningsOnlyEcho&) = delete;
};

// ---------------------------------------------------------------- window

std::optional<KeyCode> MapKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    default:
      return std::nullopt;
  }
}

double NowSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void ReportNoDisplay(const std::string& reason) {
  std::cerr << "quarrow: no display available (" << reason << "); run with --headless\n";
}

class WindowFrontEnd {
 public:
  WindowFrontEnd(SDL_Window* window, SDL_Renderer* renderer, World& world, SdlRenderBackend& backend)
      : window_(window), renderer_(renderer), world_(world), backend_(backend) {
    SDL_RendererInfo info{};
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    refreshRate_ = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  }

  void Run() {
    lastTick_ = NowSeconds();
    while (!quit_) {
      WaitForNextFrame();
      if (quit_) {
        break;
      }
      Frame();
      if (Application::IsQuitRequested()) {
        break;
      }
    }
  }

 private:
  // Seconds between frame starts while frames run back to back.
  [[nodiscard]] double MinFrameInterval() const {
    const int target = Application::TargetFrameRate();
    if (target > 0 && target < refreshRate_) {
      return 1.0 / target;
    }
    const double interval = 1.0 / (target > 0 ? target : refreshRate_);
    return vsync_ ? interval - kVsyncSlackSeconds : interval;
  }

  // Handles events until the next frame is due: at once-ish when something moves or input
  // arrived, at the next timed deadline, or (with nothing scheduled) at the next input.
  void WaitForNextFrame() {
    for (;;) {
      std::optional<double> deadline;
      if (redraw_ || busy_) {
        deadline = lastTick_ + MinFrameInterval();
      } else if (next_) {
        deadline = lastTick_ + *next_;
      }
      const double remaining = deadline ? *deadline - NowSeconds() : 0;
      SDL_Event e;
      if (deadline && remaining * 1000 < 1) {
        while (SDL_PollEvent(&e) != 0) {
          Handle(e);
        }
        return;
      }
      const int got = deadline
                          ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min(std::ceil(remaining * 1000), 600000.0)))
                          : SDL_WaitEvent(&e);
      if (got != 0) {
        Handle(e);
      }
      if (quit_) {
        return;
      }
    }
  }

  void Frame() {
    const double now = NowSeconds();
    double dt = now - lastTick_;
    if (busy_) {
      dt = std::min(dt, kMaxBusyFrameSeconds);
    }
    lastTick_ = now;
    UpdateScreenSize();
    world_.Tick(static_cast<float>(dt));
    world_.Render(backend_);
    SDL_RenderPresent(renderer_);
    redraw_ = false;
    next_ = world_.SecondsUntilNextWork();
    busy_ = next_ && *next_ <= 0;
  }

  void UpdateScreenSize() {
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    if (outputW_ != screenW_ || outputH_ != screenH_) {
      screenW_ = outputW_;
      screenH_ = outputH_;
      SetScreenSize(screenW_, screenH_);
    }
  }

  [[nodiscard]] Vector2 MouseToScreen(int x, int y) const {
    return WindowPointToScreen({static_cast<float>(x), static_cast<float>(y)},
                               {static_cast<float>(windowW_), static_cast<float>(windowH_)},
                               {static_cast<float>(outputW_), static_cast<float>(outputH_)});
  }
  [[nodiscard]] Vector2 FingerToScreen(float x, float y) const {
    return WindowPointToScreen({x, y}, {1, 1}, {static_cast<float>(outputW_), static_cast<float>(outputH_)});
  }

  void Pointer(PointerAction action, Vector2 position) {
    world_.PostPointer(action, position);
    lastPointer_ = position;
    redraw_ = true;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (mouseDown_ || finger_) {
              Pointer(PointerAction::Up, lastPointer_);
            }
            mouseDown_ = false;
            finger_.reset();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !finger_) {
          UpdateScreenSize();
          mouseDown_ = true;
          Pointer(PointerAction::Down, MouseToScreen(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
          Pointer(PointerAction::Move, MouseToScreen(e.motion.x, e.motion.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (mouseDown_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          mouseDown_ = false;
          Pointer(PointerAction::Up, MouseToScreen(e.button.x, e.button.y));
        }
        break;
      // The engine follows one pointer: the first finger down, until it lifts.
      case SDL_FINGERDOWN:
        if (!finger_ && !mouseDown_) {
          UpdateScreenSize();
          finger_ = e.tfinger.fingerId;
          Pointer(PointerAction::Down, FingerToScreen(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (finger_ == e.tfinger.fingerId) {
          Pointer(PointerAction::Move, FingerToScreen(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERUP:
        if (finger_ == e.tfinger.fingerId) {
          finger_.reset();
          Pointer(PointerAction::Up, FingerToScreen(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat == 0) {
          if (const auto key = MapKey(e.key.keysym.sym)) {
            world_.PostKey(*key, e.type == SDL_KEYDOWN);
            redraw_ = true;
          }
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        backend_.ClearCaches();
        redraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
        redraw_ = true;
        break;
      default:
        break;
    }
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  World& world_;
  SdlRenderBackend& backend_;
  bool vsync_ = false;
  int refreshRate_ = 60;
  double lastTick_ = 0;
  bool quit_ = false;
  bool redraw_ = true;
  bool busy_ = false;
  std::optional<double> next_;
  int outputW_ = 0, outputH_ = 0, windowW_ = 0, windowH_ = 0;
  int screenW_ = 0, screenH_ = 0;
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;
  Vector2 lastPointer_;
};

// SDL objects of the window front end, released in the right order.
struct WindowResources {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~WindowResources() {
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
  }
};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The video drivers of the display named in the environment, or "" when none is. Without
// this, SDL falls back to other drivers when the named display is unreachable.
std::string DisplayDrivers() {
  const bool x11 = IsSet("DISPLAY");
  if (IsSet("WAYLAND_DISPLAY")) {
    return x11 ? "x11,wayland" : "wayland";
  }
  return x11 ? "x11" : "";
}

}  // namespace

int RunHeadlessWith(const Options& options, std::ostream& out, std::ostream& err) {
  std::optional<Script> script;
  if (!options.scriptPath.empty()) {
    std::string error;
    script = LoadScript(options.scriptPath, error);
    if (!script) {
      err << "quarrow: " << error << '\n';
      return 2;
    }
  }
  const WarningsOnlyEcho echo;
  Audio::UseDevice(nullptr);
  const std::unique_ptr<GameSession> session = StartGame(options, options.width, options.height, err);
  if (!session) {
    return 1;
  }
  std::string error;
  const std::unique_ptr<SdlOffscreen> offscreen =
      SdlOffscreen::Create(options.width, options.height, options.assetsDir, error);
  if (!offscreen) {
    err << "quarrow: " << error << '\n';
    return 1;
  }
  HeadlessHost host(*session->world, *offscreen);
  try {
    if (script) {
      const Vector2 screen{static_cast<float>(options.width), static_cast<float>(options.height)};
      if (const int status = RunScript(*script, host, screen, out, err); status != 0) {
        (void)SaveBeforeExit(*session, err);
        return status;
      }
    } else {
      for (int i = 0; i < options.frames && !host.QuitRequested(); ++i) {
        host.Frame();
      }
    }
    if (!options.screenshotPath.empty() && !host.Screenshot(options.screenshotPath, error)) {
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
  const std::string drivers = DisplayDrivers();
  if (drivers.empty()) {
    ReportNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return 1;
  }
  // Default priority: an SDL_VIDEODRIVER in the environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  // Touches arrive as finger events only, so one touch is not also a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    ReportNoDisplay(SDL_GetError());
    SDL_Quit();
    return 1;
  }
  WindowResources sdl;
  sdl.window = SDL_CreateWindow("Quarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl.window == nullptr) {
    std::cerr << "quarrow: cannot open a window: " << SDL_GetError() << '\n';
    return 1;
  }
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (sdl.renderer == nullptr) {
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdl.renderer == nullptr) {
    std::cerr << "quarrow: cannot draw in the window: " << SDL_GetError() << '\n';
    return 1;
  }
  int outputW = options.width;
  int outputH = options.height;
  SDL_GetRendererOutputSize(sdl.renderer, &outputW, &outputH);

  const std::unique_ptr<GameSession> session = StartGame(options, outputW, outputH, std::cerr);
  if (!session) {
    return 1;
  }
  SdlRenderBackend backend(sdl.renderer, options.assetsDir);
  const std::unique_ptr<SdlAudioDevice> audio = SdlAudioDevice::Open();
  Audio::UseDevice(audio.get());
  struct UninstallAudio {
    ~UninstallAudio() { Audio::UseDevice(nullptr); }
  } uninstallAudio;
  try {
    WindowFrontEnd(sdl.window, sdl.renderer, *session->world, backend).Run();
  } catch (const AssetError& e) {
    std::cerr << "quarrow: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace quarrow
