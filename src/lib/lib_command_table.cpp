/*
 * Builds the table of commands that windows can call and the gates that say which window labels
 * may call them. Each entry joins a name, a mode, a handler and the decoders for the handler's
 * arguments, and gated entries also carry a Gate. The table is built once, on the first call of
 * command_table(), and find_command() then searches it by name. Handlers here are thin: they pass
 * decoded arguments on to the module that does the work.
 */
#include "lib_command_table.h"

#include <algorithm>
#include <string>

#include "desktop_state_authority.h"
#include "desktop_state_commands.h"
#include "lib_media_access.h"
#include "platform_tray.h"
#include "save_download_commands.h"
#include "tray_state_argument.h"
#include "tray_state_command.h"

namespace qiro::lib {

namespace {

using desktop_state::DesktopStateAuthority;
using save_download::DownloadServices;
using Mode = CommandMode;

// Window labels as the gates compare them. A window created under another label is turned away by
// the gates below.
constexpr std::string_view kMain = "main";
constexpr std::string_view kNotificationService = "notification-service";

// Bodies that other parts of the shell provide and that this build does not have yet. Each
// entry below decodes the arguments it will hand to its body and checks its gate, so plugging
// a body in changes only the handler (and adds its managed-state decoder).
constexpr auto not_available = [](const CommandContext& context, const auto&...) -> CommandOutcome {
  // Takes any list of decoded arguments, so one handler serves entries with different decoders.
  // The text names the command, as in "check_desktop_update is not available in this build".
  return command_failure(CommandError::Failed, std::string(context.command) + " is not available in this build");
};

// A handler's parameters after the context follow the decoders of its table entry, one for one and
// in the same order: here window gives the CallerWindow and desktop_state the shared authority.
// Change both places together.
CommandOutcome read_desktop_state(const CommandContext&, const CallerWindow&,
                                  const std::shared_ptr<DesktopStateAuthority>& authority) {
  return desktop_state::read_desktop_state(*authority);
}

// The tray is looked up only once the picture has passed its checks; none is "unavailable".
CommandOutcome set_tray_state(const CommandContext& context, const CallerWindow&, HostApp*,
                              const tray::NotificationTrayState& state) {
  // Looked up here and not through an args::State decoder, so that a shell without a tray still
  // gets as far as the checks of the picture. A null pointer is passed on as it is.
  return tray::set_notification_tray_state(context.state.find<platform::TrayHost>().get(), state);
}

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
  // Reads the same key as organization_id. Only set_active_notification_organization uses this
  // variant; the other commands need a real id.
  const args::StringOrNull organization_id_or_null{"organizationId"};
  const args::String owner_id{"ownerId"};
  const args::Unsigned64 lease_ms{"leaseMs"};
  const args::ObjectOrArray profile{"profile"};
  const args::ObjectOrArray session{"session"};
  const tray::TrayStateArgument tray_state{"trayState"};
  const args::State<DownloadServices> downloads{"DownloadServices"};
  const args::String url{"url"};
  const args::String file_name{"fileName"};
  const args::String path{"path"};

