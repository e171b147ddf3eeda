#pragma once
// The host: the program's side of the windows. It serves the embedded pages, answers the
// page bridge (framework commands by the grant table, every other name by the command
// handler), carries events between windows with the sender's label added, keeps pages on the
// host's own origin, answers media permission requests, and hands window events to the
// program's window-event handler.
//
// A page's call is answered only when it comes from the top frame of a host page through its
// window's bridge (the message carries the window's key); anything else gets the refusal
// "the host answers only its own pages" and runs nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config_context.h"
#include "host_command_call.h"
#include "host_event_bus.h"
#include "host_framework_commands.h"
#include "host_running_app.h"
#include "config_window_labels.h"
#include "host_page_server.h"
#include "platform_autostart.h"
#include "platform_desktop_notifier.h"
#include "platform_launcher_badge.h"
#include "platform_opener.h"
#include "platform_window_system.h"

namespace qiro::lib {

inline constexpr std::string_view kForeignPageText = "the host answers only its own pages";

// Windows whose host pages may use the camera and microphone.
inline constexpr std::string_view kMediaWindows[] = {config::kMainWindowLabel, config::kCallPipWindowLabel};

enum class HostWindowEvent { CloseRequested, Resized, Moved, FocusChanged, StateChanged, Destroyed };
// Answers true to keep a window open after CloseRequested; ignored for the other events.
using WindowEventHandler = std::function<bool(std::string_view label, HostWindowEvent event)>;

struct HostFacilities {
  platform::UrlOpener& opener;
  platform::LaunchAtLogin& launch_at_login;
  platform::LauncherBadge& badge;
  platform::DesktopNotifier& notifier;
};

class Host final : public HostApp, public platform::WindowSystemDelegate {
 public:
  // The context and the facilities outlive the host.
  Host(const config::GeneratedContext& context, HostFacilities facilities);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Once, before the first window; the windows outlive their use by the host.
  void attach(platform::WindowSystem& windows);
  void set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
  void set_window_event_handler(WindowEventHandler handler) { window_event_handler_ = std::move(handler); }
  // Runs in every host page after the bridge, in the order added.
  void add_page_script(std::string source) { page_scripts_.push_back(std::move(source)); }

  // Called with the window's label when a host page first paints content.
  void set_first_paint_handler(std::function<void(std::string_view label)> handler) {
    first_paint_handler_ = std::move(handler);
  }

  // The windows the configuration creates at start, in its order; with a filter, those of
  // them it accepts.
  [[nodiscard]] platform::PlatformResult<platform::Done> create_configured_windows(
      const std::function<bool(const config::WindowConfig&)>& accept = {});
  // A window showing a host page, with the bridge and the page scripts; refuses a label in use.
  [[nodiscard]] platform::PlatformResult<platform::Done> create_page_window(platform::WindowSpec spec);

  [[nodiscard]] EventBus& events() { return *events_; }

  // HostApp
  void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) override;
  void run_on_main_thread(std::function<void()> work) override;
  void exit(int code) override;

  // WindowSystemDelegate
  [[nodiscard]] platform::PageResponse serve_page(std::string_view uri) override { return pages_.serve(uri); }
  void on_page_message(std::string_view label, platform::PageMessage message, platform::PageReply reply) override;
  [[nodiscard]] platform::NavigationPolicy on_navigation(std::string_view label, std::string_view uri,
                                                         bool new_window) override;
  [[nodiscard]] bool on_media_request(std::string_view label, std::string_view page_uri) override;
  [[nodiscard]] bool on_close_requested(std::string_view label) override;
  void on_window_event(std::string_view label, platform::WindowEvent event) override;
  void on_document_committed(std::string_view label, std::string_view uri) override;

 private:
  const config::GeneratedContext& context_;
  HostFacilities facilities_;
  PageServer pages_;
  platform::WindowSystem* windows_ = nullptr;
  std::unique_ptr<EventBus> events_;
  std::map<std::string, std::string, std::less<>> keys_;  // window label → bridge key
  CommandHandler command_handler_;
  WindowEventHandler window_event_handler_;
  std::function<void(std::string_view)> first_paint_handler_;
  std::vector<std::string> page_scripts_;
  std::thread::id loop_thread_;
};

// The page's reply for an outcome: {"ok": value} or {"error": text}.
[[nodiscard]] std::string reply_envelope(const CommandOutcome& outcome);

}  // namespace qiro::lib
