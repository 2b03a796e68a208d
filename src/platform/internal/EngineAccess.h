/*
 * Forwards static calls to the World members of the same name and adds no checks or state of its
 * own. A caller therefore has to meet the conditions of the member it reaches; Destroy and
 * DestroyImmediate, for instance, test for null before they come here.
 */
#pragma once
// The World's operations that only the engine layer calls: objects and components report
// lifecycle changes and ask for routines, builders bracket template builds, the scene
// functions reach the scene list. Nothing outside src/platform/ includes platform/internal/.
#include <functional>
#include <string>
#include <utility>

#include "platform/World.h"

namespace quarrow {

struct EngineAccess {
  static void BeginBuild(World& w) { w.BeginBuild(); }
  static void EndBuild(World& w) { w.EndBuild(); }
  [[nodiscard]] static bool IsBuilding(const World& w) { return w.IsBuilding(); }
  static void OnComponentAttached(World& w, Component* c) { w.OnComponentAttached(c); }
  static void DeliverEnable(World& w, GameObject& obj, bool enable) { w.DeliverEnable(obj, enable); }
  static void ScheduleDestroy(World& w, GameObject* obj, float seconds) { w.ScheduleDestroy(obj, seconds); }
  static void ScheduleDestroy(World& w, Component* c) { w.ScheduleDestroy(c); }
  // Handlers run before this returns, and obj may be freed by then, so the caller must not use the
  // pointer afterwards.
  static void DestroyNow(World& w, GameObject* obj) { w.DestroyNow(obj); }
  static void MoveToPersistent(World& w, GameObject* obj) { w.MoveToPersistent(obj); }
  static void HierarchyChanged(World& w) { w.HierarchyChanged(); }
  static void StartsMayBePending(World& w) { w.StartsMayBePending(); }
  static void ComponentStateChanged() { World::ComponentStateChanged(); }
  static void RegisterScene(World& w, const std::string& name, SceneManager::SceneBuilder b) {
    w.RegisterScene(name, std::move(b));
  }
  static void RequestSceneLoad(World& w, const std::string& name) { w.RequestSceneLoad(name); }
  // With a negative wait the first step runs inside this call, and the returned id may belong to a
  // routine that has already ended. Otherwise step runs once after the wait and its result is
  // ignored.
  static RoutineId AddRoutine(World& w, Component* owner, std::function<bool()> step, double wait, bool scaled,
                              std::string name) {
    return w.AddRoutine(owner, std::move(step), wait, scaled, std::move(name));
  }
  static void StopRoutine(World& w, RoutineId id) { w.StopRoutine(id); }
  // A null name stops all of the owner's routines. They are only marked dead here, so a running
  // step may call this.
  static void StopRoutinesOf(World& w, const Component* owner, const std::string* name = nullptr) {
    w.StopRoutinesOf(owner, name);
  }
  [[nodiscard]] static bool HasRoutine(const World& w, RoutineId id) { return w.HasRoutine(id); }
  [[nodiscard]] static bool HasNamedRoutine(const World& w, const Component* owner, const std::string& name) {
    return w.HasNamedRoutine(owner, name);
  }
};

}  // namespace quarrow
