/*
 * Sends named calls through the command dispatcher and checks what comes back: whether the name
 * was handled, how many replies came, on which thread, and with which value, error kind and text.
 * A call goes through call_with, which hands the dispatcher a reply callback, waits for it and
 * returns an Answer. The fixture starts with no services managed, so a test first calls
 * manage_authority or manage_storage for the commands it wants to get past decoding. The expected
 * order throughout is decoding the arguments, then the window gate, then the command's own work.
 * Later tests build small tables to watch threads, faults and unanswered calls without the shell's
 * commands.
 */
#include "host_dispatcher.h"
#include "shell_command_table.h"

#include <gtest/gtest.h>


#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform_http_fake.h"
#include "platform_installer_fake.h"
#include "self_update_service.h"
#include "notification_storage_profile_file_shapes.h"
#include "notification_storage_services.h"
#include "platform_credential_store_fake.h"
#include "refresh_leases_registry.h"

#include "desktop_state_authority.h"
#include "host_running_app_fake.h"
#include "platform_lock_probe_fake.h"
#include "platform_temporary_directory.h"

namespace qiro::lib {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Compared with the dumped reply as text, so the order of the keys and the lack of spaces count as
// much as the values.
constexpr const char* kSnapshotUnlocked =
    R"({"lockState":"unlocked","mainWindow":{"visible":false,"minimized":false,"focused":false},)"
    R"("powerState":"active","explicitQuit":false})";

// The authority takes a notifier when it is built. The tests look only at replies, probe calls and
// snapshots, so changes are dropped here.
class NullNotifier final : public desktop_state::DesktopStateNotifier {
 public:
  void notify(const desktop_state::DesktopStateChange&) override {}
};

// Arguments that decode for every command.
json full_arguments() {
  // One object can serve the whole table because a command ignores keys it does not name. A new
  // command with a new required key needs that key added to the returned object, or the loops that
  // use it will meet a decoding error instead of the gate.
  const json profile = {{"organizationId", "acme.example"},
                        {"title", "Acme"},
                        {"apiOrigin", "https://api.acme.example"},
                        {"chatApiOrigin", "https://chat.acme.example"},
                        {"notificationSocketOrigin", "wss://api.acme.example"},
                        {"logoUrl", nullptr},
                        {"backgroundEnabled", true},
                        {"connectionLabel", "acme.example"}};
  const json session = {{"version", 1},
                        {"accessToken", "access"},
                        {"refreshToken", "refresh"},
                        {"expiresAt", 1900000000},
                        {"person", {{"id", "person-1"}}}};
  return {{"organizationId", "acme.example"}, {"ownerId", "owner-1"}, {"leaseMs", 10000},
          {"profile", profile},               {"session", session},  {"trayState", json{{"version", 1}, {"totalUnread", 0}, {"organizations", json::array()}}},
          {"url", "https://files.example/a"}, {"fileName", "a.pdf"},       {"path", "/tmp/a.pdf"}};
}

// The result of one call, copied out once the waiting is over. For an unhandled name it stays at
// no reply, zero replies and a thread id that matches no running thread.
struct Answer {
  bool handled = false;
  std::optional<CommandOutcome> reply;  // nullopt: no reply within the wait
  int replies = 0;
  bool replied_inline = false;  // the reply came before dispatch returned
  bool replied_on_caller_thread = false;
  std::thread::id reply_thread;
};

// GoogleTest builds a fresh fixture for each test, so a service managed in one test is absent from
// the next. Tests that expect a "not managed" error depend on this.
class DispatcherTest : public ::testing::Test {
 protected:
  // Without this call, read_desktop_state fails while decoding its `state` argument and its gate
  // is not reached.
  void manage_authority() { state.manage(authority); }
  // Profile store, session vault (over an in-memory credential store) and lease registry.
  void manage_storage() {
    auto services = notification_storage::make_notification_services(
        storage_folder.path(), "com.qiro.desk", std::make_shared<platform::FakeCredentialStore>());
    // A failed ASSERT returns from this helper only. The test body goes on, and its storage
    // commands then answer that their service is not managed.
    ASSERT_TRUE(services.ok());
    state.manage(services.value());
    state.manage(refresh_leases::make_refresh_lease_registry());
  }

  // Arguments of nullopt stand for a call whose arguments came as raw bytes. A label of nullopt
  // stands for a caller that is not a window with a single web view.
  Answer call(const std::string& name, std::optional<json> arguments, std::optional<std::string> label) {
    return call_with(dispatcher, name, std::move(arguments), std::move(label));
  }

