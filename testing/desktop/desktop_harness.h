#pragma once
// What the desktop integration tests need around the real executable: a virtual display of
// their own (with a window manager where focus and minimising matter), a private home and
// runtime folder, a stand-in for the system's link handler, the pages' reports, and a few X
// queries through the standard X tools.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qiro::desktop_test {

using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

class Process {
 public:
  Process() = default;
  // Output and errors go to the file.
  Process(const std::vector<std::string>& argv, const Environment& environment, const std::filesystem::path& output);
  // A process started elsewhere, ended with the object.
  static Process adopt(pid_t pid);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // The exit code once it has ended within the time; nullopt while it runs.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end and answers its output.
std::string run_capture(const std::vector<std::string>& argv, const Environment& environment);

struct Report {
  std::string window;
  std::string kind;
  nlohmann::json data;
  std::int64_t at_ms = 0;
};

class Session {
 public:
  explicit Session(bool window_manager);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  [[nodiscard]] Environment client_environment() const;
  // Added to the client's environment.
  void set_client_variable(const std::string& name, const std::string& value) { extra_environment_[name] = value; }
  [[nodiscard]] Process start_client(const std::string& log_name = "client.log") const;
  [[nodiscard]] std::string log(const std::string& log_name = "client.log") const;

  [[nodiscard]] std::vector<Report> reports() const;
  // The first report that matches, waiting for it up to the limit.
  std::optional<Report> wait_for(const std::string& window, const std::string& kind,
                                 const std::function<bool(const Report&)>& matches = {},
                                 std::chrono::milliseconds limit = 45s) const;
  [[nodiscard]] std::vector<Report> reports_of(const std::string& window, const std::string& kind) const;

  // Links the fake system handler was asked to open.
  [[nodiscard]] std::vector<std::string> opened_links() const;

  // X: client windows by exact title, whether one is viewable, its title.
  [[nodiscard]] std::vector<std::string> windows_named(const std::string& title) const;
  [[nodiscard]] bool is_viewable(const std::string& window) const;
  [[nodiscard]] std::string title_of(const std::string& window) const;
  void activate(const std::string& window) const;
  void key(const std::string& keys) const;
  void minimize(const std::string& window) const;
  // Clicks the close button of the window manager's title bar (the default theme puts it at
  // the right end of the title).
  void click_close_button(const std::string& window) const;
  std::string x(const std::vector<std::string>& argv) const;

  // Records every window mapped on the display from now on.
  void watch_maps();
  [[nodiscard]] std::vector<std::string> mapped_windows() const;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string display_;
  Environment extra_environment_;
  Process xvfb_;
  Process window_manager_;
  Process map_watcher_;
};

// One pixel of the screen as the X server shows it: red, green, blue; -1 each when unreadable.
std::array<int, 3> screen_pixel(const Session& session, int x, int y);

// Polls until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s);

}  // namespace qiro::desktop_test
