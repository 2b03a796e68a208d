#pragma once
// Frame timing. The frame loop sets these once per frame.
namespace quarrow::Time {

[[nodiscard]] float deltaTime();              // scaled seconds of this frame
[[nodiscard]] float unscaledDeltaTime();      // real seconds of this frame
[[nodiscard]] double time();                  // scaled seconds since start
[[nodiscard]] double realtimeSinceStartup();  // unscaled seconds since start
[[nodiscard]] float timeScale();
void SetTimeScale(float scale);  // 0 freezes play and every scaled wait
[[nodiscard]] long frameCount();

}  // namespace quarrow::Time
