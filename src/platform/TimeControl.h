#pragma once
// Internal: the frame loop advances the clock; nothing else should.
namespace quarrow::TimeControl {
void Advance(float unscaledSeconds);
void Reset();
}  // namespace quarrow::TimeControl
