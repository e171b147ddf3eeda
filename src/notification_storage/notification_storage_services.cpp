/*
 * Wires the profile store, the credential vault and the session broker together at start-up. The
 * overloads build on each other: the shortest supplies the desktop's credential store, the next
 * makes the file store and the vault, and the last joins them.
 */
#include "notification_storage_services.h"

#include <utility>

#include "notification_storage_caching_vault.h"
#include "notification_storage_os_vault.h"
#include "platform_credential_store_linux.h"

namespace qiro::notification_storage {

std::shared_ptr<NotificationServices> make_notification_services(std::shared_ptr<FileNotificationProfileStore> store,
                                                                 std::shared_ptr<CredentialVault> vault) {
  // The store is copied here and moved only on the next line, so both members share one object and
  // the broker sees each change of the active organisation.
  NotificationSessionBroker broker(std::move(vault), store);
  return std::make_shared<NotificationServices>(NotificationServices{std::move(store), std::move(broker)});
}

SessionResult<std::shared_ptr<NotificationServices>> make_notification_services(
    const std::filesystem::path& app_data_folder, std::string_view app_identifier,
    std::shared_ptr<platform::CredentialStore> credential_store) {
  auto files = posix_profile_file_system();
  const auto path = app_data_folder / kProfilesFileName;
  // What saves of an earlier run left when it was killed; the store is usable either way.
  (void)remove_stale_profile_temporaries(*files, path);
  // Comes after the clean-up, which also removes temporary files bearing this process's own
  // identifier and could otherwise take one from a save in progress.
  auto store = std::make_shared<FileNotificationProfileStore>(path, std::move(files));
  auto os_vault = OsCredentialVault::create(app_identifier, std::move(credential_store));
  if (!os_vault) return os_vault.error();
  return make_notification_services(std::move(store), std::make_shared<CachingVault>(std::move(os_vault).value()));
}

SessionResult<std::shared_ptr<NotificationServices>> make_notification_services(
    const std::filesystem::path& app_data_folder, std::string_view app_identifier) {
  return make_notification_services(app_data_folder, app_identifier,
                                    std::make_shared<platform::LinuxCredentialStore>());
}

}  // namespace qiro::notification_storage
