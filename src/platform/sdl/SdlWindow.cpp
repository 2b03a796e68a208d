#include "platform/sdl/SdlWindow.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/paint/Offscreen.h"
#include "platform/paint/PaintBackend.h"
#include "platform/paint/Repainter.h"
#include "platform/sdl/Sdl.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderBackend.h"

namespace quarrow {

namespace {

// A frame after a hitch advances time by at most this much while things move.
constexpr double kMaxBusyFrameSeconds = 0.25;
// Frames may start this early under vsync, so waiting never costs a vertical blank.
constexpr double kVsyncSlackSeconds = 0.002;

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

// Where the window's frames are drawn and how they reach the screen.
class Canvas {
 public:
  virtual ~Canvas() = default;
  [[nodiscard]] virtual RenderPath Path() const = 0;
  // The drawable size in pixels.
  [[nodiscard]] virtual Vector2Int OutputSize() = 0;
  // Draws world's frame and shows it.
  virtual void Present(World& world) = 0;
  // Textures were lost (the renderer's device was reset).
  virtual void DropCaches() = 0;
  // The window's contents were lost on screen: the next Present shows all of them.
  virtual void Exposed() {}
  [[nodiscard]] virtual bool VSync() const { return false; }
};

class GpuCanvas final : public Canvas {
 public:
  GpuCanvas(SDL_Renderer* renderer, const std::string& assetsDir)
      : renderer_(renderer), backend_(std::make_unique<SdlRenderBackend>(renderer, assetsDir)) {
    SDL_RendererInfo info{};
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  ~GpuCanvas() override {
    backend_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
  }
  GpuCanvas(const GpuCanvas&) = delete;
  GpuCanvas& operator=(const GpuCanvas&) = delete;

  [[nodiscard]] RenderPath Path() const override { return RenderPath::Gpu; }
  [[nodiscard]] Vector2Int OutputSize() override {
    Vector2Int size;
    SDL_GetRendererOutputSize(renderer_, &size.x, &size.y);
    return size;
  }
  void Present(World& world) override {
    world.Render(*backend_);
    SDL_RenderPresent(renderer_);
  }
  void DropCaches() override { backend_->ClearCaches(); }
  [[nodiscard]] bool VSync() const override { return vsync_; }

 private:
  SDL_Renderer* renderer_;
  std::unique_ptr<SdlRenderBackend> backend_;
  bool vsync_ = false;
};

// The game's own painter on the window's pixels, shown with SDL_UpdateWindowSurface. The
// window surface is replaced whenever the window changes size, and everything drawing into
// it with it.
class PainterCanvas final : public Canvas {
 public:
  PainterCanvas(SDL_Window* window, std::string assetsDir) : window_(window), assetsDir_(std::move(assetsDir)) {}
  ~PainterCanvas() override { Release(); }
  PainterCanvas(const PainterCanvas&) = delete;
  PainterCanvas& operator=(const PainterCanvas&) = delete;

  // False when the window offers no surface.
  bool Bind() {
    // The window's own pixels, not a texture of an accelerated renderer behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
      Release();
      return false;
    }
    if (surface == surface_ && backend_ && surface->w == width_ && surface->h == height_) {
      return true;
    }
    Release();
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    // The painter writes 0x00RRGGBB pixels; other window formats, and a surface that must be
    // locked to be written, get a copy of our own converted on show.
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
      frame_ = Bitmap::Borrow(static_cast<std::uint32_t*>(surface->pixels), width_, height_, surface->pitch / 4, false);
    } else {
      frame_ = Bitmap::Filled(width_, height_, false, 0);
      if (!frame_.empty()) {
        own_ = SDL_CreateRGBSurfaceWithFormatFrom(frame_.Row(0), width_, height_, 32, frame_.stride() * 4,
                                                  SDL_PIXELFORMAT_RGB888);
      }
      if (own_ == nullptr) {
        return false;
      }
    }
    if (frame_.empty()) {
      return false;
    }
    backend_ = std::make_unique<PaintBackend>(frame_, assetsDir_);
    repainter_ = std::make_unique<Repainter>(*backend_);
    showAll_ = true;
    return true;
  }

