#pragma once
// Components gathered before any of their callbacks runs. Callbacks may add, remove and
// destroy components and objects, so the frame loop never walks a live list while it
// calls into it: it takes references first and skips those that died meanwhile.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace quarrow {

class ComponentSnapshot {
 public:
  // Adds the components of obj for which keep(component) holds, in their order.
  template <class Keep>
  void Add(const GameObject& obj, Keep keep) {
    for (const auto& c : obj.components()) {
      if (keep(*c)) {
        refs_.emplace_back(c.get());
      }
    }
  }
  void Add(const GameObject& obj) {
    Add(obj, [](const Component&) { return true; });
  }

  // Calls fn on each gathered component that still exists.
  template <class Fn>
  void ForEachLive(Fn fn) const {
    for (const Ref<Component>& r : refs_) {
      if (Component* c = r.Get()) {
        fn(*c);
      }
    }
  }
  [[nodiscard]] bool Empty() const { return refs_.empty(); }

 private:
  std::vector<Ref<Component>> refs_;
};

}  // namespace quarrow
