/*
 * Stands in for a real backend behind the checks of WindowSystem. Requests arrive in the _impl
 * methods, and those pass through record or query, which log the call, use up the failure switch
 * and only then change or answer state. windows_ holds an entry for each label the base class
 * knows, and remove drops both together before telling the delegate. The user_ methods change
 * state from outside: they are not logged and cannot be made to fail.
 */
#pragma once
// In-memory windows for unit tests. Each window keeps the state the requests give it; every
// request is recorded as "<operation> <label>"; a switch fails the next request; work posted
// to the main thread waits until the test runs it.

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_window_system.h"

namespace qiro::platform {

class FakeWindowSystem final : public WindowSystem {
 public:
  // The state a test can look at. create_impl fills it from the spec, except x and y, which stay 0
  // until set_position.
  struct Window {
    WindowSpec spec;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool always_on_top = false;
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    std::vector<std::string> scripts;  // evaluated in its page, in order
  };

  // The delegate may be null: events are then dropped and a close request always goes through.
  explicit FakeWindowSystem(WindowSystemDelegate* delegate = nullptr) : delegate_(delegate) {}

  void set_delegate(WindowSystemDelegate* delegate) { delegate_ = delegate; }
  // Holds for one request that reaches the backend. One refused by the base class, such as an
  // unknown label, leaves the switch set for the next.
  void fail_next_call() { fail_next_ = true; }
  // The current monitor is the same for every window, and its scale factor also feeds scale_factor
  // and outer_size.
  void set_monitors(std::optional<Monitor> current, std::optional<Monitor> primary) {
    current_monitor_ = std::move(current);
    primary_monitor_ = std::move(primary);
  }

  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }
  // Throws std::out_of_range for an unknown label. The reference stays good while other windows
  // come and go, but not after this one is removed.
  [[nodiscard]] Window& window(const std::string& label) { return windows_.at(label); }
  [[nodiscard]] const std::optional<int>& quit_code() const { return quit_code_; }

  // The user's side: what a window manager would report.
  void user_minimizes(const std::string& label) {
    // State changes before the event goes out, so a delegate that asks back sees the window
    // minimised. The lost focus gets no event of its own.
    windows_.at(label).minimized = true;
    windows_.at(label).focused = false;
    if (delegate_) delegate_->on_window_event(label, WindowEvent::StateChanged);
  }
  void user_focuses(const std::string& label, bool focused) {
    // Touches this window only. Moving focus between two windows takes two calls, one with false
    // and one with true.
    windows_.at(label).focused = focused;
    if (delegate_) delegate_->on_window_event(label, WindowEvent::FocusChanged);
  }

  // Runs the work posted so far, in order.
  void run_posted() {
    while (!posted_.empty()) {
      // Taken off the queue before it runs, so work may post more work. The loop runs that too,
      // and work that keeps posting itself would never let it end.
      auto work = std::move(posted_.front());
      posted_.pop_front();
      work();
    }
  }

  void run_on_main_thread(std::function<void()> work) override { posted_.push_back(std::move(work)); }
  void quit(int code) override { quit_code_ = code; }

