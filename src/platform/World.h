#pragma once
// The one frame loop behind both front ends: scenes, lifecycle calls, routines, deferred
// destruction, input delivery and drawing. Tests create a World of their own and step it
// with an explicit frame time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Render.h"

namespace quarrow {

class Graphic;

class Scene {
 public:
  explicit Scene(std::string n) : name(std::move(n)) {}
  std::string name;
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

 private:
  friend class World;
  friend class GameObject;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// Destroys the object (and its subtree) at the end of this frame, or after `seconds` of
// scaled time. Destroying twice is harmless.
void Destroy(GameObject* obj, float seconds = 0);
void Destroy(Component* component);
// Destroys at once: OnDisable/OnDestroy run now and the object is gone when this returns.
void DestroyImmediate(GameObject* obj);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject* obj);

template <class T>
[[nodiscard]] T* FindObjectOfType();
template <class T>
[[nodiscard]] std::vector<T*> FindObjectsOfType();

namespace SceneManager {
using SceneBuilder = std::function<void(Scene&)>;
void Register(const std::string& name, SceneBuilder builder);
// Replaces the active scene at the end of the frame (at once when no frame is running).
void LoadScene(const std::string& name);
[[nodiscard]] Scene* GetActiveScene();
}  // namespace SceneManager

enum class PointerAction { Down, Move, Up };

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the running program or test; there is at most one.
  [[nodiscard]] static World& Current();
  [[nodiscard]] static bool Exists();

  // One frame: Start, input, Start of what input created, Update, routines, timed
  // destroys, end-of-frame destroys, and a pending scene load with the Start of what it
  // built. unscaledSeconds is the real time since the previous frame.
  void Tick(float unscaledSeconds);
  void Render(RenderBackend& backend);

  // Raw input from the front end, delivered at the start of the next Tick. Pointer
  // positions are screen pixels with the origin at the bottom-left.
  void PostPointer(PointerAction action, Vector2 position, int pointerId = 0);
  void PostKey(KeyCode key, bool pressed);
  // Typed text (UTF-8, '\b' for a backspace), read in the next Tick with Input::inputString.
  void PostText(const std::string& text) { textQueue_ += text; }

  // Frames on demand: 0 while something moves (a per-frame routine, a playing animation,
  // a component asking with KeepAwake) or waits for the next frame (a scene change, a
  // component that has not started, a deferred destroy, a held pointer), else seconds until
  // the next timed deadline, or nullopt when nothing is scheduled.
  [[nodiscard]] std::optional<double> SecondsUntilNextWork() const;
  // A component asks for continuous frames during this frame and the next.
  void KeepAwake() { keepAwake_ = true; }
  // While blocked, key presses are dropped (releases still arrive, so no key stays held):
  // a full-screen overlay owns the keyboard.
  void SetKeysBlocked(bool blocked) { keysBlocked_ = blocked; }
  [[nodiscard]] bool KeysBlocked() const { return keysBlocked_; }

