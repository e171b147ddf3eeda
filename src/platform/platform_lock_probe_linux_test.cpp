// The Linux lock probe against stand-in lockers on private buses: one dbus-daemon plays the
// system bus (logind), another the session bus (ScreenSaver).

#include "platform_lock_probe_linux.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_gobject.h"

#include "base_test_paths.h"
#include "platform_temporary_directory.h"

namespace qiro::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A child process whose standard output is read line by line.
class Child {
 public:
  // args only borrows the characters of argv and ends in the null pointer that g_subprocess_newv
  // needs to find the end of the list.
  Child(const std::vector<std::string>& argv, bool with_stdin) {
    std::vector<const gchar*> args;
    for (const auto& arg : argv) args.push_back(arg.c_str());
    args.push_back(nullptr);
    auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                               (with_stdin ? G_SUBPROCESS_FLAGS_STDIN_PIPE : 0));
    GError* raw_error = nullptr;
    process_.reset(g_subprocess_newv(args.data(), flags, &raw_error));
    GErrorRef error(raw_error);
    // A failed start is recorded as a test failure and leaves both members empty, so read_line
    // then answers an empty string and the destructor does nothing.
    if (!process_) {
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << error->message;
      return;
    }
    lines_.reset(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
  }
  // Kills the process and waits for its end, so a bus or locker is really gone once its object is
  // destroyed; the restart test depends on that.
  ~Child() {
    if (!process_) return;
    g_subprocess_force_exit(process_.get());
    g_subprocess_wait(process_.get(), nullptr, nullptr);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Blocks until a whole line or the end of the output arrives, which makes it the means of
  // waiting for a child to be ready. The end of the output reads as an empty string.
  std::string read_line() {
    if (!lines_) return {};
    GCharRef line(g_data_input_stream_read_line(lines_.get(), nullptr, nullptr, nullptr));
    return line ? line.get() : "";
  }
  // Only for a child made with with_stdin, since otherwise there is no input pipe to write to.
  void write_line(const std::string& text) {
    const std::string line = text + "\n";
    g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), line.data(), line.size(), nullptr,
                              nullptr, nullptr);
  }

 private:
  GObjectRef<GSubprocess> process_;
  GObjectRef<GDataInputStream> lines_;
};

using TempDir = testing::TemporaryDirectory;

// A private message bus.
class Bus {
 public:
  // Listens on the socket path when given, else in a fresh temporary name; with a service
  // folder the bus can start services on demand.
  explicit Bus(const TempDir& dir, std::optional<fs::path> socket = std::nullopt,
               std::optional<fs::path> service_dir = std::nullopt) {
    // The counter gives each bus its own file, such as bus-1.conf and bus-2.conf, so two buses can
    // share one folder.
    const fs::path config = dir.path() / ("bus-" + std::to_string(++counter_) + ".conf");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n"
                             "<type>session</type>\n<listen>"
                          << (socket ? "unix:path=" + socket->string() : "unix:tmpdir=" + dir.path().string())
                          << "</listen>\n"
                          << (service_dir ? "<servicedir>" + service_dir->string() + "</servicedir>\n" : "")
                          << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n</busconfig>\n";
    // --nofork keeps the daemon as the direct child, so killing the child ends the bus;
    // --print-address=1 sends the address to standard output, where read_line picks it up.
    daemon_ = std::make_unique<Child>(
        std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config.string()},
        false);
    // With "unix:tmpdir=" the daemon picks the socket name itself, so the address can only be
    // learned from this line.
    address_ = daemon_->read_line();
    EXPECT_FALSE(address_.empty()) << "dbus-daemon did not start";
  }
  [[nodiscard]] const std::string& address() const { return address_; }

 private:
  static inline int counter_ = 0;
  std::unique_ptr<Child> daemon_;
  std::string address_;
};

// logind's session or the ScreenSaver service, answering as told.
class FakeLocker {
 public:
  // Waits for "ready", so a test does not probe while the Python process is still starting.
  FakeLocker(const Bus& bus, const std::string& service)
      : child_({"/usr/bin/python3", QIRO_FAKE_LOCKER, "--address", bus.address(), "--service", service}, true) {
    EXPECT_EQ(child_.read_line(), "ready");
  }
  // "locked", "unlocked", "fail" or "hang".
  void answer(const std::string& mode) {
    // Waiting for "ok" keeps a test from probing before the locker has acknowledged the new mode.
    child_.write_line(mode);
    EXPECT_EQ(child_.read_line(), "ok");
  }