 protected:
  PlatformResult<Done> create_impl(const WindowSpec& spec) override {
    // The window is stored inside the change, so a forced failure leaves no entry behind.
    return record("create", spec.label, [&] {
      Window w;
      w.spec = spec;
      w.visible = spec.visible;
      // A hidden window starts without focus whatever its spec asks for.
      w.focused = spec.visible && spec.focus && spec.focusable;
      w.width = spec.width;
      w.height = spec.height;
      w.always_on_top = spec.always_on_top;
      windows_[spec.label] = std::move(w);
    });
  }
  PlatformResult<Done> show_impl(const std::string& l) override {
    return record("show", l, [&] { windows_.at(l).visible = true; });
  }
  PlatformResult<Done> hide_impl(const std::string& l) override {
    return record("hide", l, [&] {
      windows_.at(l).visible = false;
      windows_.at(l).focused = false;
    });
  }
  PlatformResult<Done> unminimize_impl(const std::string& l) override {
    return record("unminimize", l, [&] { windows_.at(l).minimized = false; });
  }
  PlatformResult<Done> set_focus_impl(const std::string& l) override {
    return record("set_focus", l, [&] {
      auto& w = windows_.at(l);
      // A hidden or unfocusable window stays unfocused, yet the request still answers Done.
      if (w.visible && w.spec.focusable) w.focused = true;
    });
  }
  PlatformResult<Done> center_impl(const std::string& l) override { return record("center", l, [] {}); }
  PlatformResult<Done> start_dragging_impl(const std::string& l) override { return record("start_dragging", l, [] {}); }
  PlatformResult<Done> close_impl(const std::string& l) override {
    // Recorded with an empty change, so that a forced failure returns before the delegate is
    // asked. Done afterwards means the request was delivered, not that the window has gone: the
    // delegate may have kept it.
    auto recorded = record("close", l, [] {});
    if (!recorded) return recorded;
    if (delegate_ && delegate_->on_close_requested(l)) return Done{};
    return remove(l);
  }
  PlatformResult<Done> destroy_impl(const std::string& l) override {
    auto recorded = record("destroy", l, [] {});
    if (!recorded) return recorded;
    return remove(l);
  }
  PlatformResult<bool> is_visible_impl(const std::string& l) override { return query("is_visible", l, windows_.at(l).visible); }
  PlatformResult<bool> is_minimized_impl(const std::string& l) override {
    return query("is_minimized", l, windows_.at(l).minimized);
  }
  PlatformResult<bool> is_focused_impl(const std::string& l) override { return query("is_focused", l, windows_.at(l).focused); }
  PlatformResult<Done> set_size_impl(const std::string& l, double width, double height) override {
    return record("set_size", l, [&] {
      windows_.at(l).width = width;
      windows_.at(l).height = height;
    });
  }
  PlatformResult<Done> set_position_impl(const std::string& l, double x, double y) override {
    return record("set_position", l, [&] {
      windows_.at(l).x = x;
      windows_.at(l).y = y;
    });
  }
  PlatformResult<Done> set_always_on_top_impl(const std::string& l, bool on_top) override {
    return record("set_always_on_top", l, [&] { windows_.at(l).always_on_top = on_top; });
  }
  PlatformResult<std::optional<Monitor>> current_monitor_impl(const std::string& l) override {
    return query("current_monitor", l, current_monitor_);
  }
  PlatformResult<std::optional<Monitor>> primary_monitor_impl() override {
    // With no label, the recorded call is "primary_monitor " with a space at the end.
    return query("primary_monitor", "", primary_monitor_);
  }
  PlatformResult<double> scale_factor_impl(const std::string& l) override {
    return query("scale_factor", l, current_monitor_ ? current_monitor_->scale_factor : 1.0);
  }
  PlatformResult<PhysicalSize> outer_size_impl(const std::string& l) override {
    const double scale = current_monitor_ ? current_monitor_->scale_factor : 1.0;
    const auto& w = windows_.at(l);
    // Logical size times scale, with halves rounded away from zero and no frame added: 801 by 601
    // at 1.5 gives 1201.5 by 901.5, so 1202 by 902.
    return query("outer_size", l,
                 PhysicalSize{static_cast<int>(std::lround(w.width * scale)), static_cast<int>(std::lround(w.height * scale))});
  }
  PlatformResult<Done> evaluate_script_impl(const std::string& l, std::string_view script) override {
    return record("evaluate_script", l, [&] { windows_.at(l).scripts.emplace_back(script); });
  }

 private:
  // For requests that change something. The call is logged even when it then fails, and a failed
  // one leaves the state untouched.
  template <typename Change>
  PlatformResult<Done> record(const char* operation, const std::string& label, Change change) {
    calls_.push_back(std::string(operation) + " " + label);
    // Reads the switch and clears it in one step, so just one request fails.
    if (std::exchange(fail_next_, false)) return failure(operation);
    change();
    return Done{};
  }
  template <typename T>
  PlatformResult<T> query(const char* operation, const std::string& label, T value) {
    calls_.push_back(std::string(operation) + " " + label);
    if (std::exchange(fail_next_, false)) return failure(operation);
    return value;
  }
  static base::Error<PlatformError> failure(const char* operation) {
    return platform_error(PlatformError::Failed, std::string(operation) + " failed: fake failure");
  }
  // Both records are cleared before the event, so a delegate handling Destroyed finds the label
  // free and may create it again.
  PlatformResult<Done> remove(const std::string& label) {
    windows_.erase(label);
    forget_window(label);
    if (delegate_) delegate_->on_window_event(label, WindowEvent::Destroyed);
    return Done{};
  }

  // Not owned; it must outlive its use here or be replaced through set_delegate.
  WindowSystemDelegate* delegate_;
  bool fail_next_ = false;
  std::map<std::string, Window> windows_;
  std::vector<std::string> calls_;
  std::optional<Monitor> current_monitor_;
  std::optional<Monitor> primary_monitor_;
  std::deque<std::function<void()>> posted_;
  std::optional<int> quit_code_;
};

}  // namespace qiro::platform
