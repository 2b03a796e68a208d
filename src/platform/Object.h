#pragma once
// Every scene object and component is an Object with a handle in one registry, so that
// observers can hold references that turn null when the target is destroyed.
#include <cstdint>
#include <type_traits>

namespace quarrow {

struct ObjectHandle {
  std::uint32_t index = 0;  // 0 = null
  std::uint32_t generation = 0;
  friend constexpr bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] ObjectHandle Handle() const { return handle_; }
  // True from construction until the object is really destroyed (a deferred destroy
  // keeps it alive until the end of the frame).
  [[nodiscard]] static bool IsAlive(ObjectHandle h);

 private:
  ObjectHandle handle_;
};

// A weak reference: Get() is null once the target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                                        // NOLINT(google-explicit-constructor)
  Ref(T* p) : ptr_(p), handle_(p != nullptr ? p->Handle() : ObjectHandle{}) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}  // NOLINT

  [[nodiscard]] T* Get() const { return Object::IsAlive(handle_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Same target (a dead reference equals null).
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  ObjectHandle handle_;
};

}  // namespace quarrow
