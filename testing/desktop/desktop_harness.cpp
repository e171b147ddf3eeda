/*
 * Runs real programs inside throwaway desktop sessions and reads back what they did. A Session
 * builds a temporary folder, writes a link handler into it, starts Xvfb and, if asked, openbox;
 * clients then run with an environment pointing into that folder. Programs start through launch():
 * Process keeps a long-lived one and ends its process group, while run_capture() collects the
 * output of a short one. Results come back through files under the session root and the text
 * printed by X tools, both parsed afresh on each query. Since those sources lag behind the
 * programs, waiting is done by polling with eventually().
 */
#include "desktop_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base_test_paths.h"

extern char** environ;

namespace qiro::desktop_test {

namespace fs = std::filesystem;

namespace {

// The inherited environment comes first and the overrides replace equal names, so each name occurs
// once. Splitting at the first '=' keeps later ones in the value: "A=b=c" becomes name A, value
// "b=c".
std::vector<std::string> environment_strings(const Environment& overrides) {
  Environment all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : overrides) all[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : all) out.push_back(k + "=" + v);
  return out;
}

// The result points into the given strings, which must outlive it unchanged. exec needs the
// closing null pointer to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Forks and runs argv with the environment; in the child, fd `keep` (if any) is duplicated to 3.
pid_t launch(std::vector<std::string> argv, const Environment& environment, int stdout_fd, int keep = -1) {
  // Everything that allocates is prepared before the fork: in the child, a lock held by another
  // thread at that moment would never be released.
  std::vector<std::string> env = environment_strings(environment);
  auto argv_p = pointers(argv);
  auto env_p = pointers(env);
  const pid_t pid = ::fork();
  // The child leads a new process group whose id is its own pid, which is what lets stop() signal
  // the group through a negative pid.
  if (pid == 0) {
    ::setpgid(0, 0);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    if (stdout_fd >= 0) {
      ::dup2(stdout_fd, 1);
      ::dup2(stdout_fd, 2);
    }
    // dup2 clears close-on-exec on the copies, so descriptors opened with O_CLOEXEC still reach
    // the program as 1, 2 and 3. If exec fails, the child ends with 127, as in a shell.
    if (keep >= 0) ::dup2(keep, 3);
    ::execvpe(argv_p[0], argv_p.data(), env_p.data());
    ::_exit(127);
  }
  return pid;
}

// A file that does not exist yet reads as empty text, so pollers can call this before anything has
// been written.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // permissions change.
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const Environment& environment, const fs::path& output) {
  // Appending means that a second process given the same log name adds to the earlier output.
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_ = launch(argv, environment, fd);
  if (fd >= 0) ::close(fd);
}

Process Process::adopt(pid_t pid) {
  Process process;
  process.pid_ = pid;
  return process;
}

// The source gives up the pid, so only one object ever signals and reaps the process.
Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The process held so far is ended first; overwriting its pid would leave it running with no
    // owner.
    stop();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() { stop(); }

std::optional<int> Process::wait_exit(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so the first result is kept and answers later calls.
  if (status_) return status_;
  if (pid_ < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The check comes before the deadline test, so a limit of 0ms still asks once whether the
  // process has ended.
  do {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Death by a signal is reported as 128 plus its number: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

void Process::stop() {
  // After reaping, the system may give the pid to another process, so it must not be signalled
  // again.
  if (pid_ < 0 || status_) return;
  // The whole group: the client's web processes go with it.
  ::kill(-pid_, SIGTERM);
  if (!wait_exit(3s)) {
    ::kill(-pid_, SIGKILL);
    wait_exit(3s);
  }
}

std::string run_capture(const std::vector<std::string>& argv, const Environment& environment) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  // The parent closes its write end right after this; otherwise the read loop would never see the
  // end of the output.
  const pid_t pid = launch(argv, environment, pipe_fds[1]);
  ::close(pipe_fds[1]);
  std::string out;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer.data(), buffer.size())) > 0;) out.append(buffer.data(), n);
  ::close(pipe_fds[0]);
  // Reaping comes after draining the pipe, since a program with more output than the pipe holds
  // would block and never end. The exit status is dropped, so callers judge by the text alone.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

