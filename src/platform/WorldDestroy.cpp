/*
 * Destroys objects and components, either at once through DestroyNow or queued until RunDestroys.
 * Both ways lead through DetachComponent, which sends OnDisable and OnDestroy, and for a whole
 * object end in FreeObject, which drops the owning pointer. The queues hold Refs, so an entry
 * whose target died in the meantime is skipped. RunDestroys takes timed objects first, then
 * components, then objects scheduled without a delay.
 */
#include <algorithm>

#include "platform/Time.h"
#include "platform/World.h"
#include "platform/internal/ComponentSnapshot.h"
#include "platform/internal/EngineAccess.h"
#include "platform/internal/WorldParts.h"

namespace quarrow {

// ---------------------------------------------------------------- deferred destroy

void World::DetachComponent(Component* c) {
  if (c->detached_) {
    return;
  }
  if (c->enabledCalled_) {
    // Cleared before the callback, so that a nested disable does not send OnDisable a second time.
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  StopRoutinesOf(c);
  c->detached_ = true;
  HierarchyChanged();  // scene queries leave it out from now on
  if (c->awoken_) {
    c->OnDestroy();
  }
}

void World::DestroyNow(GameObject* obj) {
  if (obj == nullptr) {
    return;
  }
  const ObjectHandle h = obj->Handle();
  // Disable the whole subtree first, then destroy it, parents before children.
  std::vector<Ref<GameObject>> order;
  // Children are pushed last to first, so they are popped first to last: a root with children A
  // and B gives root, A, A's subtree, B.
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyScheduled_ = true;
    order.emplace_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  for (auto& r : order) {
    GameObject* o = r.Get();
    if (o == nullptr) {
      continue;
    }
    ComponentSnapshot comps;
    comps.Add(*o);
    comps.ForEachLive([](Component& c) {
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    });
  }
  for (auto& r : order) {
    GameObject* o = r.Get();
    if (o == nullptr) {
      continue;
    }
    ComponentSnapshot comps;
    comps.Add(*o);
    comps.ForEachLive([this](Component& c) { DetachComponent(&c); });
  }
  // A handler may have freed obj, so its life is checked through the handle taken at entry,
  // without touching the pointer.
  if (!Object::IsAlive(h)) {
    return;  // a handler destroyed it already
  }
  FreeObject(obj);
}

void World::FreeObject(GameObject* obj) {
  auto& list = obj->parent_ != nullptr ? obj->parent_->children_ : obj->scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == list.end()) {
    return;
  }
  // Moved out and erased first, so the destructor runs when the list no longer has an entry for
  // the object.
  std::unique_ptr<GameObject> doomed = std::move(*it);
  list.erase(it);
  doomed.reset();
  HierarchyChanged();
}

void World::ScheduleDestroy(GameObject* obj, float seconds) {
  if (obj == nullptr) {
    return;
  }
  if (seconds > 0) {
    // The frame stamp keeps RunDestroys from charging the current frame's time to a request made
    // within it. destroyScheduled_ stays unset, so a later call without a delay still takes
    // effect.
    timedDestroys_.push_back({Ref<GameObject>(obj), seconds, inFrame_ ? Time::frameCount() : -1});
    return;
  }
  if (obj->destroyScheduled_) {
    return;
  }
  obj->destroyScheduled_ = true;
  endOfFrameDestroys_.emplace_back(obj);
}

void World::ScheduleDestroy(Component* c) {
  if (c == nullptr || c->destroyScheduled_) {
    return;
  }
  c->destroyScheduled_ = true;
  componentDestroys_.emplace_back(c);
}

void Destroy(GameObject* obj, float seconds) {
  if (obj != nullptr) {
    EngineAccess::ScheduleDestroy(World::Current(), obj, seconds);
  }
}
void Destroy(Component* component) {
  if (component != nullptr) {
    EngineAccess::ScheduleDestroy(World::Current(), component);
  }
}
void DestroyImmediate(GameObject* obj) {
  if (obj != nullptr) {
    EngineAccess::DestroyNow(World::Current(), obj);
  }
}

void World::RunDestroys() {
  const float dt = Time::deltaTime();
  for (auto& d : timedDestroys_) {
    if (d.askedInFrame != Time::frameCount()) {
      d.remaining -= dt;
    }
  }
  std::vector<Ref<GameObject>> due;
  // Due objects are gathered before any is destroyed, because their handlers may add to
  // timedDestroys_ and invalidate a walk over it.
  std::erase_if(timedDestroys_, [&](const PendingDestroy& d) {
    if (!d.obj) {
      return true;
    }
    if (d.remaining > kWaitEpsilon) {
      return false;
    }
    due.push_back(d.obj);
    return true;
  });
  for (auto& r : due) {
    if (GameObject* o = r.Get()) {
      DestroyNow(o);
    }
  }
  // Destroys requested by these handlers run in the same pass.
  for (std::size_t i = 0; i < componentDestroys_.size(); ++i) {
    // Read by index each time: a handler that schedules another component may make the vector
    // reallocate.
    Component* c = componentDestroys_[i].Get();
    if (c == nullptr) {
      continue;
    }
    const Ref<GameObject> owner(c->owner_);
    DetachComponent(c);
    // Its OnDestroy may have destroyed the object, and the component with it.
    if (!owner || !componentDestroys_[i]) {
      continue;
    }
    std::erase_if(owner->components_, [c](const auto& p) { return p.get() == c; });
    HierarchyChanged();
  }
  componentDestroys_.clear();
  // The component queue is already done, so a component scheduled by a handler in this loop waits
  // for the next RunDestroys.
  for (std::size_t i = 0; i < endOfFrameDestroys_.size(); ++i) {
    if (GameObject* o = endOfFrameDestroys_[i].Get()) {
      DestroyNow(o);
    }
  }
  endOfFrameDestroys_.clear();
}

}  // namespace quarrow
