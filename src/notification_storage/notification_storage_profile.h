#pragma once
// One organisation's desktop profile, the versioned list that holds them, and the error type of
// everything that reads, checks or stores them.
//
// JSON form, keys in this order wherever a profile is written:
//   organizationId, title, apiOrigin, chatApiOrigin, notificationSocketOrigin,
//   logoUrl (string or null), backgroundEnabled (boolean), connectionLabel
// and of the list: version, activeOrganizationId (string or null), profiles (array).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base_result.h"
#include "notification_storage_json.h"

namespace qiro::notification_storage {

namespace profile_keys {
inline constexpr std::string_view kOrganizationId = "organizationId";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kApiOrigin = "apiOrigin";
inline constexpr std::string_view kChatApiOrigin = "chatApiOrigin";
inline constexpr std::string_view kNotificationSocketOrigin = "notificationSocketOrigin";
inline constexpr std::string_view kLogoUrl = "logoUrl";
inline constexpr std::string_view kBackgroundEnabled = "backgroundEnabled";
inline constexpr std::string_view kConnectionLabel = "connectionLabel";
}  // namespace profile_keys

struct NotificationProfile {
  std::string organization_id;  // the tenant's domain name
  std::string title;
  std::string api_origin;                  // https (http on loopback)
  std::string chat_api_origin;             // https (http on loopback)
  std::string notification_socket_origin;  // wss (ws on loopback)
  std::optional<std::string> logo_url;     // https
  bool background_enabled = false;
  std::string connection_label;

  friend bool operator==(const NotificationProfile&, const NotificationProfile&) = default;
};

inline constexpr std::uint16_t kProfilesEnvelopeVersion = 1;

struct NotificationProfilesEnvelope {
  std::uint16_t version = kProfilesEnvelopeVersion;
  std::optional<std::string> active_organization_id;
  std::vector<NotificationProfile> profiles;  // in stored order

  friend bool operator==(const NotificationProfilesEnvelope&, const NotificationProfilesEnvelope&) = default;
};

// Used in the replies' texts: keep the order and the texts.
enum class NotificationProfileErrorKind {
  InvalidOrganizationId,       // "invalid Organization ID"
  InvalidField,                // "invalid profile field: <key>"
  InvalidOrigin,               // "invalid secure origin: <key>"
  TooManyBackgroundProfiles,   // "at most 20 Organizations may be background-enabled"
  OrganizationNotFound,        // "Organization profile not found"
  UnsupportedEnvelopeVersion,  // "unsupported notification profile envelope version"
  CorruptStorage,              // "notification profile storage is corrupt"
  Storage,                     // "notification profile storage failed: <I/O error's text>"
};

// The text is the display text, which the commands reply.
using NotificationProfileError = base::Error<NotificationProfileErrorKind>;

template <typename T>
using ProfileResult = base::Result<T, NotificationProfileErrorKind>;
using ProfileStatus = ProfileResult<std::monostate>;

// detail: the record's key for InvalidField and InvalidOrigin, the I/O error's text for
// Storage; ignored for the others.
[[nodiscard]] NotificationProfileError profile_error(NotificationProfileErrorKind kind, std::string_view detail = {});

// The variant's name, with the key or the I/O error's text in parentheses where it has one.
[[nodiscard]] std::string debug_text(const NotificationProfileError& error);

// The error whose display text this is (the texts tell every variant apart); nullopt for any
// other text.
[[nodiscard]] std::optional<NotificationProfileError> profile_error_from_text(std::string_view text);

// The profile as JSON, keys in declared order, logoUrl written as null when absent.
[[nodiscard]] nlohmann::ordered_json profile_to_json(const NotificationProfile& profile);

// The file's bytes: compact JSON of the envelope followed by one line feed. Fails only on a text
// that is not valid UTF-8, with the writer's message.
[[nodiscard]] JsonResult<std::string> write_profiles_file(const NotificationProfilesEnvelope& envelope);

// The file's bytes read by the record rules (form only: the version and the list are checked
// by the envelope rule). Any problem is reported with the reader's message.
[[nodiscard]] JsonResult<NotificationProfilesEnvelope> read_profiles_file(std::string_view bytes);

// The `profile` argument of the upsert command, already parsed as JSON (object or array form).
[[nodiscard]] JsonResult<NotificationProfile> read_notification_profile_argument(const nlohmann::json& value);

}  // namespace qiro::notification_storage
