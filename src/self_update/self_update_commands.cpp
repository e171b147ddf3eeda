/*
 * Answers the check for a desktop update and its installation. Both commands start with
 * build_and_check, which sets up an updater and asks for a newer release. An install then
 * downloads the release, verifies its signature, works out the installer kind, writes the payload
 * and starts it before it asks the process to exit. A failing step returns its error's text, and a
 * payload that was written but not started is discarded.
 */
#include "self_update_commands.h"

#include <optional>

#include "self_update_command_line.h"
#include "self_update_payload.h"
#include "self_update_updater.h"

namespace qiro::self_update {
namespace {

lib::CommandOutcome failure(const UpdateError& error) {
  return lib::command_failure(lib::CommandError::Failed, error.text);
}

lib::CommandOutcome failure(const platform::InstallerError& error) {
  return lib::command_failure(lib::CommandError::Failed, error.text);
}

std::string payload_file_name(const UpdateRelease& release, InstallerKind kind) {
  // The version is a checked semantic version: letters, digits, '.', '-' and '+' only.
  return "qiro-desk-update-" + release.version.to_string() + (kind == InstallerKind::Msi ? ".msi" : ".exe");
}

// The updater travels with the release because an install still needs it for the download and the
// public key.
struct Checked {
  DesktopUpdater updater;
  std::optional<UpdateRelease> release;  // nullopt: no newer release
};

// A new checker and a fresh check: an earlier call's answer is never reused, since the release
// may have been withdrawn since.
UpdateResult<Checked> build_and_check(const UpdateDeps& deps) {
  auto updater = build_desktop_updater(deps.build_settings, deps.facility, deps.user_agent);
  if (!updater.ok()) return updater.error();
  auto release = updater.value().check(deps.http, deps.current_version, deps.stop);
  if (!release.ok()) return release.error();
  return Checked{std::move(updater).value(), std::move(release).value()};
}

}  // namespace

lib::CommandOutcome check_desktop_update(const UpdateDeps& deps) {
  auto checked = build_and_check(deps);
  if (!checked.ok()) return failure(checked.error());
  // No newer release is an answer and not an error: null here, false from an install.
  if (!checked.value().release) return nlohmann::ordered_json(nullptr);
  const UpdateRelease& offered = *checked.value().release;
  DesktopUpdateInfo info{offered.version.to_string(), deps.current_version.to_string(), offered.notes};
  return info.to_json();
}

lib::CommandOutcome install_desktop_update(const UpdateDeps& deps) {
  auto checked = build_and_check(deps);
  if (!checked.ok()) return failure(checked.error());
  if (!checked.value().release) return nlohmann::ordered_json(false);
  const DesktopUpdater& updater = checked.value().updater;
  const UpdateRelease& offered = *checked.value().release;

  auto bytes = updater.download(deps.http, offered, deps.stop);
  if (!bytes.ok()) return failure(bytes.error());
  // Runs on the bytes exactly as downloaded, before recognise_installer looks into them. For an
  // archive the signature thus covers the whole ZIP, and the executable taken from it is covered
  // through that.
  if (auto verified = deps.verify(bytes.value(), offered.platform.signature, updater.pubkey());
      !verified.ok())
    return failure(verified.error());

  // Moves the download away: bytes must not be read after this line.
  auto payload = recognise_installer(std::move(bytes).value());
  if (!payload.ok()) return failure(payload.error());
  InstallerKind kind = payload.value().kind;

  std::string msiexec;
  // Looked up before the write, so a failed lookup leaves no payload behind. An executable is
  // started directly and skips this.
  if (kind == InstallerKind::Msi) {
    auto program = deps.installer.windows_installer_program();
    if (!program.ok()) return failure(program.error());
    msiexec = std::move(program).value();
  }
  auto written = deps.installer.write_payload(payload_file_name(offered, kind), payload.value().bytes);
  if (!written.ok()) return failure(written.error());
  const std::string& path = written.value();

  auto command = kind == InstallerKind::Msi ? msi_install_command(msiexec, path, deps.process_arguments)
                                            : exe_install_command(path, deps.process_arguments);
  if (!command.ok()) {
    // Once the payload is written, a failure has to remove it before it returns.
    deps.installer.discard_payload(path);
    return failure(command.error());
  }
  if (auto started = deps.installer.start(command.value()); !started.ok()) {
    deps.installer.discard_payload(path);
    return failure(started.error());
  }
  // The installer replaces this executable: end the process now that it runs. The page hears
  // nothing more; its window goes with the process.
  deps.exit(0);
  // Reached if deps.exit returns instead of ending the process at once.
  return lib::command_failure(lib::CommandError::Unanswered, "the process is ending for the installer");
}

}  // namespace qiro::self_update
