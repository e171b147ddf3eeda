/*
 * Defines which commands a page can call, which windows may call the gated ones, and how a call
 * reaches the service behind it. A table entry joins a name, a mode, a handler, the decoders that
 * produce the handler's arguments and, for some, a gate. The handlers are thin: they pass the
 * decoded arguments to the service and return its outcome, with the slow storage work moved to the
 * blocking pool. The table and the gates are built on first use and shared from then on.
 */
#include "shell_command_table.h"

#include <string>

#include "config_window_labels.h"
#include "desktop_state_authority.h"
#include "desktop_state_commands.h"
#include "host_media_access.h"
#include "notification_storage_commands.h"
#include "refresh_leases_commands.h"
#include "self_update_service.h"
#include "platform_tray.h"
#include "save_download_commands.h"
#include "tray_state_argument.h"
#include "tray_state_command.h"

namespace qiro::lib {

namespace {

using desktop_state::DesktopStateAuthority;
using notification_storage::NotificationProfile;
using notification_storage::NotificationServices;
using notification_storage::SessionEnvelope;
using refresh_leases::RefreshLeaseRegistry;
using Services = std::shared_ptr<NotificationServices>;
using Leases = std::shared_ptr<RefreshLeaseRegistry>;
using save_download::DownloadServices;
using Mode = CommandMode;

// The gates below are written in terms of these two labels, so a window with another label is in
// none of their lists.
constexpr std::string_view kMain = config::kMainWindowLabel;
constexpr std::string_view kNotificationService = config::kNotificationServiceWindowLabel;

// After the context, a handler's parameters match the decoders of its table entry one for one and
// in the same order. An argument the body does not need, like the window here, still has its place
// in the signature.
CommandOutcome read_desktop_state(const CommandContext&, const CallerWindow&,
                                  const std::shared_ptr<DesktopStateAuthority>& authority) {
  return desktop_state::read_desktop_state(*authority);
}

// A profile file near its size cap takes a few hundred milliseconds to read; the windows and the
// tray must not wait for it, so both reads are worked on the blocking pool.
CommandOutcome list_profiles(const CommandContext& context, const CallerWindow&, const Services& services) {
  // The work holds references to the handler's arguments, so those must stay alive until it has
  // finished. Its result becomes the outcome of the command.
  return context.run_blocking([&] { return notification_storage::list_notification_profiles(*services); });
}

CommandOutcome read_active_organization(const CommandContext& context, const CallerWindow&, const Services& services) {
  return context.run_blocking([&] { return notification_storage::read_active_notification_organization(*services); });
}

// Runs directly in the handler, not on the blocking pool, which is why its table entry is
// synchronous. The profile has already been turned into a typed record by its decoder.
CommandOutcome upsert_profile(const CommandContext&, const CallerWindow&, const Services& services,
                              const NotificationProfile& profile) {
  return notification_storage::upsert_notification_profile(*services, profile);
}

// The optional carries the null that this command accepts for organizationId, so "no active
// organization" can be told apart from an empty string.
CommandOutcome set_active_organization(const CommandContext&, const CallerWindow&, const Services& services,
                                       const std::optional<std::string>& organization_id) {
  return notification_storage::set_active_notification_organization(*services, organization_id);
}

// organization_id and owner_id have the same type, so swapping them here or in the table entry
// would still compile and would mix up organization and owner. The duration is passed on
// unchanged, in the unit the caller gave.
CommandOutcome acquire_lease(const CommandContext&, const CallerWindow&, const Leases& leases,
                             const std::string& organization_id, const std::string& owner_id, std::uint64_t lease_ms) {
  return refresh_leases::try_acquire_refresh_lease(*leases, organization_id, owner_id, lease_ms);
}

CommandOutcome release_lease(const CommandContext&, const CallerWindow&, const Leases& leases,
                             const std::string& organization_id, const std::string& owner_id) {
  return refresh_leases::release_refresh_lease(*leases, organization_id, owner_id);
}

// The credential store and the profile file are worked on the blocking pool.
CommandOutcome read_session(const CommandContext& context, const CallerWindow& window, const Services& services,
                            const std::string& organization_id) {
  // The caller's label goes along because the table puts no gate on the session commands: the
  // decision about which window may proceed is taken inside this call, on the pool.
  return context.run_blocking([&] {
    return notification_storage::read_notification_session(*services, window.label, organization_id);
  });
}

CommandOutcome write_session(const CommandContext& context, const CallerWindow& window, const Services& services,
                             const std::string& organization_id, const SessionEnvelope& session) {
  // Both the label and the decoded session are borrowed by the work, as in the read above; nothing
  // is written before the storage function has been given the label to judge.
  return context.run_blocking([&] {
    return notification_storage::write_notification_session(*services, window.label, organization_id, session);
  });
}

CommandOutcome delete_session(const CommandContext& context, const CallerWindow& window, const Services& services,
                              const std::string& organization_id) {
  return context.run_blocking([&] {
    return notification_storage::delete_notification_session_for_logout(*services, window.label, organization_id);
  });
}

// Unlike the session commands, this one is gated in the table to the main window, and it still
// passes the label on to the storage function.
CommandOutcome delete_profile(const CommandContext& context, const CallerWindow& window, const Services& services,
                              const std::string& organization_id) {
  return context.run_blocking([&] {
    return notification_storage::delete_notification_profile_for_logout(*services, window.label, organization_id);
  });
}

// The update commands decode the application and not the calling window, so no caller label is
// available in these bodies.
CommandOutcome check_update(const CommandContext&, HostApp*,
                            const std::shared_ptr<self_update::UpdateService>& updates) {
  return updates->check();
}

CommandOutcome install_update(const CommandContext& context, HostApp*,
                              const std::shared_ptr<self_update::UpdateService>& updates) {
  // The service gets a function to call when the process should exit, so it needs to know nothing
  // of the host. That function posts the exit to the main thread, as this command may be worked
  // elsewhere.
  return updates->install(exit_from_main_thread(context.app));
}

// The tray is looked up only once the picture has passed its checks; none is "unavailable".
CommandOutcome set_tray_state(const CommandContext& context, const CallerWindow&, HostApp*,
                              const tray::NotificationTrayState& state) {
  // The lookup is done here and not by a State decoder, so a missing tray reaches the function as
  // a null pointer. The pointer is borrowed for this call and should not be kept after it.
  return tray::set_notification_tray_state(context.state.find<platform::TrayHost>().get(), state);
}

// The decoders supply url before file_name, and both are strings, so the compiler would not notice
// a swap in the table entry.
CommandOutcome save_download_body(const CommandContext&, HostApp*, const std::string& url, const std::string& file_name,
                                  const std::shared_ptr<DownloadServices>& downloads) {
  return save_download::save_download(*downloads, url, file_name);
}

CommandOutcome open_downloaded_file_body(const CommandContext&, HostApp*, const std::string& path,
                                         const std::shared_ptr<DownloadServices>& downloads) {
  return save_download::open_downloaded_file(*downloads, path);
}

CommandOutcome media_access(const CommandContext&, HostApp*) { return request_os_media_access(); }

CommandOutcome screen_share_access(const CommandContext&, HostApp*) { return request_os_screen_share_access(); }

std::vector<CommandEntry> build_command_table() {
  const args::Window window;
  const args::App app;
  const args::State<DesktopStateAuthority> desktop_state{"DesktopStateAuthority"};
  const args::String organization_id{"organizationId"};
  // Reads the same key as the decoder above but lets null through. Among the entries below, the
  // one that sets the active organization uses it; the others need a real string.
  const args::StringOrNull organization_id_or_null{"organizationId"};
  const args::String owner_id{"ownerId"};
  const args::Unsigned64 lease_ms{"leaseMs"};
  const args::State<NotificationServices> services{"NotificationServices"};
  const args::State<RefreshLeaseRegistry> leases{"RefreshLeaseRegistry"};
  // The function that reads the record is a template argument, so each record type is tied to its
  // reader at compile time.
  const args::Record<NotificationProfile, notification_storage::read_notification_profile_argument> profile{"profile"};
  const args::Record<SessionEnvelope, notification_storage::read_session_envelope_argument> session{"session"};
  const tray::TrayStateArgument tray_state{"trayState"};
  const args::State<DownloadServices> downloads{"DownloadServices"};
  const args::String url{"url"};
  const args::String file_name{"fileName"};
  const args::String path{"path"};
  const args::State<self_update::UpdateService> updates{"UpdateService"};

  // Decoders are listed in decoding order. The session commands apply their credential rule
  // inside their blocking work, so they have no gate here.
  // clang-format off
  std::vector<CommandEntry> table;
  // The gate comes before the handler, and the decoders follow in the order of the handler's
  // parameters. Adding a parameter to a handler means adding its decoder at the same position
  // here.
  table.push_back(gated_command("read_desktop_state", Mode::Synchronous, desktop_state_gate(), read_desktop_state, window, desktop_state));
  table.push_back(gated_command("set_notification_tray_state", Mode::Synchronous, notification_tray_gate(), set_tray_state, window, app, tray_state));
  // Handlers that use run_blocking are listed as asynchronous, here and below. Keep the two in
  // step when a handler moves to the pool or away from it.
  table.push_back(gated_command("list_notification_profiles", Mode::Asynchronous, notification_profile_read_gate(), list_profiles, window, services));
  table.push_back(gated_command("read_active_notification_organization", Mode::Asynchronous, notification_profile_read_gate(), read_active_organization, window, services));
  // Changing a profile has a narrower gate than reading one: the notification service window may
  // list profiles, but this entry admits the main window alone.
  table.push_back(gated_command("upsert_notification_profile", Mode::Synchronous, notification_profile_mutation_gate(), upsert_profile, window, services, profile));
  table.push_back(gated_command("set_active_notification_organization", Mode::Synchronous, notification_profile_mutation_gate(), set_active_organization, window, services, organization_id_or_null));
  table.push_back(gated_command("try_acquire_refresh_lease", Mode::Synchronous, refresh_lease_gate(), acquire_lease, window, leases, organization_id, owner_id, lease_ms));
  table.push_back(gated_command("release_refresh_lease", Mode::Synchronous, refresh_lease_gate(), release_lease, window, leases, organization_id, owner_id));
  // An open command has no gate in its entry, so any rule about the caller has to be applied by
  // the handler or by what it calls.
  table.push_back(open_command("read_notification_session", Mode::Asynchronous, read_session, window, services, organization_id));
  table.push_back(open_command("write_notification_session", Mode::Asynchronous, write_session, window, services, organization_id, session));
  table.push_back(open_command("delete_notification_session_for_logout", Mode::Asynchronous, delete_session, window, services, organization_id));
  table.push_back(gated_command("delete_notification_profile_for_logout", Mode::Asynchronous, notification_profile_mutation_gate(), delete_profile, window, services, organization_id));
  // The services come last in this entry, so the url and file name are decoded before the download
  // services are looked up; the profile and lease entries do it the other way round.
  table.push_back(open_command("save_download", Mode::Asynchronous, save_download_body, app, url, file_name, downloads));
  table.push_back(open_command("open_downloaded_file", Mode::Asynchronous, open_downloaded_file_body, app, path, downloads));
  table.push_back(open_command("check_desktop_update", Mode::Asynchronous, check_update, app, updates));
  table.push_back(open_command("install_desktop_update", Mode::Asynchronous, install_update, app, updates));
  table.push_back(open_command("request_os_media_access", Mode::Asynchronous, media_access, app));
  table.push_back(open_command("request_os_screen_share_access", Mode::Asynchronous, screen_share_access, app));
  // clang-format on
  return table;
}

}  // namespace

// The returned function can be called from another thread: it only queues the exit, which runs on
// a later turn of the main thread. The code is copied into the task, but app is held by reference
// and must outlive both the function and the queued task.
std::function<void(int)> exit_from_main_thread(HostApp& app) {
  return [&app](int code) { app.run_on_main_thread([&app, code] { app.exit(code); }); };
}

// A function-local static is made on the first call, and later calls return the same object, so an
// entry may refer to it for the life of the process. The list admits the notification service
// window and leaves out even the main window.
const Gate& desktop_state_gate() {
  static const Gate gate{{kNotificationService}, desktop_state::kDesktopStateDeniedText};
  return gate;
}

const Gate& notification_tray_gate() {
  static const Gate gate{{kNotificationService}, "notification tray access denied for this window"};
  return gate;
}

// Reading is open to both windows, while the mutation gate below lists main alone, so the service
// window can follow the profiles without being able to change them.
const Gate& notification_profile_read_gate() {
  static const Gate gate{{kMain, kNotificationService}, notification_storage::kProfileAccessDeniedText};
  return gate;
}

const Gate& notification_profile_mutation_gate() {
  static const Gate gate{{kMain}, notification_storage::kProfileMutationDeniedText};
  return gate;
}

// Both windows can take and give back leases, so they compete for the same organization through
// one registry.
const Gate& refresh_lease_gate() {
  static const Gate gate{{kMain, kNotificationService}, refresh_leases::kLeaseAccessDeniedText};
  return gate;
}

std::span<const CommandEntry> command_table() {
  // Built once, on the first call. The span points into this vector, which is const and static, so
  // it stays valid after the function returns and its entries do not move.
  static const std::vector<CommandEntry> table = build_command_table();
  return table;
}

}  // namespace qiro::lib
