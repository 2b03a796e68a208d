#pragma once
// Animation controllers: named triggers start timed clips that tween the scale, alpha,
// offset or rotation of the object or of named descendants. Clips run on scaled time.
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace quarrow {

enum class AnimProperty { Scale, ScaleX, ScaleY, Alpha, OffsetX, OffsetY, RotationZ };

struct Keyframe {
  float time = 0;
  float value = 0;
};

struct AnimTrack {
  std::string target;  // name of a descendant; empty for the animator's own object
  AnimProperty property = AnimProperty::Scale;
  std::vector<Keyframe> keys;  // by time; values between keys are eased (smoothstep)
};

struct AnimationClip {
  float duration = 0;
  bool loop = false;
  // A track whose first key lies after 0 eases from the target's value at the clip's start.
  std::vector<AnimTrack> tracks;
};

class Animator : public Component {
 public:
  // Clips run on real time, also while the time scale is 0 (layouts that change as play stops).
  bool unscaledTime = false;

  void AddClip(const std::string& trigger, AnimationClip clip);
  // Starts the clip of the trigger in the animator's next update; unknown names are ignored.
  void SetTrigger(const std::string& trigger);
  // Clears a trigger that has not been consumed yet.
  void ResetTrigger(const std::string& trigger);
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] const std::string& CurrentClip() const { return current_; }

  void Update() override;

 private:
  struct AppliedOffset {
    Ref<GameObject> target;
    Vector2 offset;
  };
  void Begin(const std::string& trigger);
  void Apply(const AnimationClip& clip, float t);
  AppliedOffset& OffsetOf(GameObject* target);
  float CurrentValue(GameObject& target, AnimProperty property);
  std::vector<float> from_;  // per track of the current clip: the value it started from
  std::map<std::string, AnimationClip> clips_;
  std::vector<std::string> pending_;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  std::vector<Ref<GameObject>> targets_;  // one per track of the current clip
  // What offset tracks have added to each target's anchoredPosition, so offsets stay
  // relative to where the target stands even when a clip interrupts another.
  std::vector<AppliedOffset> offsets_;
};

}  // namespace quarrow
