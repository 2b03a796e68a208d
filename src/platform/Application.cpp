/*
 * Keeps the process-wide state behind quitting, link opening, frame rate and screen size in one
 * function-local static that the free functions read and write. Opening a link spawns a handler
 * process and records its pid; later reaping passes drop the pids that have ended, so ReapChildren
 * has to be called regularly or finished handlers stay behind as zombies. Nothing here takes a
 * lock, so the calls belong on one thread.
 */
#include "platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Log.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace quarrow {
namespace {
struct AppState {
  bool quitRequested = false;
  int targetFrameRate = -1;
  std::string urlOpener = "xdg-open";
  std::vector<pid_t> children;
  int screenWidth = 540;
  int screenHeight = 960;
  bool safeAreaSet = false;
  Rect safeArea;
};
AppState& state() {
  static AppState s;
  return s;
}
}  // namespace

namespace Application {
void Quit() { state().quitRequested = true; }
bool IsQuitRequested() { return state().quitRequested; }
void ClearQuitRequest() { state().quitRequested = false; }

void ReapChildren() {
  auto& kids = state().children;
  std::erase_if(kids, [](pid_t pid) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while a handler still runs, and that pid stays. The pid
    // itself (ended) or -1 (no such child to wait for) drops the entry.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::vector<int> RunningChildren() { return {state().children.begin(), state().children.end()}; }

bool IsWebLink(const std::string& url) {
  const auto startsWith = [&](std::string_view prefix) {
    return url.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("http://") || startsWith("https://");
}

bool OpenURL(const std::string& url) {
  ReapChildren();
  if (url.starts_with('-')) {
    Debug::LogWarning("not opening link \"" + url + "\": it would be read as an option");
    return false;
  }
  const std::string program = state().urlOpener;
  std::vector<char*> argv;
  std::string arg0 = program;
  std::string arg1 = url;
  argv.push_back(arg0.data());
  argv.push_back(arg1.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Debug::LogWarning("cannot open link " + url + " with " + program + ": " + std::strerror(rc));
    return false;
  }
  state().children.push_back(pid);
  return true;
}

void SetUrlOpener(std::string program) { state().urlOpener = std::move(program); }
void SetTargetFrameRate(int fps) { state().targetFrameRate = fps; }
int TargetFrameRate() { return state().targetFrameRate; }
}  // namespace Application

namespace Screen {
int width() { return state().screenWidth; }
int height() { return state().screenHeight; }
Rect safeArea() {
  const AppState& s = state();
  // Until an area is set, the safe area follows the screen size; afterwards Screen::Set alone no
  // longer changes it.
  if (s.safeAreaSet) {
    return s.safeArea;
  }
  return {0, 0, static_cast<float>(s.screenWidth), static_cast<float>(s.screenHeight)};
}
void Set(int w, int h) {
  state().screenWidth = w;
  state().screenHeight = h;
}
void SetSafeArea(Rect area) {
  state().safeArea = area;
  state().safeAreaSet = true;
}
}  // namespace Screen

void SetScreenSize(int width, int height) {
  Screen::Set(width, height);
  Screen::SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace quarrow
