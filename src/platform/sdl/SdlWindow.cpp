#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/Application.h"
#include "platform/World.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace quarrow {

namespace {

// A frame after a hitch advances time by at most this much while things move.
constexpr double kMaxBusyFrameSeconds = 0.25;
// Frames may start this early under vsync, so waiting never costs a vertical blank.
constexpr double kVsyncSlackSeconds = 0.002;
// Three quarters of the 540 × 960 layout: its smallest text (14 units) stays 10.5 pixels
// high and a four-character brick label 18 pixels.
constexpr int kMinWindowWidth = 405;
constexpr int kMinWindowHeight = 720;

double NowSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void ReportNoDisplay(std::ostream& err, const std::string& reason) {
  err << "quarrow: no display available (" << reason << "); run with --headless\n";
}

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

struct SdlWindow::Impl {
  std::string assetsDir;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRenderBackend> backend;
  SdlInput input;
  bool vsync = false;
  int refreshRate = 60;
  double lastTick = 0;
  bool quit = false;
  bool redraw = true;
  bool busy = false;
  std::optional<double> next;
  int outputW = 0, outputH = 0, windowW = 0, windowH = 0;
  int screenW = 0, screenH = 0;

  ~Impl() {
    input.CloseControllers();
    backend.reset();  // its textures belong to the renderer
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
  }

  // Seconds between frame starts while frames run back to back.
  [[nodiscard]] double MinFrameInterval() const {
    const int target = Application::TargetFrameRate();
    if (target > 0 && target < refreshRate) {
      return 1.0 / target;
    }
    const double interval = 1.0 / (target > 0 ? target : refreshRate);
    return vsync ? interval - kVsyncSlackSeconds : interval;
  }

  // Handles events until the next frame is due: at once-ish when something moves or input
  // arrived, at the next timed deadline, or (with nothing scheduled) at the next input.
  void WaitForNextFrame(World& world) {
    for (;;) {
      std::optional<double> deadline;
      if (redraw || busy) {
        deadline = lastTick + MinFrameInterval();
      } else if (next) {
        deadline = lastTick + *next;
      }
      const double remaining = deadline ? *deadline - NowSeconds() : 0;
      SDL_Event e;
      if (deadline && remaining * 1000 < 1) {
        while (SDL_PollEvent(&e) != 0) {
          Handle(e, world);
        }
        return;
      }
      const int got = deadline
                          ? SDL_WaitEventTimeout(&e, static_cast<int>(std::min(std::ceil(remaining * 1000), 600000.0)))
                          : SDL_WaitEvent(&e);
      if (got != 0) {
        Handle(e, world);
      }
      if (quit) {
        return;
      }
    }
  }

  void Frame(World& world) {
    const double now = NowSeconds();
    double dt = now - lastTick;
    if (busy) {
      dt = std::min(dt, kMaxBusyFrameSeconds);
    }
    lastTick = now;
    UpdateScreenSize();
    world.Tick(static_cast<float>(dt));
    world.Render(*backend);
    SDL_RenderPresent(renderer);
    redraw = false;
    next = world.SecondsUntilNextWork();
    busy = next && *next <= 0;
  }

  void UpdateScreenSize() {
    SDL_GetRendererOutputSize(renderer, &outputW, &outputH);
    SDL_GetWindowSize(window, &windowW, &windowH);
    input.SetSizes({static_cast<float>(windowW), static_cast<float>(windowH)},
                   {static_cast<float>(outputW), static_cast<float>(outputH)});
    if (outputW != screenW || outputH != screenH) {
      screenW = outputW;
      screenH = outputH;
      SetScreenSize(screenW, screenH);
    }
  }

  void Handle(const SDL_Event& e, World& world) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        return;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            quit = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (input.Release(world)) {
              redraw = true;
            }
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            redraw = true;
            break;
          default:
            break;
        }
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_FINGERDOWN:
        UpdateScreenSize();  // a press lands where the window is now
        break;
      case SDL_RENDER_DEVICE_RESET:
        backend->ClearCaches();
        redraw = true;
        return;
      case SDL_RENDER_TARGETS_RESET:
        redraw = true;
        return;
      default:
        break;
    }
    if (input.Handle(e, world)) {
      redraw = true;
    }
  }
};

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::ostream& err) {
  const std::string drivers = DisplayDrivers();
  if (drivers.empty()) {
    ReportNoDisplay(err, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  // Default priority: an SDL_VIDEODRIVER in the environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  // Touches arrive as finger events only, so one touch is not also a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    ReportNoDisplay(err, SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  // Game controllers are optional: without that subsystem the game plays as before.
  (void)SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  auto impl = std::make_unique<Impl>();
  impl->assetsDir = settings.assetsDir;
  impl->window = SDL_CreateWindow("Quarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                  settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window == nullptr) {
    err << "quarrow: cannot open a window: " << SDL_GetError() << '\n';
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, kMinWindowWidth, kMinWindowHeight);
  impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (impl->renderer == nullptr) {
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (impl->renderer == nullptr) {
    err << "quarrow: cannot draw in the window: " << SDL_GetError() << '\n';
    return nullptr;
  }
  impl->outputW = settings.width;
  impl->outputH = settings.height;
  SDL_GetRendererOutputSize(impl->renderer, &impl->outputW, &impl->outputH);
  impl->backend = std::make_unique<SdlRenderBackend>(impl->renderer, settings.assetsDir);
  SDL_RendererInfo info{};
  impl->vsync = SDL_GetRendererInfo(impl->renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  impl->refreshRate =
      SDL_GetWindowDisplayMode(impl->window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

Vector2Int SdlWindow::ScreenSize() const { return {impl_->outputW, impl_->outputH}; }

void SdlWindow::Run(World& world) {
  Impl& w = *impl_;
  w.lastTick = NowSeconds();
  while (!w.quit) {
    w.WaitForNextFrame(world);
    if (w.quit) {
      break;
    }
    w.Frame(world);
    if (Application::IsQuitRequested()) {
      break;
    }
  }
}

bool SdlWindow::Screenshot(World& world, const std::string& path, std::string& error) {
  const std::unique_ptr<SdlOffscreen> offscreen =
      SdlOffscreen::Create(impl_->outputW, impl_->outputH, impl_->assetsDir, error);
  if (!offscreen) {
    return false;
  }
  world.Render(offscreen->backend());
  return offscreen->SavePng(path, error);
}

}  // namespace quarrow