std::array<int, 3> screen_pixel(const Session& session, int x, int y) {
  const std::string text = session.x({"import", "-window", "root", "-crop",
                                      "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "txt:-"});
  std::smatch match;
  // The first parenthesised triple is the pixel: "0,0: (220,30,30)" gives 220, 30, 30.
  if (!std::regex_search(text, match, std::regex(R"(\((\d+),(\d+),(\d+))"))) return {-1, -1, -1};
  return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  // One last check covers a condition that became true during the final sleep. The limit does not
  // interrupt a running condition, so a slow one can overrun it.
  return condition();
}

Session::Session(bool window_manager) {
  char pattern[] = "/tmp/qiro-desktop-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  for (const char* folder : {"home", "run", "data", "config", "cache"}) fs::create_directories(root_ / folder);
  // The XDG rules require the runtime folder to be accessible to its owner alone.
  fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);

  // The system's link handler: records the link instead of starting a browser.
  write_file(root_ / "record-link", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (root_ / "opened.txt").string() + "'\n",
             fs::perms::owner_all);
  write_file(root_ / "data/applications/probe-opener.desktop",
             "[Desktop Entry]\nType=Application\nName=probe opener\nExec=" + (root_ / "record-link").string() +
                 " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n");
  write_file(root_ / "config/mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=probe-opener.desktop\n"
             "x-scheme-handler/https=probe-opener.desktop\nx-scheme-handler/mailto=probe-opener.desktop\n");

  // A display of this test's own, so tests running side by side never share focus. Servers
  // that start at the same moment race for the same display number, so one starts at a time.
  const int start_lock = ::open("/tmp/qiro-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock is held until the new display answers. Its descriptor is close-on-exec, so Xvfb does
  // not inherit it and keep the lock.
  if (start_lock >= 0) ::flock(start_lock, LOCK_EX);
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  const int log = ::open((root_ / "xvfb.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // Xvfb picks a free display number and writes it to descriptor 3. Without -noreset the server
  // would reset whenever its last client left, and each X query is a short-lived client.
  const pid_t pid = launch({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, {},
                     log, ready[1]);
  ::close(log);
  ::close(ready[1]);
  std::string number;
  char c;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  // Adopted before the check below: if the constructor throws, ~Session does not run, but this
  // member's destructor still ends the server.
  xvfb_ = Process::adopt(pid);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
  write_file(root_ / "display", display_);
  // Ready once a client can connect.
  eventually([&] { return x({"xdpyinfo"}).find("screen #0") != std::string::npos; }, 5s);
  if (start_lock >= 0) ::close(start_lock);

  if (window_manager) {
    window_manager_ = Process({"openbox", "--sm-disable"}, {{"DISPLAY", display_}}, root_ / "openbox.log");
    // The window manager sets this root property once it is in charge; activating or minimising
    // earlier could go unanswered.
    eventually([&] { return x({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos; });
  }
}

// Programs using the display end before the server, and the folder goes last because they log into
// it. Clients belong to the caller, so declare them after the Session to have them end first.
Session::~Session() {
  map_watcher_.stop();
  window_manager_.stop();
  xvfb_.stop();
  if (std::getenv("QIRO_KEEP_TEST_SESSION") == nullptr) fs::remove_all(root_);
}

Environment Session::client_environment() const {
  Environment environment{
      {"DISPLAY", display_},
      {"HOME", (root_ / "home").string()},
      {"XDG_RUNTIME_DIR", (root_ / "run").string()},
      {"XDG_DATA_HOME", (root_ / "data").string()},
      {"XDG_CONFIG_HOME", (root_ / "config").string()},
      {"XDG_CACHE_HOME", (root_ / "cache").string()},
      // No logind and no screen saver: the desktop counts as unlocked.
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (root_ / "no-system-bus").string()},
      {"NO_AT_BRIDGE", "1"},
      {"QIRO_PROBE_REPORT", (root_ / "reports.jsonl").string()},
  };
  // Applied last, so a test can also replace the defaults above. Names not set here are still
  // inherited from the test's own environment.
  for (const auto& [name, value] : extra_environment_) environment[name] = value;
  return environment;
}

Process Session::start_client(const std::string& log_name) const {
  return Process({QIRO_PROBE_EXECUTABLE}, client_environment(), root_ / log_name);
}

std::string Session::log(const std::string& log_name) const { return read_file(root_ / log_name); }

std::vector<Report> Session::reports() const {
  std::vector<Report> out;
  std::istringstream lines(read_file(root_ / "reports.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    // Parsing without exceptions lets a half-written last line be skipped; the next poll reads it
    // whole.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    out.push_back({j.value("window", ""), j.value("kind", ""), j["data"], j.value("atMs", std::int64_t{0})});
  }
  return out;
}

std::vector<Report> Session::reports_of(const std::string& window, const std::string& kind) const {
  std::vector<Report> out;
  for (auto& r : reports()) {
    if (r.window == window && r.kind == kind) out.push_back(std::move(r));
  }
  return out;
}

// Searches from the start of the session, so a report written before the call also counts. An
// empty matcher accepts the first report of that window and kind.
std::optional<Report> Session::wait_for(const std::string& window, const std::string& kind,
                                        const std::function<bool(const Report&)>& matches,
                                        std::chrono::milliseconds limit) const {
  std::optional<Report> found;
  eventually(
      [&] {
        for (auto& r : reports_of(window, kind)) {
          if (!matches || matches(r)) {
            found = std::move(r);
            return true;
          }
        }
        return false;
      },
      limit);
  return found;
}

std::vector<std::string> Session::opened_links() const {
  std::vector<std::string> links;
  std::istringstream lines(read_file(root_ / "opened.txt"));
  for (std::string line; std::getline(lines, line);) links.push_back(line);
  return links;
}

std::string Session::x(const std::vector<std::string>& argv) const { return run_capture(argv, {{"DISPLAY", display_}}); }

std::vector<std::string> Session::windows_named(const std::string& title) const {
  std::vector<std::string> ids;
  std::istringstream lines(x({"xdotool", "search", "--name", "^" + title + "$"}));
  for (std::string line; std::getline(lines, line);) {
    // xdotool treats the title as a pattern, so the exact comparison removes windows that merely
    // match it.
    if (!line.empty() && title_of(line) == title) ids.push_back(line);
  }
  return ids;
}

bool Session::is_viewable(const std::string& window) const {
  return x({"xwininfo", "-id", window}).find("Map State: IsViewable") != std::string::npos;
}

std::string Session::title_of(const std::string& window) const {
  const std::string info = x({"xwininfo", "-id", window});
  std::smatch match;
  if (!std::regex_search(info, match, std::regex("Window id: 0x[0-9a-f]+ \"(.*)\"\n"))) return "";
  return match[1];
}

void Session::activate(const std::string& window) const { x({"xdotool", "windowactivate", "--sync", window}); }
void Session::key(const std::string& keys) const { x({"xdotool", "key", keys}); }
void Session::minimize(const std::string& window) const { x({"xdotool", "windowminimize", "--sync", window}); }

void Session::click_close_button(const std::string& window) const {
  std::smatch match;
  const std::string tree = x({"xwininfo", "-id", window, "-tree"});
  // The window manager places the client window inside a frame, its parent, and the title bar
  // belongs to that frame. Without a parent nothing is clicked.
  if (!std::regex_search(tree, match, std::regex("Parent window id: (0x[0-9a-f]+)"))) return;
  const std::string frame = x({"xwininfo", "-id", match[1]});
  auto number = [&](const char* label) {
    std::smatch m;
    return std::regex_search(frame, m, std::regex(std::string(label) + ":\\s+(-?[0-9]+)")) ? std::stoi(m[1]) : 0;
  };
  const std::string extents = x({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  int top = 20;
  // The extents come as left, right, top, bottom, so the third number is the title bar's height;
  // 20 stands in when the property is missing.
  if (std::regex_search(extents, match, std::regex("= [0-9]+, [0-9]+, ([0-9]+),"))) top = std::stoi(match[1]);
  // Aims 11 pixels in from the frame's right edge, halfway down the title bar: a frame at X 100,
  // 800 wide, is clicked at X 889.
  const int button_x = number("Absolute upper-left X") + number("Width") - 11;
  const int button_y = number("Absolute upper-left Y") + top / 2;
  x({"xdotool", "mousemove", "--sync", std::to_string(button_x), std::to_string(button_y), "click", "1"});
}

void Session::watch_maps() {
  // Call this before starting the client, as earlier maps are not replayed. stdbuf makes xev write
  // line by line; into a file it would otherwise hold events back in its buffer.
  map_watcher_ = Process({"stdbuf", "-oL", "xev", "-root", "-event", "substructure"}, {{"DISPLAY", display_}},
                         root_ / "maps.log");
  // xev says nothing until the first event; give it a moment to select its events.
  std::this_thread::sleep_for(300ms);
}

std::vector<std::string> Session::mapped_windows() const {
  // xev writes ids in hexadecimal, xdotool in decimal: both become decimal here.
  std::vector<std::string> ids;
  const std::string text = read_file(root_ / "maps.log");
  // The event's first line names the window being watched, the root; the mapped window's id is on
  // the second, so the pattern crosses one line break.
  const std::regex mapped("MapNotify event[^\n]*\n[^\n]*window (0x[0-9a-f]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mapped); it != std::sregex_iterator(); ++it) {
    // For example, 0x200001 becomes "2097153", which compares equal to an id from windows_named().
    // A window mapped twice is listed twice.
    ids.push_back(std::to_string(std::stoul((*it)[1], nullptr, 16)));
  }
  return ids;
}

}  // namespace qiro::desktop_test
