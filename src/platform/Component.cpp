/*
 * Tells a component when it is switched on or off and gives it timed work. The enable hooks are
 * paired through enabledCalled_, so SetEnabled does not deliver the same one twice in a row;
 * routines, delays and named calls all become routines of the current World, registered with this
 * component.
 */
#include "platform/Component.h"

#include "platform/World.h"
#include "platform/internal/EngineAccess.h"

namespace quarrow {

void Component::SetEnabled(bool value) {
  if (enabled_ == value) {
    return;
  }
  enabled_ = value;
  EngineAccess::ComponentStateChanged();
  if (value) {
    EngineAccess::StartsMayBePending(World::Current());
  }
  // The flag is already stored, but no hook is due before Awake, after detaching or on an inactive
  // object.
  if (!awoken_ || detached_ || owner_ == nullptr || !owner_->activeInHierarchy()) {
    return;
  }
  if (value && !enabledCalled_) {
    // Set before the hook, so an OnEnable that disables the component again still gets its
    // OnDisable.
    enabledCalled_ = true;
    OnEnable();
  } else if (!value && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !detached_ && owner_ != nullptr && owner_->activeInHierarchy();
}

RoutineId Component::StartRoutine(std::function<bool()> step) {
  return EngineAccess::AddRoutine(World::Current(), this, std::move(step), -1.0, true, {});
}

RoutineId Component::StartDelay(float seconds, std::function<void()> done, bool scaled) {
  auto wrapped = [d = std::move(done)]() {
    if (d) {
      d();
    }
    return false;
  };
  // Negative seconds become 0, which keeps a delay apart from the -1.0 that StartRoutine passes;
  // the wrapper returns false so that it runs once.
  return EngineAccess::AddRoutine(World::Current(), this, std::move(wrapped), seconds < 0 ? 0.0 : seconds, scaled, {});
}

void Component::StopRoutine(RoutineId& id) {
  if (id != 0 && World::Exists()) {
    EngineAccess::StopRoutine(World::Current(), id);
  }
  // Cleared even without a World, so the caller keeps no stale id.
  id = 0;
}

void Component::StopAllRoutines() {
  if (World::Exists()) {
    EngineAccess::StopRoutinesOf(World::Current(), this);
  }
}

bool Component::IsRoutineRunning(RoutineId id) const {
  return id != 0 && EngineAccess::HasRoutine(World::Current(), id);
}

void Component::Invoke(const std::string& name, float seconds, std::function<void()> call) {
  auto wrapped = [c = std::move(call)]() {
    if (c) {
      c();
    }
    return false;
  };
  EngineAccess::AddRoutine(World::Current(), this, std::move(wrapped), seconds < 0 ? 0.0 : seconds, true, name);
}

void Component::CancelInvoke(const std::string& name) { EngineAccess::StopRoutinesOf(World::Current(), this, &name); }

bool Component::IsInvoking(const std::string& name) const {
  return EngineAccess::HasNamedRoutine(World::Current(), this, name);
}

}  // namespace quarrow
