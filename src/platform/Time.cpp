/*
 * Keeps one process-wide clock that TimeControl writes and Time reads; values stay constant
 * between two calls of Advance.
 */
#include "platform/Time.h"

#include "platform/TimeControl.h"

namespace quarrow {
namespace {
struct Clock {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double realtime = 0;
  float timeScale = 1;
  long frameCount = 0;
};
Clock& clock() {
  static Clock c;
  return c;
}
}  // namespace

namespace Time {
float deltaTime() { return clock().deltaTime; }
float unscaledDeltaTime() { return clock().unscaledDeltaTime; }
double time() { return clock().time; }
double realtimeSinceStartup() { return clock().realtime; }
float timeScale() { return clock().timeScale; }
// Negative scales become 0, so scaled time cannot be made to run backwards.
void SetTimeScale(float scale) { clock().timeScale = scale < 0 ? 0 : scale; }
long frameCount() { return clock().frameCount; }
}  // namespace Time

namespace TimeControl {
void Advance(float unscaledSeconds) {
  Clock& c = clock();
  c.unscaledDeltaTime = unscaledSeconds;
  // At a scale of 0.5, a frame of 0.02 seconds adds 0.01 to time and 0.02 to realtime.
  c.deltaTime = unscaledSeconds * c.timeScale;
  c.realtime += unscaledSeconds;
  c.time += c.deltaTime;
  ++c.frameCount;
}
// Also puts the time scale back to 1.
void Reset() { clock() = Clock{}; }
}  // namespace TimeControl

}  // namespace quarrow
