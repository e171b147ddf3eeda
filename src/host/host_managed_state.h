#pragma once
// Long-lived services created once at start-up and looked up by their type.

#include <cassert>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace qiro::lib {

class ManagedState {
 public:
  template <typename T>
  void manage(std::shared_ptr<T> object) {
    std::unique_lock lock(mutex_);
    [[maybe_unused]] bool inserted = objects_.emplace(typeid(T), std::move(object)).second;
    assert(inserted && "a type is managed once");
  }

  // nullptr when no object of this type is managed.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> find() const {
    std::shared_lock lock(mutex_);
    auto it = objects_.find(typeid(T));
    return it == objects_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace qiro::lib
