#pragma once
// Scene objects: name, tag, active flag, ordered children, a UI rectangle and components.
// A parent owns its children; the scene owns the roots. Everybody else holds Ref<>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/RectTransform.h"

namespace quarrow {

class Component;
class Scene;

class GameObject final : public Object {
 public:
  // Creates an object at the end of parent's children, or as a root of the active scene
  // when parent is null. Components added while a template is being built get their
  // creation call when the build ends.
  static GameObject* Create(std::string name, GameObject* parent = nullptr);

  ~GameObject() override;

  std::string name;
  std::string tag;

  [[nodiscard]] RectTransform& transform() { return transform_; }
  [[nodiscard]] const RectTransform& transform() const { return transform_; }

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const;
  // Changes whenever any object's activity or parent changes.
  [[nodiscard]] static std::uint64_t ActivationEpoch();
  void SetActive(bool value);

  [[nodiscard]] GameObject* parent() const { return parent_; }
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] GameObject* GetChild(int index) const { return children_[static_cast<std::size_t>(index)].get(); }
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // Moves this object under newParent (null: a root of its scene), keeping its local layout.
  void SetParent(GameObject* newParent);
  // First descendant (depth first, in child order) with this name, active or not.
  [[nodiscard]] GameObject* FindChild(std::string_view childName) const;
  [[nodiscard]] bool IsDestroyScheduled() const { return destroyScheduled_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !IsDetached(c.get())) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !IsDetached(c.get())) {
        out.push_back(t);
      }
    }
    return out;
  }
  // Self first, then descendants depth first. includeInactive=false skips inactive objects.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) {
      return nullptr;
    }
    if (auto* t = GetComponent<T>()) {
      return t;
    }
    for (const auto& ch : children_) {
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) {
        return t;
      }
    }
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  [[nodiscard]] Scene* scene() const;

  // Static scene queries over the active scene and the objects kept across loads, in
  // hierarchy order; only active objects are found.
  [[nodiscard]] static GameObject* Find(std::string_view name);
  [[nodiscard]] static GameObject* FindWithTag(std::string_view tag);
  [[nodiscard]] static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Scene;
  friend class Component;
  GameObject(std::string n, GameObject* parent, Scene* scene);
  void Attach(std::unique_ptr<Component> c);
  [[nodiscard]] static bool IsDetached(const Component* c);

  RectTransform transform_;
  bool activeSelf_ = true;
  // activeInHierarchy as last worked out, valid while activeEpoch_ equals the count of
  // activation and parent changes made since the program started.
  mutable bool activeCached_ = true;
  mutable std::uint64_t activeEpoch_ = 0;
  bool destroyScheduled_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace quarrow
