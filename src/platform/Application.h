#pragma once
// Process-level services: quitting, links, the requested frame rate, the screen.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace quarrow {

namespace Application {
void Quit();
[[nodiscard]] bool IsQuitRequested();
// A new game session starts without a pending quit (one process may run several).
void ClearQuitRequest();
// Opens a link with the system's handler (xdg-open), started from an argument vector,
// never through a shell. Returns false (and logs a warning) when it could not be started,
// and refuses a link that the handler would read as an option (a leading "-").
bool OpenURL(const std::string& url);
// True for an http or https link ("http://" or "https://", scheme in any case).
[[nodiscard]] bool IsWebLink(const std::string& url);
// Collects the handlers that have finished; the frame loop calls it every frame, and keeps
// waking every kChildPollSeconds while one runs.
void ReapChildren();
// Process ids of the link handlers started and not yet collected.
[[nodiscard]] std::vector<int> RunningChildren();
inline constexpr double kChildPollSeconds = 1.0;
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
// The smallest screen of an orientation (landscape: wider than tall) at which the root
// canvas keeps Canvas::kMinReadableScale: 405 × 720 in portrait, 720 × 540 in landscape. A
// screen that turns from one orientation to the other at or above its minimum is at or
// above the other's too.
[[nodiscard]] Vector2Int MinimumSize(bool landscape);
}  // namespace Screen

// Screen::Set and a safe area covering the whole screen.
void SetScreenSize(int width, int height);

}  // namespace quarrow