  // Static and free of fixture state, so tests can aim it at a dispatcher of their own and run it
  // from two threads at once.
  static Answer call_with(CommandDispatcher& target, const std::string& name, std::optional<json> arguments,
                          std::optional<std::string> label) {
    struct Shared {
      std::mutex mutex;
      std::condition_variable changed;
      std::optional<CommandOutcome> reply;
      int replies = 0;
      std::thread::id thread;
    };
    // Shared with the callback because a reply may arrive after the waits below have given up. The
    // callback's own reference keeps the mutex and the slots alive for such a late reply.
    auto shared = std::make_shared<Shared>();
    CommandCall command{name, std::move(arguments), std::move(label), [shared](CommandOutcome outcome) {
                          std::lock_guard lock(shared->mutex);
                          // Each reply is counted, and a second one overwrites the first. The
                          // count is therefore what reveals a double reply.
                          ++shared->replies;
                          shared->reply.emplace(std::move(outcome));
                          shared->thread = std::this_thread::get_id();
                          shared->changed.notify_all();
                        }};
    Answer answer;
    // The mutex must not be held here. A synchronous command runs the callback on this thread
    // before dispatch returns, and locking the same std::mutex twice would hang or worse.
    answer.handled = target.dispatch(std::move(command));
    std::unique_lock lock(shared->mutex);
    // True for certain when the command is synchronous, but a quick worker can also reply before
    // this line. Tests may require true for synchronous commands and should not require false for
    // asynchronous ones.
    answer.replied_inline = shared->replies > 0;
    // An unhandled name skips this wait since no reply is expected. A handled call that stays
    // unanswered uses up the full two seconds.
    if (answer.handled) shared->changed.wait_for(lock, 2s, [&] { return shared->replies > 0; });
    // Long enough for a second, wrongful reply to show up.
    shared->changed.wait_for(lock, 20ms, [&] { return shared->replies > 1; });
    answer.reply = shared->reply;
    answer.replies = shared->replies;
    answer.reply_thread = shared->thread;
    // With no reply the stored id is the default one, which equals no running thread, so this is
    // false.
    answer.replied_on_caller_thread = shared->thread == std::this_thread::get_id();
    return answer;
  }

  struct WindowCase {
    const char* command;
    const char* label;
    const char* text;
  };
  // Each call, with arguments that decode, fails with this kind and text.
  void expect_failures(CommandError kind, const std::vector<WindowCase>& cases) {
    // The text is compared as well as the kind, since several refusals share the kind Denied and
    // differ only in wording.
    for (const WindowCase& c : cases) {
      Answer answer = call(c.command, full_arguments(), c.label);
      // Checked with ASSERT because the lines below read the error, which exists only when a
      // failed reply came. The first case that breaks this ends the loop.
      ASSERT_TRUE(answer.reply && !answer.reply->ok()) << c.command << " from " << c.label << ": " << text_of(answer);
      EXPECT_EQ(answer.reply->error().kind, kind) << c.command << " from " << c.label;
      EXPECT_EQ(answer.reply->error().text, c.text) << c.command << " from " << c.label;
    }
  }

  // Folds the three outcomes into one string for comparison. A success is dumped as JSON, so a
  // string value keeps its quotes, as in "a" with quotes, while an error text has none. A success
  // without a value reads as null.
  static std::string text_of(const Answer& answer) {
    if (!answer.reply) return "<no reply>";
    return answer.reply->ok() ? answer.reply->value().dump() : answer.reply->error().text;
  }

  // Declaration order matters from here on. Members are destroyed in reverse, so the dispatcher
  // goes before the runtime, state and app it was built with, and the folder goes after the state
  // that holds the services using it.
  platform::testing::TemporaryDirectory storage_folder;
  RecordingHostApp app;
  ManagedState state;
  TaskRuntime runtime;
  CommandDispatcher dispatcher{app, state, runtime, command_table()};
  // The fixture keeps its own pointer to the probe it gives the authority, so a test can set the
  // lock state and count the probes.
  std::shared_ptr<platform::FakeLockStateProbe> probe = std::make_shared<platform::FakeLockStateProbe>();
  std::shared_ptr<desktop_state::DesktopStateAuthority> authority =
      std::make_shared<desktop_state::DesktopStateAuthority>(probe, std::make_shared<NullNotifier>());
};


// The comparison goes by position, so moving an entry fails here just as renaming it or changing
// its mode does.
TEST_F(DispatcherTest, TableHoldsTheEighteenCommandsWithTheirModes) {
  const std::vector<std::pair<std::string, CommandMode>> expected = {
      {"read_desktop_state", CommandMode::Synchronous},
      {"set_notification_tray_state", CommandMode::Synchronous},
      {"list_notification_profiles", CommandMode::Asynchronous},
      {"read_active_notification_organization", CommandMode::Asynchronous},
      {"upsert_notification_profile", CommandMode::Synchronous},
      {"set_active_notification_organization", CommandMode::Synchronous},
      {"try_acquire_refresh_lease", CommandMode::Synchronous},
      {"release_refresh_lease", CommandMode::Synchronous},
      {"read_notification_session", CommandMode::Asynchronous},
      {"write_notification_session", CommandMode::Asynchronous},
      {"delete_notification_session_for_logout", CommandMode::Asynchronous},
      {"delete_notification_profile_for_logout", CommandMode::Asynchronous},
      {"save_download", CommandMode::Asynchronous},
      {"open_downloaded_file", CommandMode::Asynchronous},
      {"check_desktop_update", CommandMode::Asynchronous},
      {"install_desktop_update", CommandMode::Asynchronous},
      {"request_os_media_access", CommandMode::Asynchronous},
      {"request_os_screen_share_access", CommandMode::Asynchronous},
  };
  const auto table = command_table();
  // An ASSERT, because the loop indexes the table by the expected list's length and would run past
  // the end of a shorter table.
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table[i].name, expected[i].first);
    EXPECT_EQ(table[i].mode, expected[i].second) << expected[i].first;
  }
}

