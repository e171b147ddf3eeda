/*
 * Answers a page's framework call in three steps: a permission decision on the command, the caller
 * and the window it targets, then a lookup of the name in a fixed table, then the handler.
 * Handlers read their arguments through one checked reader and return at the first one that cannot
 * be read, so the requested action starts only once all its arguments are good. Argument errors
 * and platform errors both end up as command failures with a text. The handlers keep no state of
 * their own; they work on the services in the context they are handed.
 */
#include "host_framework_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_command_arguments.h"
#include "host_page_server.h"

namespace qiro::lib {

namespace {

using Json = nlohmann::ordered_json;
using platform::PlatformResult;

// Counted in array elements, one per byte. The refusal text in set_overlay_icon spells out the
// same number, 1048576, so the two change together.
constexpr std::size_t kLargestOverlayIcon = 1 << 20;

// Reads the page's values by key, each answering its value or the argument error that names
// the command and the key.
class Arguments {
 public:
  // Neither the name nor the JSON is copied, so both must outlive this reader. A null pointer
  // stands for arguments that are not an object, and every read then fails.
  Arguments(std::string_view command, const Json* arguments) : command_(command), arguments_(arguments) {}

  [[nodiscard]] std::string_view command() const { return command_; }

  // Three answers: an error when there is no object at all, nullptr when the key is absent, and
  // otherwise a pointer into the arguments. An explicit JSON null counts as present here; callers
  // that treat it as absent test for it themselves.
  [[nodiscard]] Decoded<const Json*> value(std::string_view key) const {
    if (arguments_ == nullptr) return refuse(key, "the arguments were sent as raw bytes, not a JSON object");
    auto it = arguments_->find(key);
    return it == arguments_->end() ? nullptr : &*it;
  }

  // Built on the optional reader, so absent and null both become "missing required key", while a
  // value such as 5 keeps the "expected a string" error.
  [[nodiscard]] Decoded<std::string> string(std::string_view key) const {
    auto v = optional_string(key);
    if (!v) return v.error();
    if (!v.value()) return refuse(key, "missing required key");
    return *v.value();
  }
  [[nodiscard]] Decoded<std::optional<std::string>> optional_string(std::string_view key) const {
    return read<std::optional<std::string>>(key, "expected a string", [](const Json& j) -> std::optional<std::string> {
      if (!j.is_string()) return std::nullopt;
      return j.get<std::string>();
    });
  }
  [[nodiscard]] Decoded<double> number(std::string_view key) const {
    auto v = optional_number(key);
    if (!v) return v.error();
    if (!v.value()) return refuse(key, "missing required key");
    return *v.value();
  }
  [[nodiscard]] Decoded<std::optional<double>> optional_number(std::string_view key) const {
    // Integers are taken too and converted, so 800 is read as 800.0. The finite check keeps NaN
    // and infinity away from window sizes and positions.
    return read<std::optional<double>>(key, "expected a finite number", [](const Json& j) -> std::optional<double> {
      if (!j.is_number() || !std::isfinite(j.get<double>())) return std::nullopt;
      return j.get<double>();
    });
  }
  [[nodiscard]] Decoded<bool> boolean(std::string_view key) const {
    auto v = optional_boolean(key);
    if (!v) return v.error();
    if (!v.value()) return refuse(key, "missing required key");
    return *v.value();
  }
  [[nodiscard]] Decoded<std::optional<bool>> optional_boolean(std::string_view key) const {
    return read<std::optional<bool>>(key, "expected a boolean", [](const Json& j) -> std::optional<bool> {
      if (!j.is_boolean()) return std::nullopt;
      return j.get<bool>();
    });
  }
  // An integer without fraction; null or absent is nullopt.
  [[nodiscard]] Decoded<std::optional<std::int64_t>> optional_integer(std::string_view key) const {
    return read<std::optional<std::int64_t>>(key, "expected an integer", [](const Json& j) -> std::optional<std::int64_t> {
      // The JSON library counts unsigned values as integers as well. Without the upper bound,
      // 9223372036854775808 would wrap to a negative number; with it the value is refused. 1.0 is
      // stored as a float and refused too.
      if (j.is_number_integer() && (!j.is_number_unsigned() || j.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())) {
        return j.get<std::int64_t>();
      }
      return std::nullopt;
    });
  }
  [[nodiscard]] Decoded<std::uint64_t> unsigned_integer(std::string_view key) const {
    auto v = value(key);
    if (!v) return v.error();
    if (v.value() == nullptr) return refuse(key, "missing required key");
    // A non-negative number may be stored as signed when it was built in code instead of parsed,
    // so both forms are taken. A null is present but not a number, so it gets this error and not
    // the missing-key one.
    if (!v.value()->is_number_unsigned() && !(v.value()->is_number_integer() && v.value()->get<std::int64_t>() >= 0)) {
      return refuse(key, "expected a non-negative integer");
    }
    return v.value()->get<std::uint64_t>();
  }
  // Any JSON value; absent is null.
  [[nodiscard]] Decoded<Json> payload(std::string_view key) const {
    auto v = value(key);
    if (!v) return v.error();
    // Absent and explicit null look the same to the receiver. Arguments that are not an object are
    // still an error, returned above.
    return v.value() == nullptr ? Json(nullptr) : *v.value();
  }

