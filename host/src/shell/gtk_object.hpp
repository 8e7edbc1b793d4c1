#pragma once

#include <glib-object.h>

#include <utility>

namespace verimora::gtk {

// Owns one reference to a GObject.
template <class T>
class ObjectPtr {
 public:
  ObjectPtr() = default;
  // Takes over a reference the caller already owns (a *_new() result).
  explicit ObjectPtr(T* owned) : object_(owned) {}
  ~ObjectPtr() { reset(); }
  ObjectPtr(ObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectPtr& operator=(ObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ObjectPtr(const ObjectPtr&) = delete;
  ObjectPtr& operator=(const ObjectPtr&) = delete;

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

}  // namespace verimora::gtk