// Only the number of replies and their thread are judged, not the outcome. With no storage
// managed, the commands that need it answer with a decoding error, and that counts as a reply like
// any other.
TEST_F(DispatcherTest, EveryTableNameIsHandledWithExactlyOneReply) {
  manage_authority();
  for (const CommandEntry& entry : command_table()) {
    // These two commands admit the notification service and refuse the main window, so each gets
    // the label that passes its gate.
    const char* label = entry.name == "read_desktop_state" || entry.name == "set_notification_tray_state"
                            ? "notification-service"
                            : "main";
    Answer answer = call(std::string(entry.name), full_arguments(), label);
    EXPECT_TRUE(answer.handled) << entry.name;
    EXPECT_EQ(answer.replies, 1) << entry.name;
    const bool synchronous = entry.mode == CommandMode::Synchronous;
    // Checked both ways: a synchronous command must reply on the calling thread, and an
    // asynchronous one must not.
    EXPECT_EQ(answer.replied_on_caller_thread, synchronous) << entry.name;
    if (synchronous) {
      EXPECT_TRUE(answer.replied_inline) << entry.name;
    }
  }
}

// Names match as a whole and byte for byte. One letter more or less, another case, a space at
// either end or hyphens for underscores all leave the call unhandled, with its reply callback
// unused.
TEST_F(DispatcherTest, UnknownAndWronglyCasedNamesAreNotHandled) {
  manage_authority();
  for (const char* name : {"read_desktop_statee", "read_desktop_stat", "Read_desktop_state", "READ_DESKTOP_STATE",
                           " read_desktop_state", "read_desktop_state ", "read-desktop-state", "",
                           "request_os_media_Access", "plugin:window|show", "save_downloads"}) {
    Answer answer = call(name, json::object(), "notification-service");
    EXPECT_FALSE(answer.handled) << '"' << name << '"';
    EXPECT_EQ(answer.replies, 0) << '"' << name << '"';
  }
  // An admitted read_desktop_state probes once, so a count of zero shows that none of the near
  // misses reached it, although the label would have passed the gate.
  EXPECT_EQ(probe->calls(), 0u);
}