  [[nodiscard]] RenderPath Path() const override { return RenderPath::Painter; }
  [[nodiscard]] Vector2Int OutputSize() override {
    Bind();
    return {width_, height_};
  }
  void Present(World& world) override {
    if (!Bind()) {
      return;
    }
    const std::vector<PixelRect>& changed = repainter_->Draw(world);
    rects_.clear();
    for (const PixelRect& r : changed) {
      rects_.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    }
    if (own_ != nullptr) {
      for (SDL_Rect& r : rects_) {
        SDL_Rect to = r;
        SDL_BlitSurface(own_, &r, surface_, &to);
      }
    }
    if (showAll_) {
      SDL_UpdateWindowSurface(window_);
      showAll_ = false;
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
  }
  void DropCaches() override {
    if (backend_) {
      backend_->ClearCaches();
    }
  }
  void Exposed() override { showAll_ = true; }

 private:
  void Release() {
    repainter_.reset();
    backend_.reset();
    if (own_ != nullptr) {
      SDL_FreeSurface(own_);
      own_ = nullptr;
    }
    frame_ = Bitmap();
    surface_ = nullptr;  // owned by the window
  }

  SDL_Window* window_;
  std::string assetsDir_;
  SDL_Surface* surface_ = nullptr;
  Bitmap frame_;                // the window surface's pixels, or those of a copy of our own
  SDL_Surface* own_ = nullptr;  // that copy, converted to the window's format on show
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<PaintBackend> backend_;
  std::unique_ptr<Repainter> repainter_;
  std::vector<SDL_Rect> rects_;
  bool showAll_ = true;
};

// The device behind an accelerated renderer: OpenGL's GL_RENDERER when it is an OpenGL
// one (its context is current once it exists), else the renderer's own name.
std::string DeviceName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) {
    return "";
  }
  const std::string name = info.name != nullptr ? info.name : "";
  if (name.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext() != nullptr) {
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    if (auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      if (const unsigned char* device = getString(kGlRenderer)) {
        return reinterpret_cast<const char*>(device);
      }
    }
  }
  return name;
}

// The device of the accelerated renderer a window would get, asked in a child process so
// that a rasteriser on the CPU, once loaded, does not stay in this one (llvmpipe keeps a
// pool of threads and some 70 MiB). nullopt when there is none or the child fails.
// Runs before SDL starts here: the child must not share this process's display connection.
std::optional<std::string> ProbeAcceleratedDevice(const std::string& drivers) {
  constexpr int kTimeoutMs = 5000;
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(fds[0]);
    std::string answer;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
          answer = "=" + DeviceName(renderer);
        }
      }
    }
    const ssize_t written = write(fds[1], answer.data(), answer.size());
    _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string answer;
  pollfd waitFor{fds[0], POLLIN, 0};
  char buffer[256];
  while (poll(&waitFor, 1, kTimeoutMs) > 0) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  kill(child, SIGKILL);  // harmless once it has ended; ends one that hangs
  int status = 0;
  waitpid(child, &status, 0);
  if (answer.empty() || answer[0] != '=') {
    return std::nullopt;
  }
  return answer.substr(1);
}

// Whether the machine has a device an accelerated renderer could run on: a DRM node, or
// NVIDIA's own. Without one, OpenGL can only be a rasteriser on the CPU.
bool HasGpuDevice() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) {
      return true;
    }
  }
  return std::filesystem::exists("/dev/nvidia0", ignored);
}

std::int64_t MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame figures for benchmarks, kept only when QUARROW_FRAME_REPORT names a file.
struct FrameReport {
  std::string path;
  std::string device;
  std::int64_t firstShownNs = 0;
  std::vector<double> frameCpuSeconds;
  std::optional<std::size_t> firstKeyFrame;  // the frame that handled the first key press

  void KeyPressed() {
    if (!firstKeyFrame) {
      firstKeyFrame = frameCpuSeconds.size();
    }
  }

