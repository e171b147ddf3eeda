// The real executable (over the test pages) on a virtual display of each test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "base_test_paths.h"
#include "desktop_harness.h"
#include "notification_storage_profile_file_shapes.h"

namespace qiro::desktop_test {
namespace {

using std::chrono::steady_clock;

constexpr const char* kMainTitle = "QiroDesk";
constexpr const char* kServiceTitle = "QiroDesk Notification Service";

bool is_main_window_event(const Report& r) { return r.data["payload"].value("type", "") == "main-window"; }

std::vector<Report> main_window_events(const Session& session) {
  std::vector<Report> events;
  for (auto& r : session.reports_of("notification-service", "desktop-state")) {
    if (is_main_window_event(r)) events.push_back(std::move(r));
  }
  return events;
}

// Starts the client and waits until both pages run and the main window is on screen.
struct RunningClient {
  explicit RunningClient(Session& s) : session(s), process(s.start_client()) {
    // Generous: on a busy machine starting the web processes in their sandbox takes a while.
    ready = session.wait_for("notification-service", "service-ready", {}, 45s).has_value() &&
            session.wait_for("main", "main-ready", {}, 45s).has_value() && eventually([&] {
              const auto ids = session.windows_named(kMainTitle);
              if (ids.size() != 1 || !session.is_viewable(ids[0])) return false;
              main = ids[0];
              return true;
            });
  }
  Session& session;
  Process process;
  std::string main;
  bool ready = false;
};

TEST(DesktopHost, SecondLaunchEndsAtOnceAndTheFirstBringsBackItsHiddenMainWindow) {
  Session session(/*window_manager=*/true);
  RunningClient first(session);
  ASSERT_TRUE(first.ready) << session.log();
  session.activate(first.main);
  session.click_close_button(first.main);
  ASSERT_TRUE(eventually([&] { return !session.is_viewable(first.main); })) << "closing did not hide main";
  ASSERT_FALSE(first.process.wait_exit(0ms)) << "closing main ended the process";

  const auto started = steady_clock::now();
  Process second({QIRO_PROBE_EXECUTABLE, "/tmp/a file.txt", "--ignored"}, session.client_environment(),
                 session.root() / "second.log");
  // It ends by itself once it has handed over, without a window; how soon is printed.
  const auto code = second.wait_exit(30s);
  ASSERT_TRUE(code) << "the second launch still runs after 30 s";
  EXPECT_EQ(*code, 0) << session.log("second.log");
  std::cout << "the second launch ended after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - started).count() << " ms\n";
  // It opened no window: the only window of the title is still the first's.
  EXPECT_EQ(session.windows_named(kMainTitle), std::vector<std::string>{first.main});
  EXPECT_TRUE(eventually([&] { return session.is_viewable(first.main); }, 20s)) << "main did not come back";
  EXPECT_TRUE(session.wait_for("notification-service", "desktop-state", [](const Report& r) {
    return is_main_window_event(r) && r.data["payload"]["visible"] == true;
  }));
  EXPECT_FALSE(first.process.wait_exit(0ms));
}

// Idle connections to the single-instance socket, far more than the client's descriptor limit,
// neither end the client nor keep a real second launch out.
TEST(DesktopHost, SecondLaunchHandsOverAfterAFloodOfIdleConnections) {
  Session session(/*window_manager=*/true);
  // The client starts with the usual limit of 1024 descriptors; this process needs more.
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  constexpr rlim_t kClientLimit = 1024;
  constexpr int kConnections = 2000;
  ASSERT_GE(limits.rlim_max, static_cast<rlim_t>(kConnections + 100));
  rlimit client_limits = limits;
  client_limits.rlim_cur = std::min(kClientLimit, limits.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &client_limits), 0);
  RunningClient first(session);
  rlimit own = limits;
  own.rlim_cur = limits.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  ASSERT_TRUE(first.ready) << session.log();
  session.activate(first.main);
  session.click_close_button(first.main);
  ASSERT_TRUE(eventually([&] { return !session.is_viewable(first.main); })) << "closing did not hide main";

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (session.root() / "run" / "com.qiro.desk.socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  std::vector<int> idle;
  const auto flood_started = steady_clock::now();
  const auto give_up = flood_started + 20s;
  while (static_cast<int>(idle.size()) < kConnections && steady_clock::now() < give_up) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      idle.push_back(fd);
      continue;
    }
    const int error = errno;
    ::close(fd);
    ASSERT_TRUE(error == EAGAIN || error == ECONNREFUSED) << std::strerror(error);
    // The backlog is full until the client accepts again.
    std::this_thread::sleep_for(1ms);
  }
  const auto flood_ms = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - flood_started);
  EXPECT_EQ(static_cast<int>(idle.size()), kConnections) << "connected in " << flood_ms.count() << " ms";
  ASSERT_FALSE(first.process.wait_exit(500ms)) << "the flood ended the client: " << session.log();

  const auto started = steady_clock::now();
  Process second({QIRO_PROBE_EXECUTABLE}, session.client_environment(), session.root() / "second.log");
  const auto code = second.wait_exit(30s);
  ASSERT_TRUE(code) << "the second launch still runs after 30 s";
  EXPECT_EQ(*code, 0) << session.log("second.log");
  const auto hand_over = steady_clock::now() - started;
  EXPECT_TRUE(eventually([&] { return session.is_viewable(first.main); }, 20s)) << "main did not come back";
  EXPECT_EQ(session.windows_named(kMainTitle), std::vector<std::string>{first.main});
  EXPECT_FALSE(first.process.wait_exit(0ms));
  for (int fd : idle) ::close(fd);
  std::cout << kConnections << " idle connections in " << flood_ms.count() << " ms; the second launch handed over in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(hand_over).count() << " ms\n";
}

