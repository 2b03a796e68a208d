#include "platform/World.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/TimeControl.h"
#include "platform/UI.h"

namespace quarrow {
namespace {

World* gWorld = nullptr;

constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);
struct KeyState {
  std::array<bool, kKeyCount> down{};
  std::array<bool, kKeyCount> up{};
  std::array<bool, kKeyCount> held{};
};
KeyState gKeys;

// Remaining waits at or below this count as done, so sums of frame times that should
// reach a delay exactly do not miss it by a rounding error.
constexpr double kWaitEpsilon = 1e-6;

template <class Iface>
GameObject* FindHandler(GameObject* start) {
  for (GameObject* o = start; o != nullptr; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (dynamic_cast<Iface*>(c.get()) != nullptr && c->isActiveAndEnabled()) {
        return o;
      }
    }
  }
  return nullptr;
}

// Calls fn on every active, enabled component of obj that implements Iface.
template <class Iface, class Fn>
void SendTo(GameObject* obj, Fn fn) {
  if (obj == nullptr) {
    return;
  }
  std::vector<Ref<Component>> targets;
  for (const auto& c : obj->components()) {
    if (dynamic_cast<Iface*>(c.get()) != nullptr) {
      targets.emplace_back(c.get());
    }
  }
  for (auto& r : targets) {
    Component* c = r.Get();
    if (c != nullptr && c->isActiveAndEnabled()) {
      fn(*dynamic_cast<Iface*>(c));
    }
  }
}

}  // namespace

struct World::Routine {
  RoutineId id = 0;
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;
  std::function<bool()> step;
  double wait = -1;  // < 0: a per-frame routine
  bool scaled = true;
  std::string name;
  bool dead = false;
  long askedInFrame = -1;  // the frame that started it, or -1 between frames
};

struct World::PointerState {
  bool down = false;
  bool dragging = false;
  Vector2 pressPosition;
  Vector2 lastPosition;
  Ref<GameObject> press;  // receives up
  Ref<GameObject> click;  // may receive the click
  Ref<GameObject> drag;   // receives drags
};

World::World() : active_(std::make_unique<Scene>("Untitled")), pointer_(std::make_unique<PointerState>()) {
  assert(gWorld == nullptr && "only one World at a time");
  gWorld = this;
  gKeys = KeyState{};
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
  // Components created by these calls are queued behind and handled in the same pass.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i].Get();
    if (c == nullptr || c->detached_ || c->awoken_) {
      continue;
    }
    c->awoken_ = true;
    c->Awake();
    c = pendingAwake_[i].Get();
    if (c == nullptr || c->detached_) {
      continue;
    }
    if (c->enabled_ && c->owner_->activeInHierarchy() && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
  }
  pendingAwake_.clear();
}