  [[nodiscard]] Scene& ActiveScene() { return *active_; }
  [[nodiscard]] Scene& PersistentScene() { return persistent_; }
  // Objects in hierarchy order: the active scene, then those kept across loads.
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = false);
  // The topmost hittable graphic's object at a screen point, or null.
  [[nodiscard]] GameObject* RaycastTopmost(Vector2 screen);
  // Changes whenever objects or components are added, removed, moved or reordered, or a
  // component is destroyed, in any world: a scene query worked out at one value holds as
  // long as it stays (and GameObject::ActivationEpoch() too, if it looked at activity).
  [[nodiscard]] static std::uint64_t HierarchyVersion() { return hierarchyVersion_; }
  // Pixels a press may move before it counts as a drag.
  float dragThreshold = 10;

 private:
  // The engine layer's own entry points (platform/internal/EngineAccess.h).
  friend struct EngineAccess;
  friend class BuildScope;

  // Template builds: components added meanwhile get Awake and OnEnable when the outermost
  // build ends, once every field is set.
  void BeginBuild() { ++building_; }
  void EndBuild();
  [[nodiscard]] bool IsBuilding() const { return building_ > 0; }
  void QueueAwake(Component* c) { pendingAwake_.push_back(Ref<Component>(c)); }
  void OnComponentAttached(Component* c);
  void ScheduleDestroy(GameObject* obj, float seconds);
  void ScheduleDestroy(Component* c);
  void DestroyNow(GameObject* obj);
  void RequestSceneLoad(const std::string& name);
  void RegisterScene(const std::string& name, SceneManager::SceneBuilder b) { builders_[name] = std::move(b); }
  RoutineId AddRoutine(Component* owner, std::function<bool()> step, double wait, bool scaled, std::string name);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* owner, const std::string* name = nullptr);
  [[nodiscard]] bool HasRoutine(RoutineId id) const;
  [[nodiscard]] bool HasNamedRoutine(const Component* owner, const std::string& name) const;
  void DeliverEnable(GameObject& obj, bool enable);
  void DetachComponent(Component* c);
  void MoveToPersistent(GameObject* obj);

  struct Routine;
  struct DrawCache;
  struct DrawItem {
    int order;
    Graphic* graphic;
  };
  // The enabled graphics under a canvas, in drawing order.
  std::vector<DrawItem> DrawOrder();
  struct PendingDestroy {
    Ref<GameObject> obj;
    double remaining;
    long askedInFrame;  // -1: asked between frames
  };
  struct KeyEvent {
    KeyCode key;
    bool pressed;
  };
  struct PointerEvent {
    PointerAction action;
    Vector2 position;
    int pointerId;
  };
  struct PointerState;

  void LoadSceneNow(const std::string& name);
  // Every object of the active scene, then of the persistent one, in hierarchy order
  // (inactive ones too), each with the index just past its subtree. Kept between frames and
  // built again only after the hierarchy changed: the frame's walks read it instead of
  // walking the tree.
  struct FlatObject {
    GameObject* object;
    std::size_t subtreeEnd;
  };
  const std::vector<FlatObject>& Hierarchy() const;
  // Calls fn on each object active in the hierarchy, in hierarchy order. fn must not change
  // the hierarchy (it gathers; callbacks run afterwards).
  template <class Fn>
  void ForEachActiveObject(Fn fn) const {
    const std::vector<FlatObject>& all = Hierarchy();
    for (std::size_t i = 0; i < all.size();) {
      const FlatObject& f = all[i];
      if (!f.object->activeSelf_) {
        i = f.subtreeEnd;
        continue;
      }
      fn(*f.object);
      ++i;
    }
  }
  // Objects were added, removed, moved or reordered, or components added or removed.
  void HierarchyChanged() { ++hierarchyVersion_; }
  // A component was enabled or disabled, or got its Start.
  static void ComponentStateChanged() { ++componentStateVersion_; }
  // A component may now await its Start: it woke, was enabled, or its object became active.
  void StartsMayBePending() { startsMayBePending_ = true; }
  // An active, enabled component has yet to get its Start.
  [[nodiscard]] bool HasPendingStarts() const;
  // Awoken, enabled and not destroyed, without its Start yet (its object may be inactive).
  [[nodiscard]] static bool AwaitsStart(const Component& c) {
    return !c.started_ && c.awoken_ && c.enabled_ && !c.detached_;
  }
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  void RunDestroys();
  void DispatchInput();
  void DispatchPointer(const PointerEvent& e);
  void FreeObject(GameObject* obj);

  Scene persistent_{"DontDestroyOnLoad"};
  std::unique_ptr<Scene> active_;
  std::map<std::string, SceneManager::SceneBuilder> builders_;
  std::optional<std::string> pendingScene_;
  std::vector<std::unique_ptr<Routine>> routines_;
  RoutineId nextRoutine_ = 0;
  std::vector<PendingDestroy> timedDestroys_;
  std::vector<Ref<GameObject>> endOfFrameDestroys_;
  std::vector<Ref<Component>> componentDestroys_;
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<KeyEvent> keyQueue_;
  std::string textQueue_;
  std::vector<PointerEvent> pointerQueue_;
  std::unique_ptr<PointerState> pointer_;
  std::unique_ptr<DrawCache> drawCache_;
  mutable std::vector<FlatObject> hierarchy_;
  inline static std::uint64_t hierarchyVersion_ = 1;  // over all worlds, so never repeated by a new one
  mutable std::uint64_t hierarchyBuiltAt_ = 0;
  inline static std::uint64_t componentStateVersion_ = 1;
  // The components the update pass calls, in hierarchy order, and what they were worked out at.
  std::vector<Ref<Component>> updaters_;
  std::vector<Ref<Component>> updatersInPass_;
  std::uint64_t updatersHierarchy_ = 0;
  std::uint64_t updatersActivation_ = 0;
  std::uint64_t updatersState_ = 0;
  int building_ = 0;
  // False only when a walk found no component awaiting its Start and nothing since can
  // have made one.
  bool startsMayBePending_ = true;
  bool inFrame_ = false;
  bool keepAwake_ = false;
  bool keysBlocked_ = false;
};

// Builds like a template: components added while the outermost scope is open get their
// creation call when it ends, after their authored references are set.
class BuildScope {
 public:
  BuildScope() { World::Current().BeginBuild(); }
  ~BuildScope() { World::Current().EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

namespace detail {
void CollectComponents(const std::function<void(Component*)>& fn);
}

template <class T>
T* FindObjectOfType() {
  T* found = nullptr;
  detail::CollectComponents([&](Component* c) {
    if (found == nullptr) {
      found = dynamic_cast<T*>(c);
    }
  });
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  detail::CollectComponents([&](Component* c) {
    if (auto* t = dynamic_cast<T*>(c)) {
      out.push_back(t);
    }
  });
  return out;
}

}  // namespace quarrow