TEST(DesktopHost, ClosingMainHidesItAndTheServiceWindowHearsExactlyOneMainWindowEvent) {
  Session session(/*window_manager=*/true);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  session.activate(client.main);
  ASSERT_TRUE(session.wait_for("notification-service", "snapshot", [](const Report& r) {
    return r.data.get<std::string>().find(R"("visible":true,"minimized":false,"focused":true)") != std::string::npos;
  })) << "main never counted as focused";
  std::this_thread::sleep_for(500ms);
  const std::size_t before = main_window_events(session).size();

  session.click_close_button(client.main);
  ASSERT_TRUE(eventually([&] { return !session.is_viewable(client.main); }));
  std::this_thread::sleep_for(1500ms);  // anything further would have arrived by now
  const auto events = main_window_events(session);
  ASSERT_EQ(events.size(), before + 1) << "expected exactly one main-window event for the close";
  EXPECT_EQ(events.back().data["payload"],
            (nlohmann::json{{"focused", false}, {"minimized", false}, {"type", "main-window"}, {"version", 1},
                            {"visible", false}}));
  EXPECT_TRUE(events.back().data["source"].is_null());
  EXPECT_FALSE(client.process.wait_exit(0ms)) << "the process ended";
  EXPECT_EQ(session.windows_named(kMainTitle), std::vector<std::string>{client.main});
}

TEST(DesktopHost, MinimisingMainReachesTheServiceWindowAsAMainWindowEvent) {
  Session session(/*window_manager=*/true);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  session.activate(client.main);
  session.minimize(client.main);
  EXPECT_TRUE(session.wait_for("notification-service", "desktop-state", [](const Report& r) {
    return is_main_window_event(r) && r.data["payload"]["minimized"] == true && r.data["payload"]["focused"] == false;
  })) << "no main-window event with minimized true";
}

TEST(DesktopHost, MainOpensFittedToTheMonitorAndCentred) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  // The 1280 × 800 screen: the width fits it, the height stops at the configured 760.
  EXPECT_TRUE(eventually([&] {
    const std::string info = session.x({"xwininfo", "-id", client.main});
    return info.find("Width: 1280\n") != std::string::npos && info.find("Height: 760\n") != std::string::npos &&
           info.find("Absolute upper-left X:  0\n") != std::string::npos &&
           info.find("Absolute upper-left Y:  20\n") != std::string::npos;
  })) << session.x({"xwininfo", "-id", client.main});
}