void World::DeliverEnable(GameObject& obj, bool enable) {
  // Collect first: handlers may create or destroy objects.
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (enable && !o->activeSelf_) {
      continue;  // stays inactive below an inactive object
    }
    for (const auto& c : o->components_) {
      comps.emplace_back(c.get());
    }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  for (auto& r : comps) {
    Component* c = r.Get();
    if (c == nullptr || c->detached_ || !c->awoken_) {
      continue;
    }
    if (enable) {
      if (c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy()) {
        c->enabledCalled_ = true;
        c->OnEnable();
      }
    } else {
      StopRoutinesOf(c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  }
}

void World::DetachComponent(Component* c) {
  if (c->detached_) {
    return;
  }
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  StopRoutinesOf(c);
  c->detached_ = true;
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
    std::vector<Ref<Component>> comps;
    for (const auto& c : o->components_) {
      comps.emplace_back(c.get());
    }
    for (auto& cr : comps) {
      Component* c = cr.Get();
      if (c != nullptr && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  }
  for (auto& r : order) {
    GameObject* o = r.Get();
    if (o == nullptr) {
      continue;
    }
    std::vector<Ref<Component>> comps;
    for (const auto& c : o->components_) {
      comps.emplace_back(c.get());
    }
    for (auto& cr : comps) {
      if (Component* c = cr.Get()) {
        DetachComponent(c);
      }
    }
  }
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
  std::unique_ptr<GameObject> doomed = std::move(*it);
  list.erase(it);
  doomed.reset();
}

void World::ScheduleDestroy(GameObject* obj, float seconds) {
  if (obj == nullptr) {
    return;
  }
  if (seconds > 0) {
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
    World::Current().ScheduleDestroy(obj, seconds);
  }
}
void Destroy(Component* component) {
  if (component != nullptr) {
    World::Current().ScheduleDestroy(component);
  }
}
void DestroyImmediate(GameObject* obj) {
  if (obj != nullptr) {
    World::Current().DestroyNow(obj);
  }
}

void DontDestroyOnLoad(GameObject* obj) {
  if (obj != nullptr) {
    World::Current().MoveToPersistent(obj);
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
}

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

// ---------------------------------------------------------------- frame

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
  std::vector<Ref<GameObject>> order;
  std::vector<GameObject*> stack;
  auto walk = [&](Scene& s) {
    for (auto it = s.roots_.rbegin(); it != s.roots_.rend(); ++it) {
      stack.push_back(it->get());
    }
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!includeInactive && !o->activeSelf_) {
        continue;
      }
      order.emplace_back(o);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
        stack.push_back(it->get());
      }
    }
  };
  walk(*active_);
  walk(persistent_);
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
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<Ref<Component>> todo;
    ForEachObject([&](GameObject& o) {
      for (const auto& c : o.components_) {
        if (!c->started_ && c->awoken_ && c->enabled_ && !c->detached_) {
          todo.emplace_back(c.get());
        }
      }
    });
    if (todo.empty()) {
      return;
    }
    for (auto& r : todo) {
      Component* c = r.Get();
      if (c == nullptr || c->started_ || !c->isActiveAndEnabled()) {
        continue;
      }
      c->started_ = true;
      c->Start();
    }
  }
}

void World::RunUpdates() {
  std::vector<Ref<Component>> all;
  ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components_) {
      if (c->started_ && c->enabled_ && !c->detached_) {
        all.emplace_back(c.get());
      }
    }
  });
  for (auto& r : all) {
    Component* c = r.Get();
    if (c != nullptr && c->started_ && c->isActiveAndEnabled()) {
      c->Update();
    }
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
  }
  componentDestroys_.clear();
  for (std::size_t i = 0; i < endOfFrameDestroys_.size(); ++i) {
    if (GameObject* o = endOfFrameDestroys_[i].Get()) {
      DestroyNow(o);
    }
  }
  endOfFrameDestroys_.clear();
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
  }
}

std::optional<double> World::SecondsUntilNextWork() const {
  if (keepAwake_ || pendingScene_ || !endOfFrameDestroys_.empty() || !componentDestroys_.empty() || pointer_->down) {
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
  World::Current().RegisterScene(name, std::move(builder));
}
void LoadScene(const std::string& name) { World::Current().RequestSceneLoad(name); }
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
  *pointer_ = PointerState{};
  BeginBuild();
  it->second(*active_);
  EndBuild();
}

// ---------------------------------------------------------------- input

void World::PostPointer(PointerAction action, Vector2 position, int pointerId) {
  pointerQueue_.push_back({action, position, pointerId});
}

void World::PostKey(KeyCode key, bool pressed) { keyQueue_.push_back({key, pressed}); }

namespace Input {
bool GetKeyDown(KeyCode key) { return gKeys.down[static_cast<std::size_t>(key)]; }
bool GetKeyUp(KeyCode key) { return gKeys.up[static_cast<std::size_t>(key)]; }
bool GetKey(KeyCode key) { return gKeys.held[static_cast<std::size_t>(key)]; }
}  // namespace Input

void World::DispatchInput() {
  gKeys.down.fill(false);
  gKeys.up.fill(false);
  for (const KeyEvent& k : keyQueue_) {
    const auto i = static_cast<std::size_t>(k.key);
    if (k.pressed && !gKeys.held[i]) {
      if (keysBlocked_) {
        continue;
      }
      gKeys.down[i] = true;
      gKeys.held[i] = true;
    } else if (!k.pressed && gKeys.held[i]) {
      gKeys.up[i] = true;
      gKeys.held[i] = false;
    }
  }
  keyQueue_.clear();
  auto events = std::move(pointerQueue_);
  pointerQueue_.clear();
  for (const PointerEvent& e : events) {
    DispatchPointer(e);
  }
}

