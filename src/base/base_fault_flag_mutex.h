#pragma once
// A mutex that remembers when a holder left it by an unexpected fault (an exception unwinding
// through the guard). What it guards may then be half changed, so later holders look at
// broken() and stay away from that state.

#include <exception>
#include <mutex>

namespace qiro::base {

class FaultFlagMutex {
 public:
  class [[nodiscard]] Guard {
   public:
    explicit Guard(FaultFlagMutex& owner)
        : owner_(owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.broken_ = true;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Whether an earlier holder left by a fault.
    [[nodiscard]] bool broken() const { return owner_.broken_; }

   private:
    FaultFlagMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  [[nodiscard]] Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool broken_ = false;  // guarded by mutex_
};

}  // namespace qiro::base