TEST(DesktopHost, WithoutADisplayTheStartEndsWithCode101AndOneLine) {
  Session session(/*window_manager=*/false);
  Environment environment = session.client_environment();
  environment["DISPLAY"] = ":" + std::to_string(9000 + ::getpid() % 1000);  // nothing listens there
  Process client({QIRO_PROBE_EXECUTABLE}, environment, session.root() / "no-display.log");
  const auto code = client.wait_exit(10s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 101);
  EXPECT_EQ(session.log("no-display.log"), "unable to build the application: cannot open the display\n");
}

TEST(DesktopHost, ReadDesktopStateAnswersTheServiceWindowTheExactSnapshotAndDeniesMain) {
  Session session(/*window_manager=*/true);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  session.activate(client.main);
  const std::string expected =
      R"({"lockState":"unlocked","mainWindow":{"visible":true,"minimized":false,"focused":true},)"
      R"("powerState":"active","explicitQuit":false})";
  EXPECT_TRUE(session.wait_for("notification-service", "snapshot",
                               [&](const Report& r) { return r.data.get<std::string>() == expected; }))
      << "last snapshot: " << session.reports_of("notification-service", "snapshot").back().data;
  const auto denied = session.wait_for("main", "read_desktop_state");
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->data, (nlohmann::json{{"error", "desktop state access denied for this window"}}));
}

TEST(DesktopHost, TheServiceWindowIsNeverMappedAndItsHiddenPageKeepsFullSpeed) {
  Session session(/*window_manager=*/false);
  session.watch_maps();
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto ticks = session.wait_for("notification-service", "ticks");
  ASSERT_TRUE(ticks);
  EXPECT_TRUE(ticks->data["hidden"].get<bool>());
  EXPECT_GE(ticks->data["ticks"].get<int>(), 15) << "a hidden page's 100 ms timer was throttled";

  const auto mapped = session.mapped_windows();
  ASSERT_FALSE(mapped.empty()) << "the map watcher saw nothing";
  bool main_mapped = false;
  for (const auto& id : mapped) {
    EXPECT_NE(session.title_of(id), kServiceTitle) << id;
    main_mapped = main_mapped || id == client.main;
  }
  EXPECT_TRUE(main_mapped);
  for (const auto& id : session.windows_named(kServiceTitle)) EXPECT_FALSE(session.is_viewable(id));
}

// The web processes among the client's descendants.
std::vector<pid_t> web_process_ids(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    children[parent].push_back(std::stoi(name));
  }
  std::vector<pid_t> web_processes;
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (pid_t child : children[tree[i]]) tree.push_back(child);
    std::ifstream comm("/proc/" + std::to_string(tree[i]) + "/comm");
    std::string command;
    // comm holds 15 characters.
    if (std::getline(comm, command) && command == "WebKitWebProces") web_processes.push_back(tree[i]);
  }
  return web_processes;
}

TEST(DesktopHost, TheServiceWindowStartsAfterMainHasPaintedInAWebProcessOfItsOwn) {
  Session session(/*window_manager=*/false);
  // Without a reported paint the service window starts 3 s after the event loop does; on a busy
  // machine that can come first, so each check holds only for what was seen before it.
  const double fallback_ms = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count()) + 3000;
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto before = session.wait_for("main", "windows-before-paint");
  ASSERT_TRUE(before);
  if (static_cast<double>(before->at_ms) < fallback_ms) {
    EXPECT_EQ(before->data, (nlohmann::json{{"ok", {"main"}}}));
  }
  const auto painted = session.wait_for("main", "first-paint");
  ASSERT_TRUE(painted);
  const auto service = session.wait_for("notification-service", "service-ready");
  ASSERT_TRUE(service);
  EXPECT_GE(static_cast<double>(service->at_ms), std::min(painted->data["epochMs"].get<double>(), fallback_ms));
  // The service page reads every organisation's credentials; main shows other people's content.
  EXPECT_EQ(web_process_ids(client.process.pid()).size(), 2u);
}

TEST(DesktopHost, CanvasesDrawWithTheCompositingChosenForTheDisplay) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto canvas = session.wait_for("main", "canvas");
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->data["pixel"], (nlohmann::json{10, 200, 30, 255}));
  EXPECT_TRUE(canvas->data["webgl"].get<bool>());
}

std::string environment_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::replace(text.begin(), text.end(), '\0', '\n');
  return "\n" + text;
}