TEST_F(DispatcherTest, ArgumentErrorsComeBeforeGateErrors) {
  struct Case {
    const char* command;
    std::optional<std::string> label;
    std::optional<json> arguments;
    std::string text;
  };
  // The authority stays unmanaged here, which gives read_desktop_state from the main window its
  // `state` error instead of a denial. With no label the same command complains of `window`, so
  // the window is decoded before the state.
  manage_storage();
  // Every caller here is also refused by the gate; the broken argument decides.
  const std::vector<Case> cases = {
      {"set_notification_tray_state", "main", json::object(),
       "invalid argument `trayState` of command `set_notification_tray_state`: missing required key"},
      {"set_notification_tray_state", "main", std::nullopt,
       "invalid argument `trayState` of command `set_notification_tray_state`: the arguments were sent as raw "
       "bytes, not a JSON object"},
      {"set_notification_tray_state", "qiro-toast", json{{"trayState", "{}"}},
       "invalid argument `trayState` of command `set_notification_tray_state`: expected an object or an array"},
      {"read_desktop_state", "main", json::object(),
       "invalid argument `state` of command `read_desktop_state`: DesktopStateAuthority is not managed"},
      {"read_desktop_state", std::nullopt, json::object(),
       "invalid argument `window` of command `read_desktop_state`: the caller is not a window with a single web "
       "view"},
      {"try_acquire_refresh_lease", "qiro-toast", json{{"organizationId", "a"}, {"ownerId", "o"}, {"leaseMs", 1500.5}},
       "invalid argument `leaseMs` of command `try_acquire_refresh_lease`: expected a non-negative integer that "
       "fits in 64 bits"},
      {"release_refresh_lease", "qiro-call-pip", json{{"organizationId", 7}, {"ownerId", "o"}},
       "invalid argument `organizationId` of command `release_refresh_lease`: expected a string"},
      {"upsert_notification_profile", "notification-service", json{{"profile", nullptr}},
       "invalid argument `profile` of command `upsert_notification_profile`: expected an object or an array"},
      {"upsert_notification_profile", "qiro-toast", json{{"profile", json::object()}},
       "invalid argument `profile` of command `upsert_notification_profile`: missing field `organizationId` in "
       "NotificationProfile"},
      {"set_active_notification_organization", "notification-service", json{{"organizationId", false}},
       "invalid argument `organizationId` of command `set_active_notification_organization`: expected a string or "
       "null"},
      {"delete_notification_profile_for_logout", "notification-service", json::object(),
       "invalid argument `organizationId` of command `delete_notification_profile_for_logout`: missing required key"},
      {"list_notification_profiles", std::nullopt, json::object(),
       "invalid argument `window` of command `list_notification_profiles`: the caller is not a window with a single "
       "web view"},
  };
  for (const Case& c : cases) {
    // The label and arguments go in as the case gives them, nullopt included, so raw bytes and a
    // caller without a window take the same path as ordinary calls.
    Answer answer = call(c.command, c.arguments, c.label);
    ASSERT_TRUE(answer.handled) << c.command;
    ASSERT_TRUE(answer.reply && !answer.reply->ok()) << c.command << ": " << text_of(answer);
    EXPECT_EQ(answer.reply->error().kind, CommandError::InvalidArgument) << c.command;
    EXPECT_EQ(answer.reply->error().text, c.text);
  }
}

// Both groups of services must be managed, since a missing one would end the call in decoding
// before the gate. Labels are compared exactly: a capital N or a trailing space is enough to be
// refused.
TEST_F(DispatcherTest, GatesRefuseOtherWindowsWithTheirTexts) {
  manage_authority();
  manage_storage();
  expect_failures(CommandError::Denied, {
      {"read_desktop_state", "main", "desktop state access denied for this window"},
      {"read_desktop_state", "qiro-toast", "desktop state access denied for this window"},
      {"read_desktop_state", "Notification-service", "desktop state access denied for this window"},
      {"read_desktop_state", "notification-service ", "desktop state access denied for this window"},
      {"set_notification_tray_state", "main", "notification tray access denied for this window"},
      {"list_notification_profiles", "qiro-toast", "notification profile access denied for this window"},
      {"read_active_notification_organization", "qiro-call-pip", "notification profile access denied for this window"},
      {"upsert_notification_profile", "notification-service", "notification profile mutation denied for this window"},
      {"set_active_notification_organization", "qiro-toast", "notification profile mutation denied for this window"},
      {"delete_notification_profile_for_logout", "notification-service",
       "notification profile mutation denied for this window"},
      {"try_acquire_refresh_lease", "qiro-toast", "refresh lease access denied for this window"},
      {"release_refresh_lease", "qiro-call-pip", "refresh lease access denied for this window"},
  });
}

TEST_F(DispatcherTest, AdmittedWindowsReachTheCommand) {
  manage_storage();
  // The reply column holds either dumped JSON or an error text, in the form text_of gives. The
  // tray case ends in an error too, but it is the command's own and not the gate's denial.
  struct Case {
    const char* command;
    const char* label;
    json arguments;
    const char* reply;
  } cases[] = {
      {"list_notification_profiles", "main", json::object(), "[]"},
      {"list_notification_profiles", "notification-service", json::object(), "[]"},
      {"read_active_notification_organization", "notification-service", json::object(), "null"},
      {"try_acquire_refresh_lease", "notification-service",
       json{{"organizationId", "acme.example"}, {"ownerId", "owner-1"}, {"leaseMs", 10000}}, "true"},
      {"try_acquire_refresh_lease", "main",
       json{{"organizationId", "acme.example"}, {"ownerId", "owner-2"}, {"leaseMs", 10000}}, "false"},
      {"release_refresh_lease", "notification-service", json{{"organizationId", "acme.example"}, {"ownerId", "owner-1"}},
       "null"},
      {"read_notification_session", "notification-service", json{{"organizationId", "acme.example"}}, "null"},
      {"read_notification_session", "qiro-toast", json{{"organizationId", "acme.example"}},
       "credential access denied for this window"},
      {"set_notification_tray_state", "notification-service",
       json{{"trayState", json{{"version", 1}, {"totalUnread", 0}, {"organizations", json::array()}}}},
       "notification tray is unavailable"},
  };
  // The cases share one lease registry and must stay in order. The first owner gets the lease and
  // reads true, the second asks for the same organization while it is held and reads false, and
  // only then does the first release it.
  for (const Case& c : cases) {
    Answer answer = call(c.command, c.arguments, c.label);
    EXPECT_EQ(text_of(answer), c.reply) << c.command << " from " << c.label;
  }
}