 private:
  Child child_;
};

class LinuxLockProbeTest : public ::testing::Test {
 protected:
  // Makes a new probe, and so new connections, on each call.
  LockState probe() { return LinuxLockStateProbe(LockProbeBuses{system.address(), session.address()}).probe_lock_state(); }

  // Declared before the buses because they write their configuration into it; it is also destroyed
  // after them.
  TempDir dir;
  Bus system{dir};
  Bus session{dir};
};

// Both buses answer here, but neither service name has an owner, so both questions end in nullopt.
TEST_F(LinuxLockProbeTest, NoLockerRunningMeansUnlocked) { EXPECT_EQ(probe(), LockState::Unlocked); }

TEST(LinuxLockProbeNoBusTest, UnreachableBusesMeanUnlockedAtOnce) {
  const auto started = std::chrono::steady_clock::now();
  LinuxLockStateProbe probe(LockProbeBuses{"unix:path=/nonexistent/system", "unix:path=/nonexistent/session"});
  EXPECT_EQ(probe.probe_lock_state(), LockState::Unlocked);
  LinuxLockStateProbe no_address(LockProbeBuses{std::nullopt, std::nullopt});
  EXPECT_EQ(no_address.probe_lock_state(), LockState::Unlocked);
  // No call is ever sent without a connection, so not even one 500 ms timeout should be spent.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(LinuxLockProbeTest, EitherLockerAloneDecides) {
  // The second "locked" and "unlocked" come after "fail" to show that an error reply does not
  // spoil the connection for later probes.
  const std::vector<std::pair<std::string, LockState>> cases = {
      {"locked", LockState::Locked}, {"unlocked", LockState::Unlocked}, {"fail", LockState::Unknown},
      {"locked", LockState::Locked}, {"unlocked", LockState::Unlocked}};
  for (const char* service : {"screensaver", "login1"}) {
    // The other bus runs without a locker, so the screensaver round also covers moving on from an
    // absent logind.
    FakeLocker locker(std::string(service) == "login1" ? system : session, service);
    LinuxLockStateProbe probe(LockProbeBuses{system.address(), session.address()});
    for (const auto& [mode, expected] : cases) {
      locker.answer(mode);
      EXPECT_EQ(probe.probe_lock_state(), expected) << service << " " << mode;
    }
  }
}

// The two lockers give opposite answers, so the result shows which one was heard.
TEST_F(LinuxLockProbeTest, LogindIsAskedBeforeTheScreenSaver) {
  FakeLocker logind(system, "login1");
  FakeLocker screensaver(session, "screensaver");
  screensaver.answer("locked");
  logind.answer("unlocked");
  EXPECT_EQ(probe(), LockState::Unlocked);
  logind.answer("locked");
  screensaver.answer("unlocked");
  EXPECT_EQ(probe(), LockState::Locked);
  // A logind that fails is a locker that cannot tell, not an absent one.
  logind.answer("fail");
  EXPECT_EQ(probe(), LockState::Unknown);
}

TEST_F(LinuxLockProbeTest, ALockerThatDoesNotAnswerTimesOutAsUnknown) {
  FakeLocker screensaver(session, "screensaver");
  screensaver.answer("hang");
  LinuxLockStateProbe probe(LockProbeBuses{system.address(), session.address()}, 300ms);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(probe.probe_lock_state(), LockState::Unknown);
  const auto took = std::chrono::steady_clock::now() - started;
  // The bus itself answers the owner check quickly, so about one 300 ms timeout is spent, in
  // GetActive. The lower bound shows that the probe really waited, with 50 ms of slack.
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 2s);
}

TEST(LinuxLockProbeActivationTest, AnActivatableLockerIsNotStarted) {
  TempDir dir;
  const fs::path services = dir.path() / "services";
  const fs::path marker = dir.path() / "started";
  fs::create_directory(services);
  // Starting this service does nothing but create the marker file, which makes activation visible
  // to the test.
  std::ofstream(services / "org.freedesktop.ScreenSaver.service")
      << "[D-BUS Service]\nName=org.freedesktop.ScreenSaver\nExec=/bin/sh -c 'touch " << marker.string()
      << "'\n";
  Bus system(dir);
  Bus session(dir, std::nullopt, services);

  LinuxLockStateProbe probe(LockProbeBuses{system.address(), session.address()});
  EXPECT_EQ(probe.probe_lock_state(), LockState::Unlocked);
  // Activation would run in another process, so it gets time to leave its marker before the check.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(marker)) << "the probe started the locker";

  // The bus would have started it for a caller that allows it.
  Child start({"gdbus", "call", "--address", session.address(), "--dest", "org.freedesktop.DBus", "--object-path",
               "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.StartServiceByName",
               "org.freedesktop.ScreenSaver", "0", "--timeout", "1"},
              false);
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  // Shows that the service file works; if it did not, the missing marker above would prove
  // nothing.
  EXPECT_TRUE(fs::exists(marker));
}

