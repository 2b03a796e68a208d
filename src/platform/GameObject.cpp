/*
 * Keeps the tree of game objects: a parent owns its children, a scene owns its roots, and parent_
 * and scene_ point back without owning. Changes to the tree move the owning pointer between those
 * lists and then tell the World through EngineAccess. SetActive and SetParent compare the
 * effective active state before and after, and deliver an enable change only when it differs. That
 * state is cached per object and checked against one shared count. Lookups by name or tag return
 * plain pointers that own nothing.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/Component.h"
#include "platform/World.h"
#include "platform/internal/EngineAccess.h"

namespace quarrow {

GameObject::GameObject(std::string n, GameObject* parent, Scene* scene)
    : name(std::move(n)), transform_(*this), parent_(parent), scene_(scene) {}

GameObject::~GameObject() {
  // Children and components go with the object; their handles die with them.
  children_.clear();
  // Cleared after the children, so this object's components still exist while its descendants are
  // torn down.
  components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  World& w = World::Current();
  if (parent != nullptr) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), parent, parent->scene_));
    GameObject* raw = obj.get();
    parent->children_.push_back(std::move(obj));
    EngineAccess::HierarchyChanged(w);
    return raw;
  }
  Scene& scene = w.ActiveScene();
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), nullptr, &scene));
  GameObject* raw = obj.get();
  scene.roots_.push_back(std::move(obj));
  EngineAccess::HierarchyChanged(w);
  return raw;
}

namespace {
// Counts SetActive and SetParent changes: a cached activeInHierarchy of an older count may
// be stale. Starts at 1, so that a new object's cache (0) is never taken as valid.
std::uint64_t gActivationEpoch = 1;
}  // namespace

std::uint64_t GameObject::ActivationEpoch() { return gActivationEpoch; }

// Active only if this object and all its ancestors are. With the count at 5, a cache stamped 4 is
// worked out again, asking the parent in turn, and stamped 5; further calls return it directly
// until the next change.
bool GameObject::activeInHierarchy() const {
  if (activeEpoch_ != gActivationEpoch) {
    activeCached_ = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy());
    activeEpoch_ = gActivationEpoch;
  }
  return activeCached_;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) {
    return;
  }
  // Taken before the change, for the comparison below. Under an inactive parent, SetActive(true)
  // sets activeSelf_ but both readings are false, so nothing is delivered.
  const bool was = activeInHierarchy();
  activeSelf_ = value;
  // Must come before the second reading, which would otherwise return the value just cached. It
  // outdates the caches of all objects, descendants included.
  ++gActivationEpoch;
  if (value) {
    EngineAccess::StartsMayBePending(World::Current());
  }
  const bool now = activeInHierarchy();
  if (was != now) {
    EngineAccess::DeliverEnable(World::Current(), *this, now);
  }
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  const int from = GetSiblingIndex();
  if (from < 0) {
    return;
  }
  // The index counts positions after the move: in A B C D, moving A to 2 first leaves B C D, then
  // gives B C A D. Values out of range go to the nearest end.
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  // Taken out before the erase, which would otherwise destroy this object.
  auto self = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
  EngineAccess::HierarchyChanged(World::Current());
}

// Relies on the clamp to turn the huge index into the last position.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_) {
    return;
  }
  // Walks up from the new parent to refuse a cycle. Where assert is compiled out, the return still
  // leaves the tree unchanged.
  for (GameObject* p = newParent; p != nullptr; p = p->parent_) {
    assert(p != this && "SetParent would make an object its own ancestor");
    if (p == this) {
      return;
    }
  }
  const bool was = activeInHierarchy();
  auto& from = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  const int idx = GetSiblingIndex();
  // Until it is pushed into the new list, self is the sole owner of this object and its subtree.
  auto self = std::move(from[static_cast<std::size_t>(idx)]);
  from.erase(from.begin() + idx);
  parent_ = newParent;
  // Ancestors decide the active state, so caches filled under the old parent no longer hold.
  ++gActivationEpoch;
  EngineAccess::StartsMayBePending(World::Current());
  if (newParent != nullptr) {
    // The whole subtree now lives in the new parent's scene (and dies with it).
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      o->scene_ = newParent->scene_;
      for (const auto& ch : o->children_) {
        stack.push_back(ch.get());
      }
    }
    newParent->children_.push_back(std::move(self));
  } else {
    // Becomes the last root of the scene it is already in; scene_ stays as it was for the whole
    // subtree.
    scene_->roots_.push_back(std::move(self));
  }
  EngineAccess::HierarchyChanged(World::Current());
  const bool now = activeInHierarchy();
  if (was != now) {
    EngineAccess::DeliverEnable(World::Current(), *this, now);
  }
}

// Depth first, not counting this object: a match inside the first child wins over a second child
// of that name.
GameObject* GameObject::FindChild(std::string_view childName) const {
  for (const auto& c : children_) {
    if (c->name == childName) {
      return c.get();
    }
    if (GameObject* g = c->FindChild(childName)) {
      return g;
    }
  }
  return nullptr;
}

Scene* GameObject::scene() const { return scene_; }

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner and list entry are set before the World hears of the component, so it is already
  // reachable from its object.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  EngineAccess::HierarchyChanged(World::Current());
  EngineAccess::OnComponentAttached(World::Current(), raw);
}

bool GameObject::IsDetached(const Component* c) { return c->detached_; }

GameObject* GameObject::Find(std::string_view n) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    // The visit runs on after a match; the null test keeps the first one.
    if (found == nullptr && o.name == n) {
      found = &o;
    }
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (found == nullptr && o.tag == t) {
      found = &o;
    }
  });
  return found;
}

// Matches come in visiting order; none gives an empty vector.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.tag == t) {
      out.push_back(&o);
    }
  });
  return out;
}

}  // namespace quarrow
