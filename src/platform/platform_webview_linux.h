#pragma once
// Windows and web views on GTK 3 and WebKitGTK: one shared web context for all windows (one
// browser storage), one web view with its own user-content manager per window (so a message's
// window is known natively), the host's scheme served through the delegate and registered as
// secure, the page bridge as a script message handler with replies, and the GTK main loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_window_system.h"

namespace qiro::platform {

struct WebContextOptions {
  std::string scheme = "qiro";
  // The web data (storage, databases, cookies, caches), created with mode 0700.
  std::filesystem::path data_folder;
  // The name of the script message handler the bridge script posts to.
  std::string message_handler = "qiroHost";
  // Started by a WebDriver: the window whose view the driver drives. Only development builds
  // allow automation; release builds ignore it.
  std::optional<std::string> automation_window;
  // With automation_window set: further windows whose views the driver may look into.
  std::vector<std::string> automation_observed_windows;
};

class GtkWindowSystem final : public WindowSystem {
 public:
  // Connects to the display; fails when there is none.
  [[nodiscard]] static PlatformResult<Done> initialize_toolkit();

  // After initialize_toolkit. The delegate outlives the window system.
  GtkWindowSystem(WebContextOptions options, WindowSystemDelegate& delegate);
  ~GtkWindowSystem() override;
  GtkWindowSystem(const GtkWindowSystem&) = delete;
  GtkWindowSystem& operator=(const GtkWindowSystem&) = delete;

  // Makes the web context: data folder, sandbox, scheme. Before the first window.
  [[nodiscard]] PlatformResult<Done> start();
  // Runs the main loop until quit; answers the code given to quit.
  int run();

  void run_on_main_thread(std::function<void()> work) override;
  void quit(int code) override;

 protected:
  PlatformResult<Done> create_impl(const WindowSpec& spec) override;
  PlatformResult<Done> show_impl(const std::string& label) override;
  PlatformResult<Done> hide_impl(const std::string& label) override;
  PlatformResult<Done> unminimize_impl(const std::string& label) override;
  PlatformResult<Done> set_focus_impl(const std::string& label) override;
  PlatformResult<Done> center_impl(const std::string& label) override;
  PlatformResult<Done> start_dragging_impl(const std::string& label) override;
  PlatformResult<Done> close_impl(const std::string& label) override;
  PlatformResult<Done> destroy_impl(const std::string& label) override;
  PlatformResult<bool> is_visible_impl(const std::string& label) override;
  PlatformResult<bool> is_minimized_impl(const std::string& label) override;
  PlatformResult<bool> is_focused_impl(const std::string& label) override;
  PlatformResult<Done> set_size_impl(const std::string& label, double width, double height) override;
  PlatformResult<Done> set_position_impl(const std::string& label, double x, double y) override;
  PlatformResult<Done> set_always_on_top_impl(const std::string& label, bool on_top) override;
  PlatformResult<std::optional<Monitor>> current_monitor_impl(const std::string& label) override;
  PlatformResult<std::optional<Monitor>> primary_monitor_impl() override;
  PlatformResult<double> scale_factor_impl(const std::string& label) override;
  PlatformResult<PhysicalSize> outer_size_impl(const std::string& label) override;
  PlatformResult<Done> evaluate_script_impl(const std::string& label, std::string_view script) override;

 private:
  class Private;
  std::unique_ptr<Private> private_;
};

}  // namespace qiro::platform
