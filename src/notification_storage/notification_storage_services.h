#pragma once
// The managed object of the profile and session commands: the profile store and the session
// broker, built once at start-up.

#include <filesystem>
#include <memory>
#include <string_view>

#include "notification_storage_profile_store.h"
#include "notification_storage_session_broker.h"
#include "platform_credential_store.h"

namespace qiro::notification_storage {

struct NotificationServices {
  std::shared_ptr<NotificationProfileStore> profiles;
  NotificationSessionBroker sessions;
};

// The services over a store and a vault of the caller's choice; the store is also the
// broker's source of the active organisation.
[[nodiscard]] std::shared_ptr<NotificationServices> make_notification_services(
    std::shared_ptr<FileNotificationProfileStore> store, std::shared_ptr<CredentialVault> vault);

// What the setup hook builds: the profile file <app_data_folder>/notification-profiles.json
// (neither read nor created here) and a caching vault over the credential store under the
// service "<app_identifier>.notification-sessions". InvalidServiceIdentifier for an identifier
// outside the rule.
[[nodiscard]] SessionResult<std::shared_ptr<NotificationServices>> make_notification_services(
    const std::filesystem::path& app_data_folder, std::string_view app_identifier,
    std::shared_ptr<platform::CredentialStore> credential_store);

// The same over the desktop's own credential store (the Secret Service).
[[nodiscard]] SessionResult<std::shared_ptr<NotificationServices>> make_notification_services(
    const std::filesystem::path& app_data_folder, std::string_view app_identifier);

}  // namespace qiro::notification_storage