// A profile file of wrong values, as large as the cap allows, is refused by both read commands
// of both windows that may read it, which answer from the blocking pool.
TEST_F(DispatcherTest, TheProfileReadCommandsRefuseAFileOfWrongValues) {
  manage_storage();
  // The test writes to the path the managed store reads. The store was made before any file
  // existed, so the refusal has to come from reading the file when a command runs.
  const auto file = storage_folder.path() / notification_storage::kProfilesFileName;
  for (const auto& shape : notification_storage::test_support::hostile_profile_files()) {
    if (shape.well_typed) continue;  // judged by the rules, not refused by the reader
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the first call. Truncation keeps one shape's bytes from trailing behind a shorter
    // one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << shape.text;
    for (const char* command : {"list_notification_profiles", "read_active_notification_organization"}) {
      for (const char* label : {"main", "notification-service"}) {
        Answer answer = call(command, json::object(), label);
        ASSERT_TRUE(answer.reply && !answer.reply->ok()) << shape.name << ", " << command << ": " << text_of(answer);
        // Failed and not InvalidArgument: the call itself was well formed, and the fault lies in
        // what the store read.
        EXPECT_EQ(answer.reply->error().kind, CommandError::Failed) << shape.name << ", " << command;
        EXPECT_EQ(text_of(answer), "notification profile storage is corrupt") << shape.name << ", " << command;
        EXPECT_FALSE(answer.replied_on_caller_thread) << shape.name << ", " << command;
      }
    }
  }
}

TEST_F(DispatcherTest, UpdateCommandsReachTheUpdateServiceFromAnyWindow) {
  // With no update service managed the call fails in decoding. The same call after the service is
  // managed must fail with another kind, which shows that the service was reached.
  Answer unmanaged = call("check_desktop_update", json::object(), "qiro-toast");
  ASSERT_TRUE(unmanaged.reply && !unmanaged.reply->ok());
  EXPECT_EQ(unmanaged.reply->error().kind, CommandError::InvalidArgument) << text_of(unmanaged);

  config::GeneratedContext context;
  context.updater.windows_install_mode = "quiet";
  state.manage(std::make_shared<self_update::UpdateService>(context, std::vector<std::string>{},
                                                            std::make_unique<platform::FakeHttpClient>(),
                                                            std::make_unique<platform::FakeInstaller>()));
  for (const char* command : {"check_desktop_update", "install_desktop_update"}) {
    Answer answer = call(command, json::object(), "qiro-toast");
    ASSERT_TRUE(answer.reply) << command;
    // Without an update address in this build, or with the fake answering nothing, the
    // command's own work fails: neither decoding nor a gate stopped it.
    ASSERT_FALSE(answer.reply->ok()) << command;
    EXPECT_EQ(answer.reply->error().kind, CommandError::Failed) << command << ": " << text_of(answer);
    // Which setting is missing depends on the build (a development build trusts the test key).
    const std::string text = text_of(answer);
    // Only the ending is fixed, because the name of the missing setting comes before it. The size
    // check below asks that some name is really there.
    const std::string_view missing = " is not configured for this desktop build";
    EXPECT_TRUE(text.size() > missing.size() && text.ends_with(missing)) << command << ": " << text;
  }
}

TEST_F(DispatcherTest, LeaseMsMustBeANonNegativeIntegerOf64Bits) {
  manage_storage();
  const std::string refusal =
      "invalid argument `leaseMs` of command `try_acquire_refresh_lease`: expected a non-negative integer that fits in 64 bits";
  // The literals are parsed as JSON, so their written form decides. 1500.0 and 1e3 are whole
  // numbers but parse as floating point and are refused. 18446744073709551615 is the largest
  // unsigned 64-bit value and decodes; one more no longer fits, becomes floating point and is
  // refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1500.5", refusal}, {"-1", refusal}, {R"("10")", refusal}, {"1e3", refusal}, {"1500.0", refusal},
      {"true", refusal}, {"[]", refusal}, {"18446744073709551616", refusal}, {"null", refusal},
      // Decoded: the registry judges the range itself.
      {"0", "invalid refresh lease duration"},
      {"18446744073709551615", "invalid refresh lease duration"},
      {"1500", "true"},
  };
  for (const auto& [lease, reply] : cases) {
    // The value is spliced in as text because building it from a C++ number could not express the
    // forms that overflow or that differ only in spelling.
    json arguments = json::parse(R"({"organizationId":"acme.example","ownerId":"o","leaseMs":)" + lease + "}");
    Answer answer = call("try_acquire_refresh_lease", arguments, "main");
    EXPECT_EQ(text_of(answer), reply) << lease;
    if (answer.reply && !answer.reply->ok() && reply == refusal) {
      EXPECT_EQ(answer.reply->error().kind, CommandError::InvalidArgument) << lease;
    }
  }
}

