#pragma once
// The points of a merge, shown as "+N" rising from the merged brick.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quarrow {

class GameObject;

// Rises `rise` units and fades out over `duration` seconds of scaled time, then destroys
// its object.
class PointsPopup : public Component {
 public:
  static constexpr float kDuration = 0.7F;
  static constexpr float kRise = 70;

  float duration = kDuration;
  float rise = kRise;

  // A popup of "+points" under parent, centred on a world position (screen pixels).
  static PointsPopup* Spawn(GameObject* parent, Vector3 worldPosition, std::int64_t points, float fontSize);

  void Start() override;
  void Update() override;

 private:
  float elapsed_ = 0;
  Vector2 start_;
};

}  // namespace quarrow