  // The first frame (which rasterises every text once) counts as start-up, not play. Each
  // frame's CPU time is listed too, with the index of the first key press's frame (-1 with
  // none), so that play can be told from start-up.
  void Write(RenderPath renderPath) const {
    std::ofstream out(path);
    std::vector<double> sorted(frameCpuSeconds.begin() + (frameCpuSeconds.empty() ? 0 : 1), frameCpuSeconds.end());
    std::sort(sorted.begin(), sorted.end());
    const double busiest = sorted.empty() ? 0 : sorted.back();
    const double p99 = sorted.empty() ? 0 : sorted[(sorted.size() - 1) * 99 / 100];
    out << "path=" << (renderPath == RenderPath::Gpu ? "gpu" : "painter") << '\n'
        << "device=" << device << '\n'
        << "first_frame_shown_ns=" << firstShownNs << '\n'
        << "first_frame_cpu_us=" << (frameCpuSeconds.empty() ? 0 : frameCpuSeconds.front() * 1e6) << '\n'
        << "frames=" << sorted.size() << '\n'
        << "busiest_frame_cpu_us=" << busiest * 1e6 << '\n'
        << "p99_frame_cpu_us=" << p99 * 1e6 << '\n'
        << "first_key_frame=" << (firstKeyFrame ? static_cast<long long>(*firstKeyFrame) : -1LL) << '\n'
        << "frame_cpu_us=";
    for (std::size_t i = 0; i < frameCpuSeconds.size(); ++i) {
      out << (i == 0 ? "" : ",") << frameCpuSeconds[i] * 1e6;
    }
    out << '\n';
  }
};

}  // namespace

struct SdlWindow::Impl {
  std::string assetsDir;
  SDL_Window* window = nullptr;
  std::unique_ptr<Canvas> canvas;
  std::optional<FrameReport> report;
  bool wantSound = false;
  std::unique_ptr<SdlAudioDevice> audio;
  SdlInput input;
  bool vsync = false;
  int refreshRate = 60;
  double lastTick = 0;
  bool quit = false;
  bool redraw = true;
  bool busy = false;
  std::optional<double> next;
  int outputW = 0, outputH = 0, windowW = 0, windowH = 0;
  bool minimumSet = false;  // KeepReadable
  bool minimumLandscape = false;
  int screenW = 0, screenH = 0;

  ~Impl() {
    input.CloseControllers();
    if (report && canvas) {
      report->Write(canvas->Path());
    }
    canvas.reset();
    if (audio) {
      Audio::UseDevice(nullptr);
      audio.reset();
    }
    Audio::SetUnavailable(false);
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
    const double cpuStart = report ? ThreadCpuSeconds() : 0;
    UpdateScreenSize();
    world.Tick(static_cast<float>(dt));
    canvas->Present(world);
    if (report) {
      report->frameCpuSeconds.push_back(ThreadCpuSeconds() - cpuStart);
      if (report->firstShownNs == 0) {
        report->firstShownNs = MonotonicNanoseconds();
      }
    }
    redraw = false;
    if (wantSound) {
      wantSound = false;
      audio = SdlAudioDevice::Open();
      Audio::UseDevice(audio.get());
      Audio::SetUnavailable(audio == nullptr);
      // The sound button shows at once that there is no sound.
      redraw = redraw || audio == nullptr;
    }
    next = world.SecondsUntilNextWork();
    busy = next && *next <= 0;
  }