// Keys are taken as written, with no conversion between naming styles. In the first call all three
// keys are missing under their right names, and the error names `organizationId`, the first to be
// decoded.
TEST_F(DispatcherTest, SnakeCaseKeysAreMissingKeys) {
  manage_storage();
  Answer answer = call("try_acquire_refresh_lease",
                       json{{"organization_id", "a"}, {"owner_id", "o"}, {"lease_ms", 10}}, "main");
  ASSERT_TRUE(answer.reply && !answer.reply->ok());
  EXPECT_EQ(answer.reply->error().text,
            "invalid argument `organizationId` of command `try_acquire_refresh_lease`: missing required key");

  // Here `url` is present and decodes, so `fileName` is the first failure. No download services
  // are managed either, but the error for that comes only after the page's arguments have decoded.
  Answer download = call("save_download", json{{"url", "https://a.example/x"}, {"file_name", "x"}}, "main");
  ASSERT_TRUE(download.reply && !download.reply->ok());
  EXPECT_EQ(download.reply->error().text,
            "invalid argument `fileName` of command `save_download`: missing required key");
}

TEST_F(DispatcherTest, ExtraKeysAreIgnored) {
  manage_authority();
  Answer answer = call("read_desktop_state", json{{"organizationId", "x"}, {"anything", {1, 2}}}, "notification-service");
  ASSERT_TRUE(answer.reply && answer.reply->ok()) << text_of(answer);
  EXPECT_EQ(answer.reply->value().dump(), kSnapshotUnlocked);

  // The tray state is given as an array of values without keys, which decodes as well as the
  // object form. The reply comes from the command's own work, past decoding and the gate.
  Answer tray = call("set_notification_tray_state", json{{"trayState", json::array({1, 0, nullptr, json::array()})}, {"extra", true}},
                     "notification-service");
  EXPECT_EQ(text_of(tray), "notification tray is unavailable");
}

TEST_F(DispatcherTest, ActiveOrganizationMayBeNullOrAbsent) {
  manage_storage();
  // For this argument a missing key and null both mean no active organization and succeed. For
  // most other arguments tested here a missing key is an error.
  for (const json& arguments : {json::object(), json{{"organizationId", nullptr}}}) {
    Answer answer = call("set_active_notification_organization", arguments, "main");
    EXPECT_EQ(text_of(answer), "null") << arguments.dump();
  }
  // An identifier the store does not hold is the store's refusal, not an argument error.
  Answer unknown = call("set_active_notification_organization", json{{"organizationId", "a.b"}}, "main");
  ASSERT_TRUE(unknown.reply && !unknown.reply->ok());
  EXPECT_EQ(unknown.reply->error().kind, CommandError::Failed) << text_of(unknown);
  EXPECT_EQ(text_of(unknown), "Organization profile not found");
}

TEST_F(DispatcherTest, CommandsWithoutAGateAnswerEveryCaller) {
  for (const std::optional<std::string>& label :
       {std::optional<std::string>("qiro-call-pip"), std::optional<std::string>("qiro-toast"),
        std::optional<std::string>(), std::optional<std::string>("main")}) {
    // Both page arguments decode, so the first thing found missing is the download service, and
    // the text is the same for each caller, even one without a label.
    Answer download = call("save_download", json{{"url", "https://a.example/x"}, {"fileName", "x"}}, label);
    EXPECT_EQ(text_of(download), "invalid argument `state` of command `save_download`: DownloadServices is not managed");
    // This command takes nothing from the page, so a call with raw bytes instead of a JSON object
    // is answered normally.
    Answer screen = call("request_os_screen_share_access", std::nullopt, label);
    EXPECT_EQ(text_of(screen), R"({"screen":true})");
  }
}

TEST_F(DispatcherTest, ReadDesktopStateIsGatedBeforeItProbes) {
  manage_authority();
  // Set before both calls, so the denied caller would see the locked state if the probe ran ahead
  // of the gate.
  probe->set_state(platform::LockState::Locked);
  Answer denied = call("read_desktop_state", json::object(), "main");
  EXPECT_EQ(text_of(denied), "desktop state access denied for this window");
  EXPECT_EQ(probe->calls(), 0u);
  // Unknown is what the authority holds before its first probe. Reading the snapshot directly does
  // not probe, as the count of one after the granted call shows.
  EXPECT_EQ(authority->desktop_state_snapshot().lock_state, platform::LockState::Unknown);

  Answer granted = call("read_desktop_state", json::object(), "notification-service");
  EXPECT_TRUE(granted.replied_inline);
  EXPECT_EQ(probe->calls(), 1u);
  EXPECT_EQ(text_of(granted),
            R"({"lockState":"locked","mainWindow":{"visible":false,"minimized":false,"focused":false},)"
            R"("powerState":"active","explicitQuit":false})");
}

