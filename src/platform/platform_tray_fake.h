#pragma once
// In-memory tray for unit tests: records every call, lets a test fail the next one, and plays
// the user's menu choices and pointer events.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform_tray.h"

namespace qiro::platform {

class FakeTrayIcon final : public TrayIcon {
 public:
  explicit FakeTrayIcon(const TrayIconSpec& spec) : TrayIcon(spec) {}

  // The next set_menu, set_tooltip or set_badge_count that reaches the platform fails with this text and changes nothing.
  void fail_next_menu(std::string text) { menu_failure_ = std::move(text); }
  void fail_next_tooltip(std::string text) { tooltip_failure_ = std::move(text); }
  void fail_next_badge(std::string text) { badge_failure_ = std::move(text); }

  [[nodiscard]] std::size_t menu_calls() const { return menu_calls_; }
  [[nodiscard]] std::size_t tooltip_calls() const { return tooltip_calls_; }
  [[nodiscard]] std::size_t badge_calls() const { return badge_calls_; }

  void choose(std::string_view item_id) const { deliver_menu_event(item_id); }
  void point(const TrayIconEvent& event) const { deliver_icon_event(event); }

 private:
  TrayResult<TrayDone> show_menu_impl(const TrayMenu&) override { return answer(menu_calls_, menu_failure_); }
  TrayResult<TrayDone> show_tooltip_impl(const std::string&) override {
    return answer(tooltip_calls_, tooltip_failure_);
  }
  TrayResult<TrayDone> show_badge_impl(std::uint32_t) override { return answer(badge_calls_, badge_failure_); }

  static TrayResult<TrayDone> answer(std::size_t& calls, std::string& failure) {
    ++calls;
    if (failure.empty()) return TrayDone{};
    return base::Error<TrayError>{TrayError::Failed, std::exchange(failure, {})};
  }

  std::size_t menu_calls_ = 0;
  std::size_t tooltip_calls_ = 0;
  std::size_t badge_calls_ = 0;
  std::string menu_failure_;
  std::string badge_failure_;
  std::string tooltip_failure_;
};

class FakeTrayHost final : public TrayHost {
 public:
  // The next create_icon fails with this text after the shared checks passed.
  void fail_next_create(std::string text) { create_failure_ = std::move(text); }

  // Every icon created, in order, with the icon settings it was given.
  [[nodiscard]] const std::vector<std::shared_ptr<FakeTrayIcon>>& icons() const { return icons_; }
  [[nodiscard]] const std::vector<TrayIconSpec>& specs() const { return specs_; }

 private:
  TrayResult<std::shared_ptr<TrayIcon>> create_icon_impl(TrayIconSpec spec) override {
    if (!create_failure_.empty()) return base::Error<TrayError>{TrayError::Failed, std::exchange(create_failure_, {})};
    auto icon = std::make_shared<FakeTrayIcon>(spec);
    icons_.push_back(icon);
    specs_.push_back(std::move(spec));
    return std::shared_ptr<TrayIcon>(icon);
  }

  std::string create_failure_;
  std::vector<std::shared_ptr<FakeTrayIcon>> icons_;
  std::vector<TrayIconSpec> specs_;
};

}  // namespace qiro::platform
