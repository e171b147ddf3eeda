/*
 * Connects the window system's callbacks to the program's handlers. Use starts with attach, which
 * supplies the windows, the event bus and the loop thread's id; create_page_window then gives a
 * window a fresh key, kept in keys_ and written into its bridge script. A page message must carry
 * that key before its command goes to the first-paint handler, the framework commands or the
 * program's command handler, and the outcome returns as a JSON envelope. Events from other threads
 * are posted to the loop, and a destroyed window gives up its key.
 */
#include "host_page_host.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "host_bridge_script.h"
#include "host_first_paint.h"
#include "host_navigation.h"

namespace qiro::lib {

namespace {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 inside a string is written as the replacement character; the library's default,
// strict handling would throw while a reply is being built.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string error_envelope(std::string_view text) {
  Json envelope;
  envelope["error"] = std::string(text);
  return dump(envelope);
}

// Copies the configured window field by field, so a new setting has no effect until it is added
// here. The page scripts stay unset because create_page_window fills them.
platform::WindowSpec spec_of(const config::WindowConfig& window, std::string url) {
  platform::WindowSpec spec;
  spec.label = window.label;
  spec.url = std::move(url);
  spec.title = window.title;
  spec.width = window.width;
  spec.height = window.height;
  spec.min_width = window.min_width;
  spec.min_height = window.min_height;
  spec.max_width = window.max_width;
  spec.max_height = window.max_height;
  spec.x = window.x;
  spec.y = window.y;
  spec.center = window.center;
  spec.resizable = window.resizable;
  spec.closable = window.closable;
  spec.focus = window.focus;
  spec.focusable = window.focusable;
  spec.visible = window.visible;
  spec.decorations = window.decorations;
  spec.skip_taskbar = window.skip_taskbar;
  spec.always_on_top = window.always_on_top;
  spec.transparent = window.transparent;
  spec.throttle_when_hidden = window.background_throttling != config::BackgroundThrottling::Disabled;
  spec.user_agent = window.user_agent;
  return spec;
}

}  // namespace

std::string reply_envelope(const CommandOutcome& outcome) {
  if (!outcome.ok()) return error_envelope(outcome.error().text);
  Json envelope;
  envelope["ok"] = outcome.value();
  return dump(envelope);
}

Host::Host(const config::GeneratedContext& context, HostFacilities facilities)
    : context_(context),
      facilities_(facilities),
      pages_(*context.assets, context.content_security_policy) {}

void Host::attach(platform::WindowSystem& windows) {
  assert(windows_ == nullptr && "the host is attached once");
  windows_ = &windows;
  events_ = std::make_unique<EventBus>(windows);
  // Must be the thread that runs the loop: emit_to compares against this id to choose between
  // sending at once and posting.
  loop_thread_ = std::this_thread::get_id();
}

platform::PlatformResult<platform::Done> Host::create_configured_windows(
    const std::function<bool(const config::WindowConfig&)>& accept) {
  for (const auto& window : context_.windows) {
    // An empty filter accepts every window marked for creation.
    if (!window.create || (accept && !accept(window))) continue;
    auto url = host_page_address(window.url);
    if (!url) {
      return platform::platform_error(platform::PlatformError::InvalidInput,
                                      "the window " + window.label + " names a page outside the application");
    }
    // The first failure ends the loop, and windows created before it stay open.
    auto created = create_page_window(spec_of(window, *url));
    if (!created) return created;
  }
  return platform::Done{};
}

platform::PlatformResult<platform::Done> Host::create_page_window(platform::WindowSpec spec) {
  auto key = fresh_window_key();
  if (!key) return platform::platform_error(platform::PlatformError::Failed, "the system's random source failed");
  // Scripts set by the caller are dropped. The bridge goes in first so that the scripts after it
  // can rely on it.
  spec.page_scripts.clear();
  spec.page_scripts.push_back(bridge_script(*key));
  spec.page_scripts.emplace_back(kFirstPaintScript);
  spec.page_scripts.insert(spec.page_scripts.end(), page_scripts_.begin(), page_scripts_.end());
  const std::string label = spec.label;
  auto created = windows_->create_window(spec);
  if (!created) return created;
  // Registered only after creation succeeds, so refusing a label in use leaves the existing
  // window's key intact. The key is copied here before the next line moves it away.
  keys_[label] = *key;
  events_->add_window(label, std::move(*key));
  return created;
}

void Host::emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) {
  // The shell's own events keep the byte order of their keys, which the sorted JSON gives.
  std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // On the loop's own thread the event goes out at once, so that it reaches the page before
  // the reply of the command that caused it and before an exit asked for next.
  if (std::this_thread::get_id() == loop_thread_) {
    if (events_) events_->emit_to(label, event, Json::parse(text), std::nullopt);
    return;
  }
  // The label and event are copied into strings because the caller's views may be gone when the
  // work runs.
  run_on_main_thread([this, label = std::string(label), event = std::string(event), text = std::move(text)] {
    if (events_) events_->emit_to(label, event, Json::parse(text), std::nullopt);
  });
}

// Before attach the work is dropped without running. An emit_to made that early ends here too,
// since a default thread id equals no running thread's id.
void Host::run_on_main_thread(std::function<void()> work) {
  if (windows_ != nullptr) windows_->run_on_main_thread(std::move(work));
}