// No service is managed here, and these two commands need none: they give the same fixed answer to
// each of the four windows.
TEST_F(DispatcherTest, MediaAccessAnswersGrantedFromAnyWindow) {
  for (const char* label : {"main", "qiro-call-pip", "notification-service", "qiro-toast"}) {
    EXPECT_EQ(text_of(call("request_os_media_access", json::object(), label)), R"({"camera":true,"microphone":true})");
    EXPECT_EQ(text_of(call("request_os_screen_share_access", json::object(), label)), R"({"screen":true})");
  }
}

TEST_F(DispatcherTest, SynchronousRepliesComeInlineAndAsynchronousOnesFromAWorker) {
  manage_authority();
  Answer sync = call("read_desktop_state", json::object(), "notification-service");
  EXPECT_TRUE(sync.replied_inline);
  EXPECT_EQ(sync.reply_thread, std::this_thread::get_id());

  Answer async = call("request_os_media_access", json::object(), "main");
  EXPECT_NE(async.reply_thread, std::this_thread::get_id());
  // Decoding happens in the task too.
  Answer broken = call("save_download", json{{"url", 1}}, "main");
  // The reply to a call that fails in decoding also comes from the worker, so a page sees the same
  // asynchronous behaviour for good and bad arguments.
  EXPECT_NE(broken.reply_thread, std::this_thread::get_id());
  EXPECT_EQ(text_of(broken), "invalid argument `url` of command `save_download`: expected a string");
}

// A decoder that counts how often it was reached.
struct Counting {
  using value_type = int;
  // Not owned. The counter has to outlive the table entry holding this decoder. Being a pointer,
  // it can be raised from the const decode below.
  int* count;
  [[nodiscard]] Decoded<int> decode(const DecodeInput&) const { return ++*count; }
};

// A small table to watch the dispatcher's own work.
class DispatcherOwnTableTest : public DispatcherTest {
 protected:
  // The tests add their entries before they build a dispatcher over the table, because a later
  // push_back may move the entries already there.
  std::vector<CommandEntry> table;
};

TEST_F(DispatcherOwnTableTest, TwoAsynchronousCallsRunAtOnce) {
  // Each call waits until both are inside their command; run one after the other they would
  // time out.
  std::mutex mutex;
  // Guards and signals `inside` together with the mutex. The command captures these locals by
  // reference, which holds because both results are collected before the test ends.
  std::condition_variable arrived;
  int inside = 0;
  table.push_back(open_command(
      "meet", CommandMode::Asynchronous,
      [&](const CommandContext&, const std::string& who) -> CommandOutcome {
        std::unique_lock lock(mutex);
        ++inside;
        arrived.notify_all();
        // Waiting releases the mutex, which lets the second call enter and raise the count to two.
        // If calls ran one at a time, the first would give up after two seconds and answer "ran
        // alone".
        if (!arrived.wait_for(lock, 2s, [&] { return inside == 2; })) {
          return command_failure(CommandError::Failed, "ran alone");
        }
        return nlohmann::ordered_json(who);
      },
      args::String{"who"}));
  CommandDispatcher own(app, state, runtime, table);
  // Each call needs its own thread because call_with blocks until the reply. Made in turn from
  // this thread, the two calls could never be inside the command together.
  auto first = std::async(std::launch::async, [&] { return call_with(own, "meet", json{{"who", "a"}}, "main"); });
  auto second = std::async(std::launch::async, [&] { return call_with(own, "meet", json{{"who", "b"}}, "main"); });
  Answer a = first.get();
  Answer b = second.get();
  EXPECT_FALSE(a.replied_on_caller_thread);
  EXPECT_EQ(text_of(a), R"("a")");
  EXPECT_EQ(text_of(b), R"("b")");
}

TEST_F(DispatcherOwnTableTest, AFaultInsideACommandBecomesAnErrorReply) {
  // One throwing command serves both modes. The reply names the command but leaves out the
  // exception's text, so "boom" does not reach the page.
  auto throws = [](const CommandContext&, HostApp*) -> CommandOutcome { throw std::runtime_error("boom"); };
  table.push_back(open_command("sync_fault", CommandMode::Synchronous, throws, args::App{}));
  table.push_back(open_command("async_fault", CommandMode::Asynchronous, throws, args::App{}));
  CommandDispatcher own(app, state, runtime, table);
  EXPECT_EQ(text_of(call_with(own, "sync_fault", json::object(), "main")), "command `sync_fault` failed unexpectedly");
  EXPECT_EQ(text_of(call_with(own, "async_fault", json::object(), "main")), "command `async_fault` failed unexpectedly");
}

