#pragma once
// The rules every profile and profile list passes on its way into and out of the store. Each
// stops at its first failure and reports only that one; all are pure and thread-safe.

#include <string_view>

#include "notification_storage_profile.h"

namespace qiro::notification_storage {

inline constexpr std::size_t kMaxOrganizationIdBytes = 253;
inline constexpr std::size_t kMaxOrganizationIdLabelBytes = 63;
inline constexpr std::size_t kMaxProfileTextBytes = 512;
inline constexpr std::size_t kMaxBackgroundProfiles = 20;

// A lower-case DNS-like name: 1 to 253 bytes of dot-separated labels, each 1 to 63 bytes of
// a-z, 0-9 and '-', none beginning or ending with '-'.
[[nodiscard]] bool is_valid_organization_id(std::string_view text);
[[nodiscard]] ProfileStatus validate_organization_id(std::string_view text);

// An origin: scheme `expected_scheme` ("https" or "wss"; "http" or "ws" for localhost,
// 127.0.0.1 and [::1]), a host, no user name or password, path "/", no query, no fragment;
// any port.
[[nodiscard]] ProfileStatus validate_secure_origin(std::string_view field_key, std::string_view value,
                                                   std::string_view expected_scheme);

// An https address with a host and no user name or password.
[[nodiscard]] ProfileStatus validate_logo_url(std::string_view value);

[[nodiscard]] ProfileStatus validate_notification_profile(const NotificationProfile& profile);
[[nodiscard]] ProfileStatus validate_profiles_envelope(const NotificationProfilesEnvelope& envelope);

}  // namespace qiro::notification_storage