  // SDL knows one minimum per axis; the readable minimum depends on the orientation, so it
  // follows the window: 405 × 720 while portrait, 720 × 540 while landscape. Turning at or
  // above one minimum leaves the window at or above the other, so the change never resizes
  // a window the player is dragging; a window opened or resized below it grows to it.
  void KeepReadable() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const bool landscape = w > h;
    const Vector2Int minimum = Screen::MinimumSize(landscape);
    if (!minimumSet || landscape != minimumLandscape) {
      minimumSet = true;
      minimumLandscape = landscape;
      SDL_SetWindowMinimumSize(window, minimum.x, minimum.y);
    } else if (w < minimum.x || h < minimum.y) {
      // Without a window manager that keeps the hint.
      SDL_SetWindowSize(window, std::max(w, minimum.x), std::max(h, minimum.y));
    }
  }

  void UpdateScreenSize() {
    const Vector2Int output = canvas->OutputSize();
    outputW = output.x;
    outputH = output.y;
    SDL_GetWindowSize(window, &windowW, &windowH);
    KeepReadable();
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
            canvas->Exposed();
            redraw = true;
            break;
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
        canvas->DropCaches();
        redraw = true;
        return;
      case SDL_RENDER_TARGETS_RESET:
        redraw = true;
        return;
      case SDL_KEYDOWN:
        if (report && e.key.repeat == 0) {
          report->KeyPressed();
        }
        break;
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
  if (std::string error; !sdl::Load(error)) {
    err << "quarrow: " << error << '\n';
    return nullptr;
  }
  std::optional<std::string> probed;
  if (settings.renderer == RendererChoice::Auto && HasGpuDevice()) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    probed = ProbeAcceleratedDevice(chosen != nullptr && *chosen != '\0' ? chosen : drivers);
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
  impl->wantSound = settings.sound;
  impl->window = SDL_CreateWindow("Quarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                  settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window == nullptr) {
    err << "quarrow: cannot open a window: " << SDL_GetError() << '\n';
    return nullptr;
  }
  impl->KeepReadable();
  std::string device = probed.value_or("");
  const bool tryGpu = settings.renderer == RendererChoice::Gpu ||
                      (probed && ChooseRenderPath(RendererChoice::Auto, *probed) == RenderPath::Gpu);
  if (tryGpu) {
    if (SDL_Renderer* gpu =
            SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      device = DeviceName(gpu);
      if (ChooseRenderPath(settings.renderer, device) == RenderPath::Gpu) {
        impl->canvas = std::make_unique<GpuCanvas>(gpu, settings.assetsDir);
      } else {
        SDL_DestroyRenderer(gpu);
      }
    } else if (settings.renderer == RendererChoice::Gpu) {
      Debug::LogWarning(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    }
  }
  if (!impl->canvas) {
    auto painter = std::make_unique<PainterCanvas>(impl->window, settings.assetsDir);
    if (!painter->Bind()) {
      err << "quarrow: cannot draw in the window: " << SDL_GetError() << '\n';
      return nullptr;
    }
    impl->canvas = std::move(painter);
  }
  Debug::Log(std::string("drawing with ") +
             (impl->canvas->Path() == RenderPath::Gpu ? "the accelerated renderer" : "the game's painter") +
             (device.empty() ? "" : " (accelerated device: " + device + ")"));
  if (const char* reportPath = std::getenv("QUARROW_FRAME_REPORT"); reportPath != nullptr && *reportPath != '\0') {
    impl->report.emplace();
    impl->report->path = reportPath;
    impl->report->device = device;
  }
  const Vector2Int output = impl->canvas->OutputSize();
  impl->outputW = output.x;
  impl->outputH = output.y;
  impl->vsync = impl->canvas->VSync();
  SDL_DisplayMode mode{};
  impl->refreshRate =
      SDL_GetWindowDisplayMode(impl->window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

RenderPath SdlWindow::Path() const { return impl_->canvas->Path(); }

Vector2Int SdlWindow::ScreenSize() const { return {impl_->outputW, impl_->outputH}; }

void SdlWindow::Run(World& world) {
  Impl& w = *impl_;
  w.lastTick = NowSeconds() - w.MinFrameInterval();  // the first frame is due at once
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
  const std::unique_ptr<Offscreen> offscreen =
      Offscreen::Create(impl_->outputW, impl_->outputH, impl_->assetsDir, error);
  if (!offscreen) {
    return false;
  }
  world.Render(offscreen->backend());
  return offscreen->SavePng(path, error);
}

}  // namespace quarrow