  // Decoders are listed in decoding order. The session commands apply their credential rule
  // inside their blocking work, so they have no gate here.
  // clang-format off
  std::vector<CommandEntry> table;
  // The name is what find_command() compares. It has to be unique, since the search stops at the
  // first match and a later duplicate would never be reached.
  table.push_back(gated_command("read_desktop_state", Mode::Synchronous, desktop_state_gate(), read_desktop_state, window, desktop_state));
  table.push_back(gated_command("set_notification_tray_state", Mode::Synchronous, notification_tray_gate(), set_tray_state, window, app, tray_state));
  table.push_back(gated_command("list_notification_profiles", Mode::Synchronous, notification_profile_read_gate(), not_available, window /* state: NotificationServices */));
  table.push_back(gated_command("read_active_notification_organization", Mode::Synchronous, notification_profile_read_gate(), not_available, window /* state: NotificationServices */));
  // Profiles have two gates: both windows may read them, but changing one or choosing the active
  // organization is left to the main window.
  table.push_back(gated_command("upsert_notification_profile", Mode::Synchronous, notification_profile_mutation_gate(), not_available, window, /* state: NotificationServices */ profile));
  table.push_back(gated_command("set_active_notification_organization", Mode::Synchronous, notification_profile_mutation_gate(), not_available, window, /* state: NotificationServices */ organization_id_or_null));
  table.push_back(gated_command("try_acquire_refresh_lease", Mode::Synchronous, refresh_lease_gate(), not_available, window, /* state: RefreshLeaseRegistry */ organization_id, owner_id, lease_ms));
  table.push_back(gated_command("release_refresh_lease", Mode::Synchronous, refresh_lease_gate(), not_available, window, /* state: RefreshLeaseRegistry */ organization_id, owner_id));
  table.push_back(open_command("read_notification_session", Mode::Asynchronous, not_available, window, /* state: NotificationServices */ organization_id));
  table.push_back(open_command("write_notification_session", Mode::Asynchronous, not_available, window, /* state: NotificationServices */ organization_id, session));
  table.push_back(open_command("delete_notification_session_for_logout", Mode::Asynchronous, not_available, window, /* state: NotificationServices */ organization_id));
  // Unlike the session commands above, this one has a gate although it is asynchronous, and it is
  // the same one as for the other profile changes.
  table.push_back(gated_command("delete_notification_profile_for_logout", Mode::Asynchronous, notification_profile_mutation_gate(), not_available, window, /* state: NotificationServices */ organization_id));
  // From here on the entries decode app in place of window, so their handlers take a HostApp* and
  // learn nothing about the calling window.
  table.push_back(open_command("save_download", Mode::Asynchronous, save_download_body, app, url, file_name, downloads));
  table.push_back(open_command("open_downloaded_file", Mode::Asynchronous, open_downloaded_file_body, app, path, downloads));
  table.push_back(open_command("check_desktop_update", Mode::Asynchronous, not_available, app));
  table.push_back(open_command("install_desktop_update", Mode::Asynchronous, not_available, app));
  table.push_back(open_command("request_os_media_access", Mode::Asynchronous, media_access, app));
  table.push_back(open_command("request_os_screen_share_access", Mode::Asynchronous, screen_share_access, app));
  // clang-format on
  return table;
}

}  // namespace

CommandOutcome CommandContext::run_blocking(std::function<CommandOutcome()> job) const {
  // Holds the calling thread until the job has ended on the blocking pool, so call it from a task
  // and not from the event loop. An empty outcome means the job threw or never ran; it becomes a
  // Failed answer with a fixed text, and the exception's own message is lost.
  std::optional<CommandOutcome> outcome = runtime.run_blocking(std::move(job));
  if (!outcome) return command_failure(CommandError::Failed, std::string(kCredentialTaskFailedText));
  return std::move(*outcome);
}

// Labels must match in full, case included; a gate with an empty list admits no window.
bool Gate::admits(std::string_view label) const {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

const Gate& desktop_state_gate() {
  // Built on the first call and kept until the process ends, so the returned reference can be
  // stored. The other gates work the same way.
  static const Gate gate{{kNotificationService}, desktop_state::kDesktopStateDeniedText};
  return gate;
}

const Gate& notification_tray_gate() {
  static const Gate gate{{kNotificationService}, "notification tray access denied for this window"};
  return gate;
}

const Gate& notification_profile_read_gate() {
  static const Gate gate{{kMain, kNotificationService}, "notification profile access denied for this window"};
  return gate;
}

// The one gate that leaves out the notification service window.
const Gate& notification_profile_mutation_gate() {
  static const Gate gate{{kMain}, "notification profile mutation denied for this window"};
  return gate;
}

const Gate& refresh_lease_gate() {
  static const Gate gate{{kMain, kNotificationService}, "refresh lease access denied for this window"};
  return gate;
}

// The span points into a static vector that is never changed after it is built, so entries found
// in it stay valid as long as the process runs.
std::span<const CommandEntry> command_table() {
  static const std::vector<CommandEntry> table = build_command_table();
  return table;
}

// Gives nullptr for an unknown name. The pointer refers to the caller's table and must not outlive
// it.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  auto it = std::find_if(table.begin(), table.end(), [name](const CommandEntry& entry) { return entry.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace qiro::lib