TEST(LinuxLockProbeRestartTest, ReconnectsAfterItsBusRestarts) {
  TempDir dir;
  // A fixed path lets the second daemon listen at the address the probe was given at the start.
  const fs::path socket = dir.path() / "session-socket";
  Bus system(dir);
  LinuxLockStateProbe probe(LockProbeBuses{system.address(), "unix:path=" + socket.string()});
  {
    // The locker is declared after its bus, so it is stopped first when this block ends.
    Bus session(dir, socket);
    FakeLocker screensaver(session, "screensaver");
    screensaver.answer("locked");
    EXPECT_EQ(probe.probe_lock_state(), LockState::Locked);
  }
  // The daemon was killed and may have left its socket file behind, which would be in the way of
  // the next one.
  fs::remove(socket);
  EXPECT_EQ(probe.probe_lock_state(), LockState::Unlocked);
  Bus session(dir, socket);
  FakeLocker screensaver(session, "screensaver");
  screensaver.answer("locked");
  // The same probe object answers again, so it must have replaced its closed connection.
  EXPECT_EQ(probe.probe_lock_state(), LockState::Locked);
}

TEST_F(LinuxLockProbeTest, ProbesFromSeveralThreadsAtOnce) {
  FakeLocker screensaver(session, "screensaver");
  screensaver.answer("locked");
  LinuxLockStateProbe probe(LockProbeBuses{system.address(), session.address()});
  std::vector<std::future<LockState>> answers;
  // Six threads make up to ten probes each on one shared probe, up to 60 calls through the same
  // Bus objects.
  for (int i = 0; i < 6; ++i) {
    answers.push_back(std::async(std::launch::async, [&probe] {
      LockState last = LockState::Locked;
      // Stops at the first answer other than Locked, so a single wrong answer is the one returned
      // and checked below.
      for (int round = 0; round < 10 && last == LockState::Locked; ++round) last = probe.probe_lock_state();
      return last;
    }));
  }
  for (auto& answer : answers) EXPECT_EQ(answer.get(), LockState::Locked);
}

TEST(LinuxLockProbeEnvironmentTest, FindsTheBusesFromTheEnvironment) {
  TempDir dir;
  const fs::path runtime = dir.path() / "runtime";
  fs::create_directory(runtime);
  Bus system(dir);
  // Listens at "bus" inside the runtime folder, the name from_environment looks for.
  Bus session(dir, runtime / "bus");
  FakeLocker logind(system, "login1");
  FakeLocker screensaver(session, "screensaver");
  logind.answer("locked");

  setenv("DBUS_SYSTEM_BUS_ADDRESS", system.address().c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const LockProbeBuses buses = LockProbeBuses::from_environment();
  EXPECT_EQ(buses.system_address, system.address());
  EXPECT_EQ(buses.session_address, "unix:path=" + (runtime / "bus").string());
  // The default argument reads the environment anew for each probe built without buses.
  EXPECT_EQ(LinuxLockStateProbe().probe_lock_state(), LockState::Locked);

  // Without logind on the system bus, the session bus found through the runtime folder answers.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system", 1);
  screensaver.answer("locked");
  EXPECT_EQ(LinuxLockStateProbe().probe_lock_state(), LockState::Locked);
  // Unlocked alone could also mean that no locker was found; together with Locked just before, it
  // shows that the ScreenSaver was heard.
  screensaver.answer("unlocked");
  EXPECT_EQ(LinuxLockStateProbe().probe_lock_state(), LockState::Unlocked);

  // An empty runtime folder offers no session bus.
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  // The socket made above lies one level down, in runtime, so this folder has no "bus" of its own.
  EXPECT_EQ(LockProbeBuses::from_environment().session_address, std::nullopt);
}

}  // namespace
}  // namespace qiro::platform