  // The returned error converts to any Decoded type and to a CommandOutcome, so readers and
  // handlers can both return it directly.
  [[nodiscard]] base::Error<CommandError> refuse(std::string_view key, std::string_view problem) const {
    return {CommandError::InvalidArgument, argument_error_text(command_, key, problem)};
  }

 private:
  // Absent or null is nullopt; a value the reader cannot take is the argument error.
  template <typename T, typename Reader>
  Decoded<T> read(std::string_view key, std::string_view problem, Reader reader) const {
    auto v = value(key);
    if (!v) return v.error();
    // Must come before the reader runs, which would report null as a wrong type. T is itself an
    // optional, so T{} is nullopt.
    if (v.value() == nullptr || v.value()->is_null()) return T{};
    auto read_value = reader(*v.value());
    // For the reader, nullopt means the wrong type, not absence; absence has already been dealt
    // with.
    if (!read_value) return refuse(key, problem);
    return T{std::move(read_value)};
  }

  std::string_view command_;
  const Json* arguments_;
};

// Only the text is carried over; whatever kind the platform error had, the page's call fails as
// Failed.
CommandOutcome failed(const base::Error<platform::PlatformError>& error) {
  return command_failure(CommandError::Failed, error.text);
}

// For actions without a result: success is answered with null.
CommandOutcome done_or_failed(const PlatformResult<platform::Done>& result) {
  if (!result) return failed(result.error());
  return CommandOutcome(Json(nullptr));
}

// Holds references and a view, so it is valid only while the handler runs; a handler that keeps
// the caller's label has to copy it.
struct Call {
  FrameworkContext& context;
  const Arguments& arguments;
  std::string_view caller;
};

using Handler = CommandOutcome (*)(const Call&);

// The window a window command acts on: "label", or the caller.
Decoded<std::string> target_label(const Call& call) {
  // With caller "main", an absent or null label gives "main" and "qiro-toast" gives "qiro-toast".
  // The permission decision reads the same key in window_command_target; keep the two in step, or
  // a call could be decided for one window and act on another.
  auto label = call.arguments.optional_string("label");
  if (!label) return label.error();
  return label.value().value_or(std::string(call.caller));
}

// The window method is a template argument, so each use becomes a plain function that fits the
// handler table without a wrapper per command.
template <PlatformResult<platform::Done> (platform::WindowSystem::*Action)(std::string_view)>
CommandOutcome window_action(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  return done_or_failed((call.context.windows.*Action)(label.value()));
}

// The test below is on the result, not on the boolean inside it: an answer of false is sent to the
// page as false, not as a failure.
template <PlatformResult<bool> (platform::WindowSystem::*Query)(std::string_view)>
CommandOutcome window_query(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto answer = (call.context.windows.*Query)(label.value());
  if (!answer) return failed(answer.error());
  return CommandOutcome(Json(answer.value()));
}

Json position_json(const platform::PhysicalPosition& p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json size_json(const platform::PhysicalSize& s) { return Json{{"width", s.width}, {"height", s.height}}; }

CommandOutcome get_all_windows(const Call& call) {
  Json labels = Json::array();
  for (const auto& label : call.context.windows.window_labels()) labels.push_back(label);
  return CommandOutcome(std::move(labels));
}

CommandOutcome scale_factor(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto scale = call.context.windows.scale_factor(label.value());
  if (!scale) return failed(scale.error());
  return CommandOutcome(Json(scale.value()));
}

CommandOutcome outer_size(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto size = call.context.windows.outer_size(label.value());
  if (!size) return failed(size.error());
  return CommandOutcome(size_json(size.value()));
}

CommandOutcome current_monitor(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto monitor = call.context.windows.current_monitor(label.value());
  if (!monitor) return failed(monitor.error());
  // A window without a current monitor is a normal answer, sent as null; only a failed query is an
  // error.
  if (!monitor.value()) return CommandOutcome(Json(nullptr));
  const platform::Monitor& m = *monitor.value();
  Json record;
  record["name"] = m.name;
  record["position"] = position_json(m.position);
  record["size"] = size_json(m.size);
  record["workArea"] = Json{{"position", position_json(m.work_area_position)}, {"size", size_json(m.work_area_size)}};
  record["scaleFactor"] = m.scale_factor;
  return CommandOutcome(std::move(record));
}

CommandOutcome set_size(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  // Read one after the other, so when both are missing the error names the width.
  auto width = call.arguments.number("width");
  if (!width) return width.error();
  auto height = call.arguments.number("height");
  if (!height) return height.error();
  return done_or_failed(call.context.windows.set_size(label.value(), width.value(), height.value()));
}

CommandOutcome set_position(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto x = call.arguments.number("x");
  if (!x) return x.error();
  auto y = call.arguments.number("y");
  if (!y) return y.error();
  return done_or_failed(call.context.windows.set_position(label.value(), x.value(), y.value()));
}

CommandOutcome set_always_on_top(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  auto on_top = call.arguments.boolean("value");
  if (!on_top) return on_top.error();
  return done_or_failed(call.context.windows.set_always_on_top(label.value(), on_top.value()));
}

// The badge belongs to the application; the label only has to name a window.
Decoded<std::string> badge_window(const Call& call) {
  auto label = target_label(call);
  if (!label) return label.error();
  // The badge calls below do not receive the label, so without this check a wrong label would go
  // unnoticed and the call would still change the badge.
  if (!call.context.windows.has_window(label.value())) {
    return base::Error<CommandError>{CommandError::Failed, "no window has the label " + label.value()};
  }
  return label;
}

CommandOutcome set_badge_count(const Call& call) {
  auto label = badge_window(call);
  if (!label) return label.error();
  // Absent and null reach the badge as nullopt, while 0 is passed on as the number 0.
  auto count = call.arguments.optional_integer("value");
  if (!count) return count.error();
  return done_or_failed(call.context.badge.set_count(count.value()));
}

CommandOutcome set_overlay_icon(const Call& call) {
  auto label = badge_window(call);
  if (!label) return label.error();
  // Read as raw JSON because none of the typed readers takes an array.
  auto value = call.arguments.value("value");
  if (!value) return value.error();
  // Absent and null pass on nullopt; an empty array is different and goes on as an empty span.
  if (value.value() == nullptr || value.value()->is_null()) {
    return done_or_failed(call.context.badge.set_overlay_icon(std::nullopt));
  }
  const Json& bytes = *value.value();
  // The size is checked before anything is reserved, which bounds the memory one call can claim
  // here.
  if (!bytes.is_array() || bytes.size() > kLargestOverlayIcon) {
    return call.arguments.refuse("value", "expected an array of at most 1048576 bytes");
  }
  std::vector<std::uint8_t> image;
  image.reserve(bytes.size());
  for (const auto& byte : bytes) {
    // The type test comes first because reading a string or other non-number as an integer would
    // throw. An unsigned value too large for the signed type reads as negative and is refused, as
    // are 256 and 1.0.
    if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 || byte.get<std::int64_t>() > 255) {
      return call.arguments.refuse("value", "expected bytes from 0 to 255");
    }
    image.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
  }
  // The span views the local vector and is valid only until this handler returns.
  return done_or_failed(call.context.badge.set_overlay_icon(std::span<const std::uint8_t>(image)));
}

CommandOutcome create_webview_window(const Call& call) {
  const Arguments& a = call.arguments;
  // Required here, unlike in the window commands: the label names the window to create, so the
  // caller's own cannot stand in for it.
  auto label = a.string("label");
  if (!label) return label.error();
  auto url = a.string("url");
  if (!url) return url.error();
  // The window gets the address answered here, not the text the page sent. An answer without an
  // address refuses the call before the other options are read.
  auto address = host_page_address(url.value());
  if (!address) return a.refuse("url", "a window shows only the application's own pages");

  platform::WindowSpec spec;
  spec.label = label.value();
  spec.url = *address;
  struct NumberOption {
    const char* key;
    std::optional<double>* target;
  };
  // The spec's width and height are plain numbers with defaults, so these two are read into
  // optionals first; the other targets are optional fields of the spec.
  std::optional<double> width, height;
  // Read in this order, and the first value of the wrong type ends the call with an error naming
  // its key. An absent option sets its target to nullopt.
  for (const NumberOption& option : {NumberOption{"width", &width}, NumberOption{"height", &height},
                                     NumberOption{"minWidth", &spec.min_width}, NumberOption{"minHeight", &spec.min_height},
                                     NumberOption{"maxWidth", &spec.max_width}, NumberOption{"maxHeight", &spec.max_height},
                                     NumberOption{"x", &spec.x}, NumberOption{"y", &spec.y}}) {
    auto v = a.optional_number(option.key);
    if (!v) return v.error();
    *option.target = v.value();
  }
  // With only a width of 400 given, the spec gets 400 and keeps its default height.
  spec.width = width.value_or(spec.width);
  spec.height = height.value_or(spec.height);
  struct FlagOption {
    const char* key;
    bool* target;
  };
  for (const FlagOption& option : {FlagOption{"center", &spec.center}, FlagOption{"resizable", &spec.resizable},
                                   FlagOption{"closable", &spec.closable}, FlagOption{"decorations", &spec.decorations},
                                   FlagOption{"visible", &spec.visible}, FlagOption{"focus", &spec.focus},
                                   FlagOption{"focusable", &spec.focusable}, FlagOption{"alwaysOnTop", &spec.always_on_top},
                                   FlagOption{"skipTaskbar", &spec.skip_taskbar},
                                   FlagOption{"transparent", &spec.transparent}}) {
    auto v = a.optional_boolean(option.key);
    if (!v) return v.error();
    // An absent or null flag leaves the spec's default as it was; only an explicit true or false
    // overrides it.
    if (v.value()) *option.target = *v.value();
  }
  auto title = a.optional_string("title");
  if (!title) return title.error();
  spec.title = title.value().value_or("");
  auto user_agent = a.optional_string("userAgent");
  if (!user_agent) return user_agent.error();
  spec.user_agent = user_agent.value();
  auto throttling = a.optional_string("backgroundThrottling");
  if (!throttling) return throttling.error();
  // Only this exact word has an effect. Any other string is accepted and leaves the spec's default
  // in place.
  if (throttling.value() == "disabled") spec.throttle_when_hidden = false;
  return done_or_failed(call.context.create_page_window(std::move(spec)));
}

// Shared by the four event commands, so that one name rule holds for listening and sending. An
// empty name is refused with the same text as a bad character.
Decoded<std::string> event_name(const Arguments& a) {
  auto event = a.string("event");
  if (!event) return event.error();
  if (!is_valid_event_name(event.value())) {
    return a.refuse("event", "an event name may hold only letters, digits, -, /, : and _");
  }
  return event;
}

CommandOutcome listen(const Call& call) {
  auto event = event_name(call.arguments);
  if (!event) return event.error();
  // The listener is stored under the caller's label, which is not read from the arguments, so a
  // page can listen only for its own window. The reply is the id that unlisten needs.
  return CommandOutcome(Json(call.context.events.listen(call.caller, event.value())));
}

CommandOutcome unlisten(const Call& call) {
  auto event = event_name(call.arguments);
  if (!event) return event.error();
  auto id = call.arguments.unsigned_integer("id");
  if (!id) return id.error();
  // The bus ignores an id that does not belong to this window and event, so the page gets null
  // whether or not a listener was removed.
  call.context.events.unlisten(call.caller, event.value(), id.value());
  return CommandOutcome(Json(nullptr));
}

CommandOutcome emit(const Call& call) {
  auto event = event_name(call.arguments);
  if (!event) return event.error();
  auto payload = call.arguments.payload("payload");
  if (!payload) return payload.error();
  // The source is the caller's label, not an argument, so a page cannot send under another
  // window's name. The reply is null even when no window listens.
  call.context.events.emit(event.value(), payload.value(), std::string(call.caller));
  return CommandOutcome(Json(nullptr));
}

CommandOutcome emit_to(const Call& call) {
  // Has no fallback to the caller, unlike a window command's label. A target that names no window
  // is not an error: the event is dropped and the reply is still null.
  auto target = call.arguments.string("target");
  if (!target) return target.error();
  auto event = event_name(call.arguments);
  if (!event) return event.error();
  auto payload = call.arguments.payload("payload");
  if (!payload) return payload.error();
  call.context.events.emit_to(target.value(), event.value(), payload.value(), std::string(call.caller));
  return CommandOutcome(Json(nullptr));
}

CommandOutcome open_url(const Call& call) {
  auto url = call.arguments.string("url");
  if (!url) return url.error();
  // The second decision for this command: the one made before the handler ran had no address to
  // look at. This one passes the URL, so a command allowed in general can still be refused for
  // this link.
  const auto decision = config::decide_framework_command(call.context.permissions, call.arguments.command(),
                                                         call.caller, url.value());
  if (decision != config::CommandDecision::Allowed) {
    return command_failure(CommandError::Denied, "the link is outside the opener's scope");
  }
  return done_or_failed(call.context.opener.open_url(url.value()));
}

// These two take no arguments, so nothing is decoded before the service is called.
CommandOutcome autostart_enable(const Call& call) { return done_or_failed(call.context.launch_at_login.enable()); }
CommandOutcome autostart_disable(const Call& call) { return done_or_failed(call.context.launch_at_login.disable()); }
CommandOutcome autostart_is_enabled(const Call& call) {
  auto enabled = call.context.launch_at_login.is_enabled();
  if (!enabled) return failed(enabled.error());
  return CommandOutcome(Json(enabled.value()));
}

// Linux asks the user nothing: notifications are allowed whenever a notification service answers.
CommandOutcome notification_permission(const Call& call, bool as_state) {
  auto granted = call.context.notifier.permission_granted();
  if (!granted) return failed(granted.error());
  // The same answer in two forms: a granted permission is true for the one query and "granted" for
  // the other.
  if (!as_state) return CommandOutcome(Json(granted.value()));
  return CommandOutcome(Json(granted.value() ? "granted" : "denied"));
}

CommandOutcome notification_is_permission_granted(const Call& call) { return notification_permission(call, false); }
// Also registered for request_permission, so a request reports the current state and does not
// prompt.
CommandOutcome notification_permission_state(const Call& call) { return notification_permission(call, true); }

// A theme icon's name, never a path or address for the notification service to open.
bool is_icon_name(std::string_view icon) {
  return !icon.empty() && icon.size() <= 128 && icon.front() != '.' &&
         std::all_of(icon.begin(), icon.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
         });
}

CommandOutcome notification_notify(const Call& call) {
  auto title = call.arguments.string("title");
  if (!title) return title.error();
  auto body = call.arguments.optional_string("body");
  if (!body) return body.error();
  auto icon = call.arguments.optional_string("icon");
  if (!icon) return icon.error();
  // Checked only when an icon was given. An absent icon is passed on as an empty string, yet an
  // empty string sent by the page is refused.
  if (icon.value() && !is_icon_name(*icon.value())) return call.arguments.refuse("icon", "expected the name of a theme icon");
  return done_or_failed(call.context.notifier.notify({title.value(), body.value().value_or(""), icon.value().value_or("")}));
}

using platform::WindowSystem;

const std::map<std::string_view, Handler>& implemented() {
  // Built once, on the first call. The keys are views of string literals, which live as long as
  // the program; a key made from a temporary string would dangle. A command added here still has
  // to pass the permission decision, which comes before the lookup.
  static const std::map<std::string_view, Handler> table{
      {"plugin:window|get_all_windows", &get_all_windows},
      {"plugin:window|show", &window_action<&WindowSystem::show>},
      {"plugin:window|hide", &window_action<&WindowSystem::hide>},
      {"plugin:window|unminimize", &window_action<&WindowSystem::unminimize>},
      {"plugin:window|set_focus", &window_action<&WindowSystem::set_focus>},
      {"plugin:window|start_dragging", &window_action<&WindowSystem::start_dragging>},
      {"plugin:window|close", &window_action<&WindowSystem::close>},
      {"plugin:window|destroy", &window_action<&WindowSystem::destroy>},
      {"plugin:window|is_visible", &window_query<&WindowSystem::is_visible>},
      {"plugin:window|is_minimized", &window_query<&WindowSystem::is_minimized>},
      {"plugin:window|is_focused", &window_query<&WindowSystem::is_focused>},
      {"plugin:window|scale_factor", &scale_factor},
      {"plugin:window|current_monitor", &current_monitor},
      {"plugin:window|outer_size", &outer_size},
      {"plugin:window|set_size", &set_size},
      {"plugin:window|set_position", &set_position},
      {"plugin:window|set_always_on_top", &set_always_on_top},
      {"plugin:window|set_badge_count", &set_badge_count},
      {"plugin:window|set_overlay_icon", &set_overlay_icon},
      {"plugin:webview|create_webview_window", &create_webview_window},
      {"plugin:event|listen", &listen},
      {"plugin:event|unlisten", &unlisten},
      {"plugin:event|emit", &emit},
      {"plugin:event|emit_to", &emit_to},
      {"plugin:opener|open_url", &open_url},
      {"plugin:autostart|enable", &autostart_enable},
      {"plugin:autostart|disable", &autostart_disable},
      {"plugin:autostart|is_enabled", &autostart_is_enabled},
      {"plugin:notification|is_permission_granted", &notification_is_permission_granted},
      {"plugin:notification|request_permission", &notification_permission_state},
      {"plugin:notification|permission_state", &notification_permission_state},
      {"plugin:notification|notify", &notification_notify},
  };
  return table;
}

// The window a window command would act on, for grants limited to some windows: "label",
// absent or null for the caller; a label of another type targets no window.
std::optional<std::string_view> window_command_target(std::string_view command, const Json* arguments) {
  constexpr std::string_view kWindowCommand = "plugin:window|";
  // Creating a window has the "plugin:webview|" prefix and so reports no target: its label names a
  // window still to be made. Event targets are left out in the same way.
  if (command.substr(0, kWindowCommand.size()) != kWindowCommand || arguments == nullptr) return std::nullopt;
  const auto label = arguments->find("label");
  if (label == arguments->end() || label->is_null()) return std::nullopt;
  // An empty view, not nullopt, so that a label such as 5 is not taken for the caller. If the call
  // is allowed all the same, the handler refuses the label as not a string.
  if (!label->is_string()) return std::string_view();
  // Taken by reference so that the view points into the arguments; a copied string would be gone
  // when this returns.
  return std::string_view(label->get_ref<const std::string&>());
}

}  // namespace

