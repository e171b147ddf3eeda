/*
 * Checks window requests before a backend carries them out. create_window tests the label and
 * size, adds the label to labels_ and then calls create_impl. Requests that name an existing
 * window pass through known and for_known, which either stop with NotFound or hand the backend its
 * own copy of the label. labels_ is the one shared record of which windows exist, so a backend
 * must call forget_window once a window is gone.
 */
#include "platform_window_system.h"

#include <algorithm>
#include <cmath>

namespace qiro::platform {

namespace {

// Counted in bytes: a label of 128 passes, one of 129 is refused.
constexpr std::size_t kLongestLabel = 128;

// Plain ASCII ranges, so the locale has no say. The bytes of a UTF-8 letter such as é match none
// of them and make the whole label invalid.
bool is_label_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

// Runs the backend call for a known label, or answers NotFound.
template <typename Call>
auto for_known(const PlatformResult<std::string>& label, Call call) -> decltype(call(std::string())) {
  // The error converts to whatever result type the call has, so this one helper serves requests
  // answering Done, bool, a size or a monitor.
  if (!label) return label.error();
  return call(label.value());
}

}  // namespace

bool is_valid_window_label(std::string_view label) {
  return !label.empty() && label.size() <= kLongestLabel && std::all_of(label.begin(), label.end(), is_label_byte);
}

// Malformed and empty labels end here as NotFound too, since create_window never lets them into
// labels_. The copy matters to destroy and close: the label the backend holds stays valid after
// forget_window erases the stored one.
PlatformResult<std::string> WindowSystem::known(std::string_view label) const {
  if (!has_window(label)) return platform_error(PlatformError::NotFound, "no window has the label " + std::string(label));
  return std::string(label);
}

bool WindowSystem::has_window(std::string_view label) const {
  return std::find(labels_.begin(), labels_.end(), label) != labels_.end();
}

// The temporary string keeps the comparison valid even when the view points into labels_ itself. A
// label that is not there changes nothing.
void WindowSystem::forget_window(std::string_view label) { std::erase(labels_, std::string(label)); }

PlatformResult<Done> WindowSystem::create_window(const WindowSpec& spec) {
  if (!is_valid_window_label(spec.label)) {
    return platform_error(PlatformError::InvalidInput, "a window label may hold only letters, digits, -, /, : and _");
  }
  if (has_window(spec.label)) {
    return platform_error(PlatformError::InvalidInput, "a window with the label " + spec.label + " already exists");
  }
  // Written as a negated "all good" test so that NaN is refused: NaN >= 1 is false. Infinity
  // passes >= 1, hence isfinite. A width of 0.5 fails, 1 is enough.
  if (!(spec.width >= 1 && spec.height >= 1 && std::isfinite(spec.width) && std::isfinite(spec.height))) {
    return platform_error(PlatformError::InvalidInput, "a window must be at least one pixel wide and high");
  }
  // Known before the backend runs, since a page may already call back while it is being made.
  labels_.push_back(spec.label);
  auto created = create_impl(spec);
  // Takes the label back so that it can be tried again. It does no harm if the backend has already
  // forgotten the window.
  if (!created) forget_window(spec.label);
  return created;
}

PlatformResult<Done> WindowSystem::show(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return show_impl(l); });
}
PlatformResult<Done> WindowSystem::hide(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return hide_impl(l); });
}
PlatformResult<Done> WindowSystem::unminimize(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return unminimize_impl(l); });
}
PlatformResult<Done> WindowSystem::set_focus(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return set_focus_impl(l); });
}
PlatformResult<Done> WindowSystem::center(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return center_impl(l); });
}
PlatformResult<Done> WindowSystem::start_dragging(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return start_dragging_impl(l); });
}
PlatformResult<Done> WindowSystem::close(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return close_impl(l); });
}
PlatformResult<Done> WindowSystem::destroy(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return destroy_impl(l); });
}
PlatformResult<bool> WindowSystem::is_visible(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return is_visible_impl(l); });
}
PlatformResult<bool> WindowSystem::is_minimized(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return is_minimized_impl(l); });
}
PlatformResult<bool> WindowSystem::is_focused(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return is_focused_impl(l); });
}
PlatformResult<Done> WindowSystem::set_size(std::string_view label, double width, double height) {
  // Checked before the label, so a bad size for an unknown window answers InvalidInput, not
  // NotFound.
  if (!(width >= 1 && height >= 1 && std::isfinite(width) && std::isfinite(height))) {
    return platform_error(PlatformError::InvalidInput, "a window must be at least one pixel wide and high");
  }
  return for_known(known(label), [&](const std::string& l) { return set_size_impl(l, width, height); });
}
PlatformResult<Done> WindowSystem::set_position(std::string_view label, double x, double y) {
  // Negative and fractional positions pass; NaN and the infinities do not.
  if (!std::isfinite(x) || !std::isfinite(y)) return platform_error(PlatformError::InvalidInput, "a window position must be a finite number");
  return for_known(known(label), [&](const std::string& l) { return set_position_impl(l, x, y); });
}
PlatformResult<Done> WindowSystem::set_always_on_top(std::string_view label, bool on_top) {
  return for_known(known(label), [&](const std::string& l) { return set_always_on_top_impl(l, on_top); });
}
PlatformResult<std::optional<Monitor>> WindowSystem::current_monitor(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return current_monitor_impl(l); });
}
// There is no label to check, so this goes straight to the backend.
PlatformResult<std::optional<Monitor>> WindowSystem::primary_monitor() { return primary_monitor_impl(); }
PlatformResult<double> WindowSystem::scale_factor(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return scale_factor_impl(l); });
}
PlatformResult<PhysicalSize> WindowSystem::outer_size(std::string_view label) {
  return for_known(known(label), [&](const std::string& l) { return outer_size_impl(l); });
}
PlatformResult<Done> WindowSystem::evaluate_script(std::string_view label, std::string_view script) {
  // The script stays a view of the caller's text. A backend that runs it after this call returns
  // needs its own copy.
  return for_known(known(label), [&](const std::string& l) { return evaluate_script_impl(l, script); });
}

}  // namespace qiro::platform