TEST(DesktopHost, AnAnimatedCanvasATransparentWindowAndAVideoReachTheDisplayWithoutCompositing) {
  Session session(/*window_manager=*/false);
  session.set_client_variable("QIRO_PROBE_SCENARIO", "rendering");
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto opened = session.wait_for("notification-service", "rendering-window");
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->data.contains("ok")) << opened->data.dump();
  // The page's first frame waits behind the engine's first start of its media framework, which
  // scans every plugin into a new home's cache: seconds, and far more beside other GUI tests.
  ASSERT_TRUE(session.wait_for("qiro-toast", "rendering-ready", {}, 90s)) << session.log();
  // The display has only software GL, so every web process draws without compositing.
  const std::vector<pid_t> web_processes = web_process_ids(client.process.pid());
  ASSERT_GE(web_processes.size(), 2u);
  for (pid_t pid : web_processes)
    EXPECT_NE(environment_of(pid).find("\nWEBKIT_DISABLE_COMPOSITING_MODE=1\n"), std::string::npos) << pid;

  // The toast window sits at the screen's corner: its left third is the canvas, its middle
  // third was never painted, and its right third plays the clip. The display has no compositor,
  // so the window asked for as transparent is opaque: the middle shows the view's own white, not
  // the black of an unblended see-through window.
  const auto toast = session.windows_named("fixture rendering");
  ASSERT_EQ(toast.size(), 1u);
  const std::string geometry = session.x({"xwininfo", "-id", toast[0]});
  for (const char* expected : {"Absolute upper-left X:  0\n", "Absolute upper-left Y:  0\n", "Width: 300\n"})
    EXPECT_NE(geometry.find(expected), std::string::npos) << geometry;
  // A decoded video frame is a few levels off the colour drawn; a canvas pixel is not.
  auto near = [](const std::array<int, 3>& pixel, const std::array<int, 3>& colour, int tolerance = 8) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::abs(pixel[i] - colour[i]) > tolerance) return false;
    return true;
  };
  // Both colours of an animation at one point of the screen, within the time.
  auto shows_both = [&](int x, const std::array<int, 3>& first, const std::array<int, 3>& second, int tolerance) {
    bool one = false, two = false;
    std::vector<std::array<int, 3>> seen;
    const bool ok = eventually([&] {
      const auto pixel = screen_pixel(session, x, 50);
      seen.push_back(pixel);
      one = one || near(pixel, first, tolerance);
      two = two || near(pixel, second, tolerance);
      return one && two;
    }, 45s);
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "pixels at x " << x << ": " << ::testing::PrintToString(seen);
  };
  EXPECT_TRUE(shows_both(50, {220, 30, 30}, {30, 30, 220}, 8));
  const auto unpainted = screen_pixel(session, 150, 50);
  EXPECT_TRUE(near(unpainted, {255, 255, 255})) << ::testing::PrintToString(unpainted);

  const auto video = session.wait_for("qiro-toast", "video", {}, 90s);
  ASSERT_TRUE(video) << session.log();
  ASSERT_TRUE(video->data.contains("ok")) << video->data.dump();
  EXPECT_EQ(video->data["ok"]["playable"], "probably");
  EXPECT_EQ(video->data["ok"]["width"], 100);
  EXPECT_TRUE(video->data["ok"]["advanced"].get<bool>()) << video->data.dump();
  // The clip turns from green to yellow and back: a player that shows only its first frame fails here.
  EXPECT_TRUE(shows_both(250, {30, 200, 30}, {230, 210, 20}, 24));
}

TEST(DesktopHost, PagesGetAnErrorForFrameworkCommandsOutsideTheirGrants) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto main = session.wait_for("main", "grants");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->data["closeService"],
            (nlohmann::json{{"error", "command plugin:window|close is not allowed for the window main"}}));
  EXPECT_EQ(main->data["appVersion"],
            (nlohmann::json{{"error", "command plugin:app|version is not available in this host"}}));
  EXPECT_EQ(main->data["openFile"], (nlohmann::json{{"error", "the link is outside the opener's scope"}}));
  EXPECT_EQ(main->data["visible"], (nlohmann::json{{"ok", true}}));
  const auto service = session.wait_for("notification-service", "grants");
  ASSERT_TRUE(service);
  EXPECT_EQ(service->data["setSize"],
            (nlohmann::json{{"error", "command plugin:window|set_size is not allowed for the window notification-service"}}));
  // The refused close closed nothing: the service page still reports.
  EXPECT_TRUE(session.wait_for("notification-service", "ticks"));
}

