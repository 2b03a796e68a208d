#pragma once
// Behaviour attached to a scene object. The frame loop calls, in this order:
//   Awake      when added (for objects built from a template: when the build ends), even
//              if the object is inactive;
//   OnEnable   when the component is enabled while its object is active in the hierarchy
//              (right after Awake for an active object);
//   Start      once, before its first Update, when it is first active and enabled;
//   Update     each frame while active and enabled;
//   OnDisable  when disabled or its object deactivated, and before OnDestroy;
//   OnDestroy  when it or its object is destroyed.
// Timed routines and delayed calls belong to the component: destroying it, or
// deactivating its object, cancels them.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Object.h"

namespace quarrow {

using RoutineId = std::uint64_t;  // 0 = none

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  [[nodiscard]] GameObject* gameObject() const { return owner_; }
  [[nodiscard]] RectTransform& transform() const { return owner_->transform(); }
  [[nodiscard]] bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  [[nodiscard]] bool isActiveAndEnabled() const;

  template <class T>
  [[nodiscard]] T* GetComponent() const {
    return owner_->GetComponent<T>();
  }

  // A routine: step runs once at once (in this frame), then once per frame after the
  // frame's updates, until it returns false. Read the frame time from Time.
  RoutineId StartRoutine(std::function<bool()> step);
  // Calls done after `seconds` of scaled game time (paused while the time scale is 0), or
  // of unscaled time when scaled is false.
  RoutineId StartDelay(float seconds, std::function<void()> done, bool scaled = true);
  void StopRoutine(RoutineId& id);
  void StopAllRoutines();
  [[nodiscard]] bool IsRoutineRunning(RoutineId id) const;

  // A delayed call under a name (scaled time), so it can be cancelled or asked about by name.
  void Invoke(const std::string& name, float seconds, std::function<void()> call);
  void CancelInvoke(const std::string& name);
  [[nodiscard]] bool IsInvoking(const std::string& name) const;

  // Lifecycle hooks, called by the frame loop.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A component that keeps this one (does nothing each frame) is called once and then left
  // out of the frame's update pass.
  virtual void Update() { updates_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyScheduled_ = false;
  bool detached_ = false;  // OnDestroy delivered; waiting to be freed
  bool updates_ = true;    // false once the do-nothing Update above ran
  // What the world's draw order takes this component for, found by a cast the first time it
  // looks (a component's type never changes).
  enum class DrawRole : std::uint8_t { Unknown, Other, Graphic, Canvas };
  DrawRole drawRole_ = DrawRole::Unknown;
};

}  // namespace quarrow