void Host::exit(int code) {
  if (windows_ != nullptr) windows_->quit(code);
}

void Host::on_page_message(std::string_view label, platform::PageMessage message, platform::PageReply reply) {
  auto key = keys_.find(label);
  if (key == keys_.end() || !is_host_address(message.page_uri)) return reply(error_envelope(kForeignPageText));
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  Json call = Json::parse(message.text, nullptr, false);
  if (call.is_discarded()) return reply(error_envelope("the call is not valid JSON"));
  const auto sent_key = call.is_object() ? call.find("key") : call.end();
  // The object test comes first, so the iterator is read only when it belongs to an object. A
  // missing, non-string or different key gets the same refusal as a foreign page.
  if (!call.is_object() || sent_key == call.end() || !sent_key->is_string() || sent_key->get<std::string>() != key->second) {
    return reply(error_envelope(kForeignPageText));
  }
  const auto name = call.find("cmd");
  if (name == call.end() || !name->is_string()) return reply(error_envelope("the call names no command"));
  const std::string command = name->get<std::string>();
  const auto raw = call.find("raw");
  const auto args = call.find("args");
  // Arguments count only when they are an object and raw is not true: {"raw":true,"args":{}}
  // passes none, while {"raw":1,"args":{}} passes the empty object.
  const bool has_object = !(raw != call.end() && raw->is_boolean() && raw->get<bool>()) && args != call.end() &&
                          args->is_object();

  // Handled before the other commands and answered with {"ok":null}, whether or not a handler is
  // set.
  if (command == kFirstPaintCommand) {
    if (first_paint_handler_) first_paint_handler_(label);
    return reply(reply_envelope(CommandOutcome(Json(nullptr))));
  }

  if (is_framework_command(command)) {
    // The callback leads back to create_page_window, so a window opened by a framework command
    // gets its own key and bridge as well.
    FrameworkContext framework{context_.permissions, *windows_,  *events_, facilities_.opener,
                               facilities_.launch_at_login, facilities_.badge, facilities_.notifier,
                               [this](platform::WindowSpec spec) { return create_page_window(std::move(spec)); }};
    return reply(reply_envelope(run_framework_command(framework, command, label, has_object ? &*args : nullptr)));
  }

  CommandCall command_call;
  command_call.name = command;
  // Going through text turns the ordered JSON into the default type, whose keys are sorted.
  if (has_object) command_call.arguments = nlohmann::json::parse(dump(*args));
  command_call.window_label = std::string(label);
  // The reply is captured by copy, so the handler may answer after this method has returned.
  command_call.reply = [reply](CommandOutcome outcome) { reply(reply_envelope(outcome)); };
  // A handler that returns false must not have replied, because the not-found answer is sent here.
  if (!command_handler_ || !command_handler_(std::move(command_call))) {
    reply(error_envelope("command " + command + " not found"));
  }
}

platform::NavigationPolicy Host::on_navigation(std::string_view label, std::string_view uri, bool new_window) {
  const NavigationDecision decision = decide_navigation(context_.permissions, label, uri);
  if (decision == NavigationDecision::RefuseAndOpen) {
    // A link the system cannot open is simply not opened; the page stays where it is.
    (void)facilities_.opener.open_url(uri);
  }
  // A new window is refused even for a host page, which is then not opened elsewhere either.
  if (decision != NavigationDecision::Allow || new_window) return platform::NavigationPolicy::Refuse;
  return platform::NavigationPolicy::Allow;
}

bool Host::on_media_request(std::string_view label, std::string_view page_uri) {
  return is_host_address(page_uri) && std::find(std::begin(kMediaWindows), std::end(kMediaWindows), label) !=
                                          std::end(kMediaWindows);
}

// Without a handler the answer is false, which lets the window close.
bool Host::on_close_requested(std::string_view label) {
  return window_event_handler_ && window_event_handler_(label, HostWindowEvent::CloseRequested);
}

void Host::on_window_event(std::string_view label, platform::WindowEvent event) {
  HostWindowEvent host_event = HostWindowEvent::Moved;
  switch (event) {
    case platform::WindowEvent::Resized: host_event = HostWindowEvent::Resized; break;
    case platform::WindowEvent::Moved: host_event = HostWindowEvent::Moved; break;
    case platform::WindowEvent::FocusChanged: host_event = HostWindowEvent::FocusChanged; break;
    case platform::WindowEvent::StateChanged: host_event = HostWindowEvent::StateChanged; break;
    case platform::WindowEvent::Destroyed:
      host_event = HostWindowEvent::Destroyed;
      // The key goes before the program's handler runs, so from then on a message under this label
      // is refused.
      if (auto key = keys_.find(label); key != keys_.end()) keys_.erase(key);
      if (events_) events_->remove_window(label);
      break;
  }
  if (window_event_handler_) window_event_handler_(label, host_event);
}

// Listeners belong to the document that registered them, so the next one starts with none. The
// window's key stays valid across documents.
void Host::on_document_committed(std::string_view label, std::string_view) {
  if (events_) events_->clear_listeners(label);
}

}  // namespace qiro::lib