TEST(DesktopHost, MainCannotLeaveTheHostOriginAndTheLinkGoesToTheSystemHandler) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto still = session.wait_for("main", "still-here");
  ASSERT_TRUE(still) << "the page went away";
  EXPECT_EQ(still->data, "qiro://localhost/index.html");
  EXPECT_TRUE(eventually([&] { return session.opened_links() == std::vector<std::string>{"https://example.org/outside"}; }))
      << "links opened: " << session.opened_links().size();
}

TEST(DesktopHost, TheBridgeNeverAnswersAFrameOfAnotherOrigin) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto frame = session.wait_for("main", "foreign-frame");
  ASSERT_TRUE(frame) << "the sandboxed frame never reported";
  // The frame can reach the message handler, but the host refuses it and runs nothing.
  EXPECT_EQ(frame->data["reply"], (nlohmann::json{{"error", "the host answers only its own pages"}})) << frame->data;
  EXPECT_TRUE(session.reports_of("main", "forged").empty());
}

TEST(DesktopHost, InlineScriptsRunOnlyWithTheirListedHashOrTheirNonce) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto inline_report = session.wait_for("main", "inline");
  ASSERT_TRUE(inline_report);
  EXPECT_TRUE(inline_report->data["listed"].get<bool>()) << "/index.html's own inline script did not run";
  EXPECT_FALSE(inline_report->data["dynamic"].get<bool>()) << "an inline script without a hash ran";
  EXPECT_TRUE(session.wait_for("main", "nonce-inline-ran")) << "the nonced inline script did not run";
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(session.reports_of("main", "unlisted-inline-ran").empty()) << "an unlisted inline script ran";
}

// A port nothing listens on yet.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(DesktopHost, TheDevelopmentBuildTrustsTheTestCertificateFor127001Only) {
#if !QIRO_DEVELOPMENT_BUILD
  GTEST_SKIP() << "only development builds trust a test certificate";
#endif
  Session session(/*window_manager=*/false);
  const auto root = session.root();
  const auto certificate = (root / "certificate.pem").string();
  run_capture({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
               "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", (root / "key.pem").string(), "-out",
               certificate},
              {});
  ASSERT_TRUE(std::filesystem::exists(certificate));
  const int port = free_port();
  Process server({"openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                  certificate, "-key", (root / "key.pem").string()},
                 {}, root / "tls-server.log");
  session.set_client_variable("QIRO_DEV_CERTIFICATE", certificate);
  session.set_client_variable("QIRO_PROBE_TLS_PORT", std::to_string(port));
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto tls = session.wait_for("main", "tls");
  ASSERT_TRUE(tls);
  EXPECT_EQ(tls->data["trustedHost"], "loaded");
  EXPECT_EQ(tls->data["otherHost"], "failed");
}

TEST(DesktopHost, AWorkerRunsUnderThePolicyOfItsPage) {
  Session session(/*window_manager=*/false);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto eval = session.wait_for("main", "eval");
  ASSERT_TRUE(eval);
  EXPECT_EQ(eval->data["page"], "refused: EvalError");
  EXPECT_EQ(eval->data["worker"], "refused: EvalError");
}

