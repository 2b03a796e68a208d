#include "platform/World.h"

#include <algorithm>
#include <cassert>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/TimeControl.h"
#include "platform/UI.h"
#include "platform/internal/ComponentSnapshot.h"
#include "platform/internal/EngineAccess.h"
#include "platform/internal/WorldParts.h"

namespace quarrow {
namespace {

World* gWorld = nullptr;

}  // namespace

World::World()
    : active_(std::make_unique<Scene>("Untitled")), pointer_(std::make_unique<PointerState>()),
      drawCache_(std::make_unique<DrawCache>()) {
  assert(gWorld == nullptr && "only one World at a time");
  gWorld = this;
  HierarchyChanged();
  ResetKeyStates();
  TimeControl::Reset();
}

World::~World() {
  // Tear down like a scene unload: every component hears OnDisable/OnDestroy.
  while (!active_->roots_.empty()) {
    DestroyNow(active_->roots_.back().get());
  }
  while (!persistent_.roots_.empty()) {
    DestroyNow(persistent_.roots_.back().get());
  }
  routines_.clear();
  HierarchyChanged();
  gWorld = nullptr;
}

World& World::Current() {
  assert(gWorld != nullptr && "no World exists");
  return *gWorld;
}

bool World::Exists() { return gWorld != nullptr; }

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component* c) {
  if (building_ > 0) {
    QueueAwake(c);
    return;
  }
  c->awoken_ = true;
  startsMayBePending_ = true;
  c->Awake();
  if (c->detached_ || !Object::IsAlive(c->Handle())) {
    return;
  }
  if (c->enabled_ && c->owner_->activeInHierarchy() && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void World::EndBuild() {
  assert(building_ > 0);
  if (--building_ > 0) {
    return;
  }
  // The pass works on its own batch: a build begun and ended inside one of these calls
  // (a template instantiated from an Awake) runs and clears its own queue, and must not
  // take this one's entries from under it.
  while (!pendingAwake_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingAwake_);
    for (const Ref<Component>& ref : batch) {
      Component* c = ref.Get();
      if (c == nullptr || c->detached_ || c->awoken_) {
        continue;
      }
      c->awoken_ = true;
      startsMayBePending_ = true;
      c->Awake();
      c = ref.Get();
      if (c == nullptr || c->detached_) {
        continue;
      }
      if (c->enabled_ && c->owner_->activeInHierarchy() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
      }
    }
  }
}

void World::DeliverEnable(GameObject& obj, bool enable) {
  ComponentSnapshot comps;
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (enable && !o->activeSelf_) {
      continue;  // stays inactive below an inactive object
    }
    comps.Add(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  comps.ForEachLive([&](Component& c) {
    if (c.detached_ || !c.awoken_) {
      return;
    }
    if (enable) {
      if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
      }
    } else {
      StopRoutinesOf(&c);
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  });
}

// ---------------------------------------------------------------- frame

const std::vector<World::FlatObject>& World::Hierarchy() const {
  if (hierarchyBuiltAt_ == hierarchyVersion_) {
    return hierarchy_;
  }
  hierarchy_.clear();
  // Preorder; an object's subtree end is known once its last descendant is in.
  std::vector<std::pair<const GameObject*, std::size_t>> stack;  // object, its entry (npos: not yet entered)
  for (const Scene* scene : {static_cast<const Scene*>(active_.get()), &persistent_}) {
    for (auto it = scene->roots_.rbegin(); it != scene->roots_.rend(); ++it) {
      stack.emplace_back(it->get(), std::string::npos);
    }
    while (!stack.empty()) {
      auto& [object, entry] = stack.back();
      if (entry != std::string::npos) {
        hierarchy_[entry].subtreeEnd = hierarchy_.size();
        stack.pop_back();
        continue;
      }
      entry = hierarchy_.size();
      hierarchy_.push_back({const_cast<GameObject*>(object), 0});
      const GameObject* parent = object;  // the reference above dies with the pushes below
      for (auto it = parent->children_.rbegin(); it != parent->children_.rend(); ++it) {
        stack.emplace_back(it->get(), std::string::npos);
      }
    }
  }
  hierarchyBuiltAt_ = hierarchyVersion_;
  return hierarchy_;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
  // Gathered first: fn may change the hierarchy.
  std::vector<Ref<GameObject>> order;
  if (includeInactive) {
    for (const FlatObject& f : Hierarchy()) {
      order.emplace_back(f.object);
    }
  } else {
    ForEachActiveObject([&](GameObject& o) { order.emplace_back(&o); });
  }
  for (auto& r : order) {
    if (GameObject* o = r.Get()) {
      fn(*o);
    }
  }
}

namespace detail {
void CollectComponents(const std::function<void(Component*)>& fn) {
  World::Current().ForEachObject([&](GameObject& o) {
    // Disabled components count; destroyed ones waiting to be freed do not.
    for (Component* c : o.GetComponents<Component>()) {
      fn(c);
    }
  });
}
}  // namespace detail

void World::RunStarts() {
  for (int pass = 0; pass < 8 && startsMayBePending_; ++pass) {
    ComponentSnapshot todo;
    ForEachActiveObject([&](GameObject& o) { todo.Add(o, AwaitsStart); });
    if (todo.Empty()) {
      startsMayBePending_ = false;
      return;
    }
    todo.ForEachLive([](Component& c) {
      if (!c.started_ && c.isActiveAndEnabled()) {
        c.started_ = true;
        ComponentStateChanged();
        c.Start();
      }
    });
  }
}

void World::RunUpdates() {
  // Who updates is worked out again only when the hierarchy, an object's activity or a
  // component's enabled or started state changed since the last frame; otherwise last
  // frame's list is this frame's, exactly as a fresh gathering would give it.
  const std::uint64_t activation = GameObject::ActivationEpoch();
  if (updatersHierarchy_ != hierarchyVersion_ || updatersActivation_ != activation ||
      updatersState_ != componentStateVersion_) {
    updaters_.clear();
    ForEachActiveObject([&](GameObject& o) {
      for (const auto& c : o.components_) {
        if (c->updates_ && c->started_ && c->enabled_ && !c->detached_) {
          updaters_.emplace_back(c.get());
        }
      }
    });
    updatersHierarchy_ = hierarchyVersion_;
    updatersActivation_ = activation;
    updatersState_ = componentStateVersion_;
  }
  // Updates may change the hierarchy and so the list: it is walked from a copy.
  updatersInPass_.assign(updaters_.begin(), updaters_.end());
  for (const Ref<Component>& r : updatersInPass_) {
    if (Component* c = r.Get(); c != nullptr && c->started_ && c->isActiveAndEnabled()) {
      c->Update();
    }
  }
}

void World::Tick(float unscaledSeconds) {
  inFrame_ = true;
  keepAwake_ = false;
  Application::ReapChildren();
  TimeControl::Advance(unscaledSeconds);
  for (Canvas* c : FindObjectsOfType<Canvas>()) {
    if (c->isRootCanvas()) {
      c->FitToScreen();
    }
  }
  // Everything already in the scene has started before it hears of input; what input
  // handlers create starts before the updates.
  RunStarts();
  DispatchInput();
  RunStarts();
  RunUpdates();
  RunRoutines();
  RunDestroys();
  inFrame_ = false;
  if (pendingScene_) {
    const std::string name = *pendingScene_;
    pendingScene_.reset();
    LoadSceneNow(name);
    // The frame is drawn next: what the load built starts first, so that no frame shows a
    // scene whose objects have not set themselves up. A load asked for by these Starts
    // waits for the end of the next frame.
    inFrame_ = true;
    RunStarts();
    inFrame_ = false;
  }
}

bool World::HasPendingStarts() const {
  if (!startsMayBePending_) {
    return false;
  }
  bool pending = false;
  ForEachActiveObject([&](const GameObject& o) {
    pending = pending ||
              std::any_of(o.components_.begin(), o.components_.end(), [](const auto& c) { return AwaitsStart(*c); });
  });
  return pending;
}

std::optional<double> World::SecondsUntilNextWork() const {
  if (keepAwake_ || pendingScene_ || !endOfFrameDestroys_.empty() || !componentDestroys_.empty() || pointer_->down ||
      HasPendingStarts()) {
    return 0.0;
  }
  std::optional<double> next;
  auto consider = [&](double s) { next = next ? std::min(*next, s) : s; };
  // A finished link handler is collected by the next frame: one comes while any runs.
  if (!Application::RunningChildren().empty()) {
    consider(Application::kChildPollSeconds);
  }
  const float scale = Time::timeScale();
  for (const auto& r : routines_) {
    if (r->dead) {
      continue;
    }
    if (r->wait < 0) {
      return 0.0;
    }
    if (!r->scaled) {
      consider(r->wait);
    } else if (scale > 0) {
      consider(r->wait / scale);
    }
  }
  if (scale > 0) {
    for (const auto& d : timedDestroys_) {
      consider(d.remaining / scale);
    }
  }
  return next;
}

// ---------------------------------------------------------------- scenes

namespace SceneManager {
void Register(const std::string& name, SceneBuilder builder) {
  EngineAccess::RegisterScene(World::Current(), name, std::move(builder));
}
void LoadScene(const std::string& name) { EngineAccess::RequestSceneLoad(World::Current(), name); }
Scene* GetActiveScene() { return World::Exists() ? &World::Current().ActiveScene() : nullptr; }
}  // namespace SceneManager

void World::RequestSceneLoad(const std::string& name) {
  if (inFrame_) {
    pendingScene_ = name;
  } else {
    LoadSceneNow(name);
  }
}

void World::LoadSceneNow(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    Debug::LogError("no scene named " + name);
    return;
  }
  while (!active_->roots_.empty()) {
    DestroyNow(active_->roots_.back().get());
  }
  active_ = std::make_unique<Scene>(name);
  HierarchyChanged();
  *pointer_ = PointerState{};
  BeginBuild();
  it->second(*active_);
  EndBuild();
}

void DontDestroyOnLoad(GameObject* obj) {
  if (obj != nullptr) {
    EngineAccess::MoveToPersistent(World::Current(), obj);
  }
}

void World::MoveToPersistent(GameObject* obj) {
  while (obj->parent() != nullptr) {
    obj = obj->parent();
  }
  Scene& from = *obj->scene();
  if (&from == &persistent_) {
    return;
  }
  auto& roots = from.roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it == roots.end()) {
    return;
  }
  std::unique_ptr<GameObject> moved = std::move(*it);
  roots.erase(it);
  std::vector<GameObject*> stack{moved.get()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->scene_ = &persistent_;
    for (const auto& ch : o->children_) {
      stack.push_back(ch.get());
    }
  }
  persistent_.roots_.push_back(std::move(moved));
  HierarchyChanged();
}

}  // namespace quarrow
