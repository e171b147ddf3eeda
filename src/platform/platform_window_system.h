#pragma once
// Windows by label, each with one web view showing a page of the host's own scheme, and the
// event loop they live on. The base class keeps the labels and checks every request against
// them; a backend (GTK, or the fake of unit tests) does only the window work.
//
// Threads: everything runs on the event-loop thread, except run_on_main_thread, which any
// thread may call. Sizes and positions are logical pixels, except the monitor records, which
// are physical pixels with their scale factor.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform_result.h"

namespace qiro::platform {

struct PhysicalPosition {
  int x = 0;
  int y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  // The monitor less the panels and docks along its edges.
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct WindowSpec {
  std::string label;
  std::string url;  // the full address of one of the host's pages
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool center = false;
  bool resizable = true;
  bool closable = true;
  bool focus = true;      // take the focus when first shown
  bool focusable = true;  // may ever take the focus
  bool visible = true;
  bool decorations = true;
  bool skip_taskbar = false;
  bool always_on_top = false;
  bool transparent = false;
  // Off for a window whose hidden page must keep its timers at full speed.
  bool throttle_when_hidden = true;
  std::optional<std::string> user_agent;
  // Run at document start in the top frame of the host's own pages only.
  std::vector<std::string> page_scripts;
};

enum class WindowEvent {
  Resized,
  Moved,
  FocusChanged,
  StateChanged,  // minimised or restored
  Destroyed,
};

struct PageMessage {
  std::string text;      // what the page posted
  std::string page_uri;  // the address of the document the top frame showed when it arrived
};
// Consumed exactly once, from any thread; the page's promise gets the text, which is JSON.
using PageReply = std::function<void(std::string json)>;

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

enum class NavigationPolicy { Allow, Refuse };

// What the windows tell their owner, always on the event-loop thread.
class WindowSystemDelegate {
 public:
  virtual ~WindowSystemDelegate() = default;

  // Any request of the host's scheme, from any window.
  [[nodiscard]] virtual PageResponse serve_page(std::string_view uri) = 0;
  virtual void on_page_message(std::string_view label, PageMessage message, PageReply reply) = 0;
  // new_window: the page asked for a new window, which the host never opens itself.
  [[nodiscard]] virtual NavigationPolicy on_navigation(std::string_view label, std::string_view uri,
                                                       bool new_window) = 0;
  // Camera, microphone and device lists; every other permission is refused by the backend.
  [[nodiscard]] virtual bool on_media_request(std::string_view label, std::string_view page_uri) = 0;
  // A request to close the window (title bar, keyboard, or close()); true keeps it open.
  [[nodiscard]] virtual bool on_close_requested(std::string_view label) = 0;
  virtual void on_window_event(std::string_view label, WindowEvent event) = 0;
  // A new document was committed in the window's top frame; the old one is gone.
  virtual void on_document_committed(std::string_view label, std::string_view uri) = 0;
};

// Letters, digits, "-", "/", ":" and "_", 1 to 128 bytes.
[[nodiscard]] bool is_valid_window_label(std::string_view label);

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The event loop.
  virtual void run_on_main_thread(std::function<void()> work) = 0;
  virtual void quit(int code) = 0;

  // Refuses a malformed label and one already in use.
  [[nodiscard]] PlatformResult<Done> create_window(const WindowSpec& spec);
  // In creation order.
  [[nodiscard]] const std::vector<std::string>& window_labels() const { return labels_; }
  [[nodiscard]] bool has_window(std::string_view label) const;

  // Each answers NotFound for a label without a window.
  [[nodiscard]] PlatformResult<Done> show(std::string_view label);
  [[nodiscard]] PlatformResult<Done> hide(std::string_view label);
  [[nodiscard]] PlatformResult<Done> unminimize(std::string_view label);
  [[nodiscard]] PlatformResult<Done> set_focus(std::string_view label);
  [[nodiscard]] PlatformResult<Done> center(std::string_view label);
  [[nodiscard]] PlatformResult<Done> start_dragging(std::string_view label);
  // A close request, as if the user closed it: the delegate may keep the window.
  [[nodiscard]] PlatformResult<Done> close(std::string_view label);
  [[nodiscard]] PlatformResult<Done> destroy(std::string_view label);
  [[nodiscard]] PlatformResult<bool> is_visible(std::string_view label);
  [[nodiscard]] PlatformResult<bool> is_minimized(std::string_view label);
  [[nodiscard]] PlatformResult<bool> is_focused(std::string_view label);
  // Sizes of at least one pixel.
  [[nodiscard]] PlatformResult<Done> set_size(std::string_view label, double width, double height);
  [[nodiscard]] PlatformResult<Done> set_position(std::string_view label, double x, double y);
  [[nodiscard]] PlatformResult<Done> set_always_on_top(std::string_view label, bool on_top);
  // nullopt when no monitor is known.
  [[nodiscard]] PlatformResult<std::optional<Monitor>> current_monitor(std::string_view label);
  [[nodiscard]] PlatformResult<std::optional<Monitor>> primary_monitor();
  [[nodiscard]] PlatformResult<double> scale_factor(std::string_view label);
  // The window's size with its frame, in physical pixels.
  [[nodiscard]] PlatformResult<PhysicalSize> outer_size(std::string_view label);
  // Runs the script in the window's page; no result comes back.
  [[nodiscard]] PlatformResult<Done> evaluate_script(std::string_view label, std::string_view script);

 protected:
  // The backend calls this when a window has gone, before it tells the delegate.
  void forget_window(std::string_view label);

  virtual PlatformResult<Done> create_impl(const WindowSpec& spec) = 0;
  virtual PlatformResult<Done> show_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> hide_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> unminimize_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> set_focus_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> center_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> start_dragging_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> close_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> destroy_impl(const std::string& label) = 0;
  virtual PlatformResult<bool> is_visible_impl(const std::string& label) = 0;
  virtual PlatformResult<bool> is_minimized_impl(const std::string& label) = 0;
  virtual PlatformResult<bool> is_focused_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> set_size_impl(const std::string& label, double width, double height) = 0;
  virtual PlatformResult<Done> set_position_impl(const std::string& label, double x, double y) = 0;
  virtual PlatformResult<Done> set_always_on_top_impl(const std::string& label, bool on_top) = 0;
  virtual PlatformResult<std::optional<Monitor>> current_monitor_impl(const std::string& label) = 0;
  virtual PlatformResult<std::optional<Monitor>> primary_monitor_impl() = 0;
  virtual PlatformResult<double> scale_factor_impl(const std::string& label) = 0;
  virtual PlatformResult<PhysicalSize> outer_size_impl(const std::string& label) = 0;
  virtual PlatformResult<Done> evaluate_script_impl(const std::string& label, std::string_view script) = 0;

 private:
  // The label as stored, or the NotFound error.
  [[nodiscard]] PlatformResult<std::string> known(std::string_view label) const;

  std::vector<std::string> labels_;
};

}  // namespace qiro::platform
