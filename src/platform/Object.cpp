/*
 * Gives each Object a handle made of a slot index and a generation; destruction bumps the slot's
 * generation, so old handles stop matching even after the slot is reused.
 */
#include "platform/Object.h"

#include <vector>

namespace quarrow {
namespace {

struct Slot {
  std::uint32_t generation = 1;
  bool used = false;
};

struct Registry {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stands for null
  std::vector<std::uint32_t> freeSlots;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Object::Object() {
  Registry& r = registry();
  std::uint32_t index = 0;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  r.slots[index].used = true;
  handle_ = {index, r.slots[index].generation};
}

Object::~Object() {
  Registry& r = registry();
  Slot& s = r.slots[handle_.index];
  s.used = false;
  // With handle {5, 1} destroyed, the next object in slot 5 gets {5, 2}, and IsAlive({5, 1}) stays
  // false.
  ++s.generation;
  r.freeSlots.push_back(handle_.index);
}

bool Object::IsAlive(ObjectHandle h) {
  if (h.index == 0) {
    return false;
  }
  const Registry& r = registry();
  if (h.index >= r.slots.size()) {
    return false;
  }
  const Slot& s = r.slots[h.index];
  return s.used && s.generation == h.generation;
}

}  // namespace quarrow
