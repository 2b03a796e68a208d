#pragma once
// Process-level services: quitting, links, the requested frame rate, the screen.
#include <string>

#include "platform/Math.h"

namespace quarrow {

namespace Application {
void Quit();
[[nodiscard]] bool IsQuitRequested();
// A new game session starts without a pending quit (one process may run several).
void ClearQuitRequest();
// Opens a link with the system's handler (xdg-open), started from an argument vector,
// never through a shell. Returns false (and logs a warning) when it could not be started.
bool OpenURL(const std::string& url);
// The program used to open links; tests replace it.
void SetUrlOpener(std::string program);
void SetTargetFrameRate(int fps);
[[nodiscard]] int TargetFrameRate();
}  // namespace Application

namespace Screen {
[[nodiscard]] int width();   // pixels
[[nodiscard]] int height();  // pixels
// The area not covered by cut-outs or system bars, in pixels, origin bottom-left.
[[nodiscard]] Rect safeArea();
void Set(int width, int height);  // the front end reports the window size
void SetSafeArea(Rect area);      // defaults to the whole screen
}  // namespace Screen

// Screen::Set and a safe area covering the whole screen.
void SetScreenSize(int width, int height);

}  // namespace quarrow