// The profile, session and lease commands from the pages of the real executable, over the real
// credential store of the desktop session.
TEST(DesktopHost, ProfileSessionAndLeaseCommandsWorkThroughTheBridgeForTheirWindowsOnly) {
  Session session(/*window_manager=*/false);
  session.set_client_variable("QIRO_PROBE_SCENARIO", "storage");
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const nlohmann::json profile = {
      {"organizationId", "bridge.example"},   {"title", "Bridge"},
      {"apiOrigin", "https://api.bridge.example"}, {"chatApiOrigin", "https://chat.bridge.example"},
      {"notificationSocketOrigin", "wss://notify.bridge.example"}, {"logoUrl", nullptr},
      {"backgroundEnabled", true},            {"connectionLabel", "bridge"}};
  const nlohmann::json stored_session = {
      {"version", 1}, {"accessToken", "access-from-main"}, {"refreshToken", "refresh-from-main"},
      {"expiresAt", 1900000000}, {"person", {{"id", "person-1"}, {"displayName", "Person One"}}}};
  const nlohmann::json ok_null = {{"ok", nullptr}};

  const nlohmann::json profile_denied = {{"error", "notification profile access denied for this window"}};
  const nlohmann::json mutation_denied = {{"error", "notification profile mutation denied for this window"}};
  const nlohmann::json credential_denied = {{"error", "credential access denied for this window"}};
  const nlohmann::json listed = {{"ok", nlohmann::json::array({profile})}};
  const nlohmann::json ok_true = {{"ok", true}};
  // What each window's page saw, call by call.
  const std::vector<std::pair<std::string, nlohmann::json>> expected = {
      {"main", {{"leased", ok_true}, {"released", ok_null}, {"upserted", ok_null}, {"activated", ok_null},
                {"listed", listed}, {"written", ok_null}, {"read", {{"ok", stored_session}}}}},
      {"notification-service",
       {{"listed", listed}, {"active", {{"ok", "bridge.example"}}}, {"read", {{"ok", stored_session}}},
        {"leased", ok_true}, {"takenByOther", {{"ok", false}}}, {"released", ok_null}, {"mutation", mutation_denied}}},
      {"qiro-toast",
       {{"listed", profile_denied}, {"active", profile_denied}, {"upserted", mutation_denied},
        {"read", credential_denied}, {"written", credential_denied},
        {"leased", {{"error", "refresh lease access denied for this window"}}}}},
  };
  for (const auto& [window, replies] : expected) {
    const auto report = session.wait_for(window, "storage", {}, 30s);
    ASSERT_TRUE(report) << window << ": " << session.log();
    EXPECT_EQ(report->data, replies) << window;
  }
}

// Whatever lies where the profile file should be, the profile commands answer at once with an
// error and the page keeps drawing; the thing itself is left as it is.
// Bytes the process has read through read() and its kin, from /proc/PID/io.
std::uintmax_t bytes_read(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uintmax_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// Neither is read: the huge file is refused by its size before any of it is read, and the pipe,
// which no one writes, would hold the command forever.
TEST(DesktopHost, AHugeProfileFileOrAPipeInItsPlaceIsAnErrorWithoutBeingRead) {
  const std::string not_regular = "notification profile storage failed: the profile file is not a regular file";
  const std::string too_large = "notification profile storage failed: the profile file is larger than 4 MiB";
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "named pipe" : "300 MB file");
    Session session(/*window_manager=*/false);
    session.set_client_variable("QIRO_PROBE_SCENARIO", "profile-file");
    const std::filesystem::path folder = session.root() / "data" / "com.qiro.desk";
    const std::filesystem::path file = folder / "notification-profiles.json";
    std::filesystem::create_directories(folder);
    constexpr off_t kHuge = 300LL * 1000 * 1000;
    if (pipe) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, kHuge), 0);
      ::close(fd);
    }
    RunningClient client(session);
    ASSERT_TRUE(client.ready) << session.log();
    const auto report = session.wait_for("main", "profile-file", {}, 20s);
    ASSERT_TRUE(report) << session.log();
    const std::string expected = pipe ? not_regular : too_large;
    const double bridge = report->data["bridgeMs"].get<double>();
    double slowest = 0;
    for (const char* command : {"listed", "active", "upserted"}) {
      EXPECT_EQ(report->data[command]["answer"], (nlohmann::json{{"error", expected}})) << command;
      slowest = std::max(slowest, report->data[command]["ms"].get<double>());
    }
    // Far less than the file, read three times over, or one tenth of it.
    EXPECT_LT(bytes_read(client.process.pid()), static_cast<std::uintmax_t>(kHuge / 10));
    if (pipe) {
      EXPECT_TRUE(std::filesystem::is_fifo(file));
    } else {
      EXPECT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(kHuge));
    }
    std::cout << (pipe ? "named pipe" : "300 MB file") << ": slowest profile command " << slowest
              << " ms (a bridge round trip " << bridge << " ms), longest frame gap "
              << report->data["longestFrameGapMs"].get<double>() << " ms\n";
  }
}