// A name shorter than the prefix is compared whole and does not match.
bool is_framework_command(std::string_view name) { return name.substr(0, kFrameworkPrefix.size()) == kFrameworkPrefix; }

CommandOutcome run_framework_command(FrameworkContext& context, std::string_view command, std::string_view caller,
                                     const nlohmann::ordered_json* arguments) {
  // An array or a plain value is treated like missing arguments. Commands that read an argument
  // then refuse the call, while those that read none, such as get_all_windows, still run.
  const Json* object = arguments != nullptr && arguments->is_object() ? arguments : nullptr;
  // Comes before the lookup, so a command that is not allowed is answered as Denied whether or not
  // the table has it. No URL is passed yet; open_url asks again with it.
  if (config::decide_framework_command(context.permissions, command, caller, std::nullopt,
                                       window_command_target(command, object)) != config::CommandDecision::Allowed) {
    return command_failure(CommandError::Denied,
                           "command " + std::string(command) + " is not allowed for the window " + std::string(caller));
  }
  const auto& table = implemented();
  auto handler = table.find(command);
  if (handler == table.end()) {
    return command_failure(CommandError::Failed, "command " + std::string(command) + " is not available in this host");
  }
  const Arguments decoded(command, object);
  // The reader and the call record live on this stack frame, which suffices because the handler
  // finishes before this returns.
  return handler->second(Call{context, decoded, caller});
}

}  // namespace qiro::lib