void World::DispatchPointer(const PointerEvent& e) {
  PointerState& p = *pointer_;
  PointerEventData data;
  data.pointerId = e.pointerId;
  data.position = e.position;
  data.delta = e.position - p.lastPosition;
  GameObject* hit = RaycastTopmost(e.position);
  data.pointerCurrentRaycast = Ref<GameObject>(hit);
  switch (e.action) {
    case PointerAction::Down: {
      p = PointerState{};
      p.down = true;
      p.pressPosition = e.position;
      p.lastPosition = e.position;
      data.pressPosition = e.position;
      data.delta = {};
      GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
      p.click = Ref<GameObject>(FindHandler<IPointerClickHandler>(hit));
      p.press = Ref<GameObject>(downTarget != nullptr ? downTarget : p.click.Get());
      p.drag = Ref<GameObject>(FindHandler<IDragHandler>(hit));
      data.pointerPress = p.press;
      SendTo<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
      break;
    }
    case PointerAction::Move: {
      if (!p.down) {
        p.lastPosition = e.position;
        break;
      }
      data.pressPosition = p.pressPosition;
      data.pointerPress = p.press;
      p.lastPosition = e.position;
      GameObject* dragObj = p.drag.Get();
      if (dragObj == nullptr) {
        break;
      }
      if (!p.dragging) {
        const Vector2 d = e.position - p.pressPosition;
        if (std::hypot(d.x, d.y) < dragThreshold) {
          break;
        }
        p.dragging = true;
        data.dragging = true;
        SendTo<IBeginDragHandler>(dragObj, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      }
      data.dragging = true;
      SendTo<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
      break;
    }
    case PointerAction::Up: {
      if (!p.down) {
        break;
      }
      data.pressPosition = p.pressPosition;
      data.pointerPress = p.press;
      data.dragging = p.dragging;
      const PointerState was = p;
      p.down = false;
      p.lastPosition = e.position;
      SendTo<IPointerUpHandler>(was.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      if (!was.dragging && was.click && FindHandler<IPointerClickHandler>(hit) == was.click.Get()) {
        SendTo<IPointerClickHandler>(was.click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
      }
      if (was.dragging) {
        SendTo<IEndDragHandler>(was.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- drawing and hit tests

namespace {
struct DrawItem {
  int order;
  Graphic* graphic;
};

std::vector<DrawItem> BuildDrawList(World& w) {
  std::vector<DrawItem> items;
  struct Frame {
    GameObject* obj;
    int order;
    bool underCanvas;
  };
  std::vector<Frame> stack;
  auto walk = [&](Scene& s) {
    for (auto it = s.roots().rbegin(); it != s.roots().rend(); ++it) {
      stack.push_back({it->get(), 0, false});
    }
    while (!stack.empty()) {
      Frame f = stack.back();
      stack.pop_back();
      if (!f.obj->activeSelf()) {
        continue;
      }
      int order = f.order;
      bool under = f.underCanvas;
      if (auto* canvas = f.obj->GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) {
        if (!under || canvas->overrideSorting) {
          order = canvas->sortingOrder;
        }
        under = true;
      }
      if (under) {
        for (const auto& c : f.obj->components()) {
          if (auto* g = dynamic_cast<Graphic*>(c.get()); g != nullptr && g->enabled()) {
            items.push_back({order, g});
          }
        }
      }
      const auto& ch = f.obj->children();
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
        stack.push_back({it->get(), order, under});
      }
    }
  };
  walk(w.ActiveScene());
  walk(w.PersistentScene());
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.order < b.order; });
  return items;
}
}  // namespace

void World::Render(RenderBackend& backend) {
  Camera* cam = Camera::main();
  backend.Clear(cam != nullptr ? cam->backgroundColor : Color{0, 0, 0, 1});
  for (const DrawItem& item : BuildDrawList(*this)) {
    item.graphic->Draw(backend);
  }
}

GameObject* World::RaycastTopmost(Vector2 screen) {
  const auto items = BuildDrawList(*this);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget) {
      continue;
    }
    Canvas* canvas = g->canvas();
    if (canvas == nullptr || canvas->GetComponent<GraphicRaycaster>() == nullptr) {
      continue;
    }
    if (g->transform().ContainsScreenPoint(screen)) {
      return g->gameObject();
    }
  }
  return nullptr;
}

}  // namespace quarrow