TEST_F(DispatcherOwnTableTest, BlockingWorkRunsOnThePoolAndAFailedJobIsReported) {
  std::atomic<bool> job_on_other_thread{false};
  table.push_back(open_command(
      "blocking", CommandMode::Asynchronous,
      [&](const CommandContext& context, const std::string& mode) -> CommandOutcome {
        const auto task_thread = std::this_thread::get_id();
        // run_blocking returns the job's outcome, so the task has its result before it replies.
        // The thread id and the mode are copied into the job, while the flag is written through a
        // reference.
        return context.run_blocking([&, task_thread, mode]() -> CommandOutcome {
          job_on_other_thread = std::this_thread::get_id() != task_thread;
          if (mode == "throw") throw std::runtime_error("store gone");
          return nlohmann::ordered_json("stored");
        });
      },
      args::String{"mode"}));
  CommandDispatcher own(app, state, runtime, table);
  EXPECT_EQ(text_of(call_with(own, "blocking", json{{"mode", "ok"}}, "main")), R"("stored")");
  EXPECT_TRUE(job_on_other_thread);
  // A throw inside the job is turned into this text by run_blocking. A throw in the command body
  // itself would give "failed unexpectedly" instead.
  EXPECT_EQ(text_of(call_with(own, "blocking", json{{"mode", "throw"}}, "main")), "credential broker task failed");
}

TEST_F(DispatcherOwnTableTest, DecodingStopsAtTheFirstFailure) {
  int decoded_after = 0;
  // Decoders run in the order they are listed, one for each parameter after the context. The
  // counting one stands second, so it shows whether decoding went on after the first failed.
  table.push_back(open_command(
      "ordered", CommandMode::Synchronous,
      [](const CommandContext&, const std::string&, int) -> CommandOutcome { return nlohmann::ordered_json(nullptr); },
      args::String{"first"}, Counting{&decoded_after}));
  CommandDispatcher own(app, state, runtime, table);
  EXPECT_EQ(text_of(call_with(own, "ordered", json::object(), "main")),
            "invalid argument `first` of command `ordered`: missing required key");
  EXPECT_EQ(decoded_after, 0);
  EXPECT_EQ(text_of(call_with(own, "ordered", json{{"first", "x"}}, "main")), "null");
  // Exactly one: the earlier failed call added nothing, and the good call decoded the argument
  // once.
  EXPECT_EQ(decoded_after, 1);
}

// The update's install road: once the exit is asked (from the loop's own thread), the page
// is answered nothing more.
TEST_F(DispatcherOwnTableTest, AnUnansweredCallGetsNoReplyAndTheExitIsAskedOnTheMainThread) {
  table.push_back(open_command(
      "ending", CommandMode::Asynchronous,
      [](const CommandContext& context, HostApp*) -> CommandOutcome {
        // The function is built and called at once on the worker's thread, with 0 as the exit
        // code. It only hands the request over to the main thread, so the command carries on to
        // its return.
        exit_from_main_thread(context.app)(0);
        // The Unanswered kind tells the dispatcher not to call the reply callback at all, so this
        // text does not reach the page.
        return command_failure(CommandError::Unanswered, "the process is ending");
      },
      args::App{}));
  CommandDispatcher own(app, state, runtime, table);
  // Must come before the call. It keeps work posted to the main thread waiting until run_held,
  // which makes a request made directly from the worker show up as an early exit code.
  app.hold_main_thread_work();
  Answer answer = call_with(own, "ending", json::object(), "main");
  EXPECT_TRUE(answer.handled);
  EXPECT_EQ(answer.replies, 0) << text_of(answer);
  EXPECT_TRUE(app.exit_codes().empty()) << "the exit was asked off the main thread";
  app.run_held();
  // One exit with code 0, recorded only once the held work has run.
  EXPECT_EQ(app.exit_codes(), std::vector<int>{0});
}

TEST_F(DispatcherTest, HandlerForwardsToTheDispatcher) {
  CommandHandler handler = dispatcher.handler();
  std::optional<CommandOutcome> reply;
  // The handler passes back the dispatcher's false for an unknown name and leaves the callback
  // alone, so `reply` stays empty.
  EXPECT_FALSE(handler(CommandCall{"nope", json::object(), "main", [&](CommandOutcome o) { reply.emplace(o); }}));
  EXPECT_FALSE(reply);
}

}  // namespace
}  // namespace qiro::lib
