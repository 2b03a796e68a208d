/*
 * Plays keyframe clips on this object and its children, one clip at a time. SetTrigger queues a
 * name, and the next Update starts the newest one through Begin, which resolves the targets and
 * records their starting values. Each Update then advances the time and Apply writes the evaluated
 * tracks. Offsets are tracked per target, so that they can be added to a position and taken back
 * again.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

namespace {

// The track's value at time t: the first key before it, the last key after it, and a
// smoothstep between the two keys around t.
float Evaluate(const std::vector<Keyframe>& keys, float t, float from) {
  // A first key later than 0 leaves a lead-in that blends from the value the target had when the
  // clip began. With a first key of 1 at 0.2 s and a start of 0, time 0.1 gives 0.5.
  if (keys.front().time > 0 && t < keys.front().time) {
    const float u = std::clamp(t / keys.front().time, 0.0F, 1.0F);
    return from + (keys.front().value - from) * (u * u * (3 - 2 * u));
  }
  if (t <= keys.front().time) {
    return keys.front().value;
  }
  if (t >= keys.back().time) {
    return keys.back().value;
  }
  // Keys must be sorted by time. Here t lies strictly between the first and last key, so both next
  // and the key before it exist.
  const auto next =
      std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) {
    return b.value;
  }
  const float u = std::clamp((t - a.time) / span, 0.0F, 1.0F);
  // Eases in and out: a quarter of the way through the span, s is about 0.16 rather than 0.25.
  const float s = u * u * (3 - 2 * u);
  return a.value + (b.value - a.value) * s;
}

bool IsOffset(AnimProperty p) { return p == AnimProperty::OffsetX || p == AnimProperty::OffsetY; }

}  // namespace

void Animator::AddClip(const std::string& trigger, AnimationClip clip) {
  // The running clip's resolved targets would no longer match its tracks.
  if (playing_ && trigger == current_) {
    // The clip stops in its current pose; the new one plays at the next trigger.
    playing_ = false;
  }
  clips_[trigger] = std::move(clip);
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!clips_.contains(trigger)) {
    return;
  }
  pending_.push_back(trigger);
  // Set from a routine or between frames, the trigger still needs a frame to start.
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

// Withdraws every queued request for this trigger. A clip already started keeps running.
void Animator::ResetTrigger(const std::string& trigger) { std::erase(pending_, trigger); }

// Finds or creates the target's single record, which holds the amounts now added on both axes.
Animator::AppliedOffset& Animator::OffsetOf(GameObject* target) {
  for (AppliedOffset& o : offsets_) {
    if (o.target.Get() == target) {
      return o;
    }
  }
  offsets_.push_back({Ref<GameObject>(target), {}});
  return offsets_.back();
}

void Animator::Begin(const std::string& trigger) {
  const AnimationClip& clip = clips_.at(trigger);
  current_ = trigger;
  time_ = 0;
  playing_ = true;
  // Records of destroyed targets can never be taken back, so they are dropped.
  std::erase_if(offsets_, [](const AppliedOffset& o) { return !o.target; });
  targets_.clear();
  from_.clear();
  for (const AnimTrack& track : clip.tracks) {
    GameObject* target = track.target.empty() ? gameObject() : gameObject()->FindChild(track.target);
    // Missing targets are stored as null to keep targets_ and from_ in step with the clip's
    // tracks; Apply skips them.
    targets_.emplace_back(target);
    // Read before the offset is reset below, so a lead-in starts from the offset that was visible.
    from_.push_back(target != nullptr ? CurrentValue(*target, track.property) : 0);
    if (target == nullptr || !IsOffset(track.property)) {
      continue;
    }
    // Take back what an earlier clip added on this axis: the new clip starts from rest.
    AppliedOffset& o = OffsetOf(target);
    Vector2& pos = target->transform().anchoredPosition;
    if (track.property == AnimProperty::OffsetX) {
      pos.x -= o.offset.x;
      o.offset.x = 0;
    } else {
      pos.y -= o.offset.y;
      o.offset.y = 0;
    }
  }
}

void Animator::Update() {
  if (!pending_.empty()) {
    // The newest trigger wins; older ones set before it are dropped with it.
    const std::string trigger = pending_.back();
    pending_.clear();
    Begin(trigger);
  }
  if (!playing_) {
    return;
  }
  // A frozen clock moves nothing, so the loop may sleep until input changes it.
  if ((unscaledTime || Time::timeScale() > 0) && World::Exists()) {
    World::Current().KeepAwake();
  }
  const AnimationClip& clip = clips_.at(current_);
  // A clip begun in this frame already advances by this frame's delta.
  time_ += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (clip.loop && clip.duration > 0) {
    // Keeps the remainder: 1.3 s into a 1 s loop continues at 0.3. A looping clip of zero duration
    // takes the next branch and ends at once.
    time_ = std::fmod(time_, clip.duration);
    Apply(clip, time_);
  } else if (time_ >= clip.duration) {
    // Infinity lies past every key, so each track lands exactly on its last value, even one whose
    // keys run beyond the duration.
    Apply(clip, std::numeric_limits<float>::infinity());
    playing_ = false;
  } else {
    Apply(clip, time_);
  }
}

// Scale is represented by its x value, and a target without a Graphic counts as fully opaque.
float Animator::CurrentValue(GameObject& target, AnimProperty property) {
  const RectTransform& rt = target.transform();
  switch (property) {
    case AnimProperty::Scale:
    case AnimProperty::ScaleX:
      return rt.localScale.x;
    case AnimProperty::ScaleY:
      return rt.localScale.y;
    case AnimProperty::Alpha: {
      const auto* g = target.GetComponent<Graphic>();
      return g != nullptr ? g->color.a : 1.0F;
    }
    case AnimProperty::OffsetX:
      return OffsetOf(&target).offset.x;
    case AnimProperty::OffsetY:
      return OffsetOf(&target).offset.y;
    case AnimProperty::RotationZ:
      return rt.localEulerAngles.z;
  }
  return 0;
}

void Animator::Apply(const AnimationClip& clip, float t) {
  const std::size_t n = std::min(clip.tracks.size(), targets_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const AnimTrack& track = clip.tracks[i];
    GameObject* target = targets_[i].Get();
    if (target == nullptr || track.keys.empty()) {
      continue;
    }
    const float v = Evaluate(track.keys, t, i < from_.size() ? from_[i] : track.keys.front().value);
    RectTransform& rt = target->transform();
    switch (track.property) {
      case AnimProperty::Scale:
        rt.localScale.x = v;
        rt.localScale.y = v;
        break;
      case AnimProperty::ScaleX:
        rt.localScale.x = v;
        break;
      case AnimProperty::ScaleY:
        rt.localScale.y = v;
        break;
      case AnimProperty::Alpha:
        if (auto* g = target->GetComponent<Graphic>()) {
          g->color.a = v;
        }
        break;
      case AnimProperty::OffsetX: {
        AppliedOffset& o = OffsetOf(target);
        // Adds just the change, so position changes made by other code survive. With x at 105, of
        // which 5 is offset, a new value of 8 moves it to 108.
        rt.anchoredPosition.x += v - o.offset.x;
        o.offset.x = v;
        break;
      }
      case AnimProperty::OffsetY: {
        AppliedOffset& o = OffsetOf(target);
        rt.anchoredPosition.y += v - o.offset.y;
        o.offset.y = v;
        break;
      }
      case AnimProperty::RotationZ:
        rt.localEulerAngles.z = v;
        break;
    }
  }
}

}  // namespace quarrow