// Where the client reads its profiles, holding text.
std::filesystem::path put_profile_file(Session& session, const std::string& text) {
  const std::filesystem::path folder = session.root() / "data" / "com.qiro.desk";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "notification-profiles.json", std::ios::binary) << text;
  return folder / "notification-profiles.json";
}

// A profile file of wrong values, as large as the cap allows, is refused by every profile
// command of the real client, and the page keeps drawing meanwhile; the file is left as it is.
TEST(DesktopHost, AProfileFileOfWrongValuesIsRefusedWhileThePageKeepsDrawing) {
  for (const char* wanted : {"numbers in the list", "empty objects in the list"}) {
    SCOPED_TRACE(wanted);
    Session session(/*window_manager=*/false);
    session.set_client_variable("QIRO_PROBE_SCENARIO", "profile-file");
    const auto shape = notification_storage::test_support::profile_file_shape(wanted);
    const std::filesystem::path file = put_profile_file(session, shape.text);
    RunningClient client(session);
    ASSERT_TRUE(client.ready) << session.log();
    const auto report = session.wait_for("main", "profile-file", {}, 60s);
    ASSERT_TRUE(report) << session.log();
    double slowest = 0;
    for (const char* command : {"listed", "active", "upserted"}) {
      EXPECT_EQ(report->data[command]["answer"], (nlohmann::json{{"error", "notification profile storage is corrupt"}}))
          << command;
      slowest = std::max(slowest, report->data[command]["ms"].get<double>());
    }
    EXPECT_EQ(std::filesystem::file_size(file), shape.text.size());
    std::cout << "profile file of " << shape.name << " (" << shape.text.size() / 1024 << " KiB): slowest profile command "
              << slowest << " ms (a bridge round trip " << report->data["bridgeMs"].get<double>()
              << " ms), longest frame gap " << report->data["longestFrameGapMs"].get<double>() << " ms\n";
  }
}

// A valid profile file as long as the cap allows takes a few hundred milliseconds to read; the
// shell answers the pages' other calls meanwhile, so the call sent after a read is answered first.
TEST(DesktopHost, ReadingALongProfileFileLeavesTheShellFreeForOtherCalls) {
  Session session(/*window_manager=*/false);
  session.set_client_variable("QIRO_PROBE_SCENARIO", "profile-reads");
  const auto shape = notification_storage::test_support::profile_file_shape("distinct valid profiles");
  (void)put_profile_file(session, shape.text);
  RunningClient client(session);
  ASSERT_TRUE(client.ready) << session.log();
  const auto report = session.wait_for("main", "profile-reads", {}, 60s);
  ASSERT_TRUE(report) << session.log();
  EXPECT_EQ(report->data["listed"]["answer"], (nlohmann::json{{"profiles", shape.profiles}}));
  EXPECT_EQ(report->data["active"]["answer"], (nlohmann::json{{"ok", nullptr}}));
  for (const char* command : {"listed", "active"}) {
    EXPECT_EQ(report->data[command]["answeredFirst"], "other") << command;
  }
  std::cout << "profile file of " << shape.profiles << " valid profiles (" << shape.text.size() / 1024
            << " KiB): list " << report->data["listed"]["ms"].get<double>() << " ms, active organisation "
            << report->data["active"]["ms"].get<double>() << " ms, longest frame gap "
            << report->data["longestFrameGapMs"].get<double>() << " ms\n";
}

TEST(DesktopHost, AnUnreadableDevelopmentCertificateEndsTheStartWithCode101) {
#if !QIRO_DEVELOPMENT_BUILD
  GTEST_SKIP() << "only development builds read a test certificate";
#endif
  Session session(/*window_manager=*/false);
  session.set_client_variable("QIRO_DEV_CERTIFICATE", (session.root() / "missing.pem").string());
  Process client = session.start_client();
  const auto code = client.wait_exit(10s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 101);
  const std::string log = session.log();
  EXPECT_NE(log.find("unable to build the application: cannot read the development certificate"), std::string::npos)
      << log;
  EXPECT_TRUE(session.windows_named(kMainTitle).empty());
}

}  // namespace
}  // namespace qiro::desktop_test
