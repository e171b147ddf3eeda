#pragma once
// A HostApp for unit tests: records every event and exit request; main-thread work runs at once
// on the calling thread, or waits until the test runs it.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_running_app.h"

namespace qiro::lib {

class RecordingHostApp final : public HostApp {
 public:
  struct Event {
    std::string label;
    std::string event;
    nlohmann::json payload;
  };

  void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(label), std::string(event), payload});
  }
  void run_on_main_thread(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      if (hold_main_thread_work_) return held_.push_back(std::move(work));
    }
    work();
  }
  // From now on, main-thread work waits for run_held() instead of running at once.
  void hold_main_thread_work() {
    std::lock_guard lock(mutex_);
    hold_main_thread_work_ = true;
  }
  // Runs the held work on the calling thread, in order.
  void run_held() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work.swap(held_);
    }
    for (auto& w : work) w();
  }
  void exit(int code) override {
    std::lock_guard lock(mutex_);
    exit_codes_.push_back(code);
  }

  [[nodiscard]] std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] std::vector<int> exit_codes() const {
    std::lock_guard lock(mutex_);
    return exit_codes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<int> exit_codes_;
  bool hold_main_thread_work_ = false;
  std::vector<std::function<void()>> held_;
};

}  // namespace qiro::lib
