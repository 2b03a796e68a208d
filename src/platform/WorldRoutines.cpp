#include <algorithm>

#include "platform/Time.h"
#include "platform/World.h"
#include "platform/internal/WorldParts.h"

namespace quarrow {

// ---------------------------------------------------------------- routines

RoutineId World::AddRoutine(Component* owner, std::function<bool()> step, double wait, bool scaled, std::string name) {
  const RoutineId id = ++nextRoutine_;
  if (wait < 0) {
    // A per-frame routine takes its first step at once.
    const ObjectHandle h = owner->Handle();
    if (!step()) {
      return id;
    }
    if (!Object::IsAlive(h)) {
      return id;
    }
  }
  auto r = std::make_unique<Routine>();
  r->id = id;
  r->owner = Ref<Component>(owner);
  r->ownerRaw = owner;
  r->step = std::move(step);
  r->wait = wait;
  r->scaled = scaled;
  r->name = std::move(name);
  // The frame under way has already been timed: work it starts counts from the next one.
  if (inFrame_) {
    r->askedInFrame = Time::frameCount();
  }
  routines_.push_back(std::move(r));
  return id;
}

void World::StopRoutine(RoutineId id) {
  for (auto& r : routines_) {
    if (r->id == id) {
      r->dead = true;
    }
  }
}

void World::StopRoutinesOf(const Component* owner, const std::string* name) {
  for (auto& r : routines_) {
    if (r->ownerRaw == owner && (name == nullptr || r->name == *name)) {
      r->dead = true;
    }
  }
}

bool World::HasRoutine(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(), [id](const auto& r) { return r->id == id && !r->dead; });
}

bool World::HasNamedRoutine(const Component* owner, const std::string& name) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const auto& r) { return r->ownerRaw == owner && r->name == name && !r->dead; });
}

void World::RunRoutines() {
  const std::size_t n = routines_.size();  // routines started during this pass wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    Routine* r = routines_[i].get();
    if (r->dead) {
      continue;
    }
    Component* owner = r->owner.Get();
    if (owner == nullptr || owner->detached_ || !owner->gameObject()->activeInHierarchy()) {
      r->dead = true;
      continue;
    }
    const bool startedThisFrame = r->askedInFrame == Time::frameCount();
    if (r->wait >= 0) {
      if (!startedThisFrame) {
        r->wait -= r->scaled ? Time::deltaTime() : Time::unscaledDeltaTime();
      }
      if (r->wait > kWaitEpsilon) {
        continue;
      }
      r->dead = true;
      auto fn = std::move(r->step);
      fn();
    } else if (!startedThisFrame) {  // it took this frame's step when it started
      auto fn = r->step;             // the routine may stop itself while it runs
      if (!fn()) {
        r->dead = true;
      }
    }
  }
  std::erase_if(routines_, [](const auto& r) { return r->dead; });
}

}  // namespace quarrow
