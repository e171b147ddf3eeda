/*
 * Decides whether profiles and profile lists may be stored or used. Small predicates on labels,
 * hosts and schemes feed the per-field validators, validate_notification_profile chains those for
 * one record, and validate_profiles_envelope runs that on each record before the checks that span
 * the list. Nothing is corrected or normalised, and the order of the checks decides which error is
 * reported when several apply.
 */
#include "notification_storage_profile_rules.h"

#include <unordered_set>

#include "base_url.h"
#include "notification_storage_text.h"

namespace qiro::notification_storage {

namespace {

using Kind = NotificationProfileErrorKind;
namespace keys = profile_keys;

// The empty check must come first, since front() and back() need a byte to read. Inner hyphens are
// free, so "a--b" passes while "-b" and "B" fail.
bool is_valid_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxOrganizationIdLabelBytes) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

bool is_loopback_host(std::string_view host) { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

// Loopback adds the plain twin of the expected scheme and nothing else: ws never stands in for
// https, even on localhost.
bool scheme_accepted(std::string_view scheme, std::string_view expected, bool loopback) {
  if (scheme == expected) return true;
  if (!loopback) return false;
  return (expected == "https" && scheme == "http") || (expected == "wss" && scheme == "ws");
}

ProfileStatus ok() { return std::monostate{}; }

}  // namespace

bool is_valid_organization_id(std::string_view text) {
  if (text.empty() || text.size() > kMaxOrganizationIdBytes) return false;
  // Every piece between dots counts, so a leading, trailing or doubled dot makes an empty label.
  std::size_t start = 0;
  // For "a..b" the second round has start and dot both at 2, giving an empty label and a refusal.
  // For "a." start becomes 2, the text's size, where substr still returns an empty piece instead
  // of throwing.
  while (true) {
    std::size_t dot = text.find('.', start);
    if (!is_valid_label(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

ProfileStatus validate_organization_id(std::string_view text) {
  if (!is_valid_organization_id(text)) return profile_error(Kind::InvalidOrganizationId);
  return ok();
}

ProfileStatus validate_secure_origin(std::string_view field_key, std::string_view value,
                                     std::string_view expected_scheme) {
  auto parsed = base::parse_url(value);
  if (!parsed) return profile_error(Kind::InvalidOrigin, field_key);
  const base::Url& url = parsed.value();
  const bool loopback = is_loopback_host(url.host);
  const bool origin_only = !url.host.empty() && url.username.empty() && url.password.empty() && url.path == "/" &&
                           !url.query && !url.fragment;
  if (!scheme_accepted(url.scheme, expected_scheme, loopback) || !origin_only)
    return profile_error(Kind::InvalidOrigin, field_key);
  return ok();
}

ProfileStatus validate_logo_url(std::string_view value) {
  auto parsed = base::parse_url(value);
  if (!parsed) return profile_error(Kind::InvalidOrigin, keys::kLogoUrl);
  const base::Url& url = parsed.value();
  if (url.scheme != "https" || url.host.empty() || !url.username.empty() || !url.password.empty())
    return profile_error(Kind::InvalidOrigin, keys::kLogoUrl);
  return ok();
}

ProfileStatus validate_notification_profile(const NotificationProfile& profile) {
  if (!is_valid_organization_id(profile.organization_id)) return profile_error(Kind::InvalidOrganizationId);
  if (!is_filled_text(profile.title, kMaxProfileTextBytes)) return profile_error(Kind::InvalidField, keys::kTitle);
  // The label is the record's last field but is checked before the origins.
  if (!is_filled_text(profile.connection_label, kMaxProfileTextBytes))
    return profile_error(Kind::InvalidField, keys::kConnectionLabel);
  if (auto checked = validate_secure_origin(keys::kApiOrigin, profile.api_origin, "https"); !checked) return checked;
  if (auto checked = validate_secure_origin(keys::kChatApiOrigin, profile.chat_api_origin, "https"); !checked)
    return checked;
  if (auto checked = validate_secure_origin(keys::kNotificationSocketOrigin, profile.notification_socket_origin, "wss");
      !checked)
    return checked;
  if (profile.logo_url) {
    if (auto checked = validate_logo_url(*profile.logo_url); !checked) return checked;
  }
  return ok();
}

ProfileStatus validate_profiles_envelope(const NotificationProfilesEnvelope& envelope) {
  if (envelope.version != kProfilesEnvelopeVersion) return profile_error(Kind::UnsupportedEnvelopeVersion);
  // The views point into the envelope's own strings, which outlive this call, so no identifier is
  // copied.
  std::unordered_set<std::string_view> seen;
  std::size_t background = 0;
  for (const auto& profile : envelope.profiles) {
    if (auto checked = validate_notification_profile(profile); !checked) return checked;
    // A repeated identifier counts as damaged storage, even if both records are identical.
    if (!seen.insert(profile.organization_id).second) return profile_error(Kind::CorruptStorage);
    if (profile.background_enabled) ++background;
  }
  // Counted over the whole list first, so an invalid or repeated profile is reported ahead of the
  // limit. Twenty pass; the twenty-first fails.
  if (background > kMaxBackgroundProfiles) return profile_error(Kind::TooManyBackgroundProfiles);
  if (envelope.active_organization_id) {
    // A malformed identifier is told apart from a well-formed one that no profile has. No active
    // organization is fine, even when the list has profiles.
    if (!is_valid_organization_id(*envelope.active_organization_id)) return profile_error(Kind::InvalidOrganizationId);
    if (!seen.contains(*envelope.active_organization_id)) return profile_error(Kind::OrganizationNotFound);
  }
  return ok();
}

}  // namespace qiro::notification_storage
