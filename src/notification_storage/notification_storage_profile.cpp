/*
 * Converts the profiles envelope to and from its JSON text, and profile errors to and from theirs.
 * On reading, the parser hands each list element to read_profile as soon as it is complete;
 * read_envelope then takes the other fields from the document and joins them with the profiles
 * collected. Reading checks only shape and types: whether the version is supported or an origin is
 * acceptable is not decided here. Writing uses ordered_json, so keys appear in the order they are
 * inserted.
 */
#include "notification_storage_profile.h"

#include <array>
#include <utility>

namespace qiro::notification_storage {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Kind = NotificationProfileErrorKind;

// The order is part of the format: it gives the positions in the array form and the indexes that
// read_profile passes to its reader. Moving an entry means changing those indexes too.
constexpr std::array<RecordField, 8> kProfileFields{{
    {profile_keys::kOrganizationId},
    {profile_keys::kTitle},
    {profile_keys::kApiOrigin},
    {profile_keys::kChatApiOrigin},
    {profile_keys::kNotificationSocketOrigin},
    {profile_keys::kLogoUrl, /*optional=*/true},
    {profile_keys::kBackgroundEnabled},
    {profile_keys::kConnectionLabel},
}};

constexpr std::array<RecordField, 3> kEnvelopeFields{{
    {"version"},
    {"activeOrganizationId", /*optional=*/true},
    {"profiles"},
}};
// Position of the list in kEnvelopeFields. The parser uses it to find the list in the array form
// and read_envelope to fetch it, so it must follow any reordering.
constexpr std::size_t kProfilesField = 2;

// The envelope, its list of profiles, each profile's values.
constexpr std::array<std::size_t, 3> kEnvelopeShape{kEnvelopeFields.size(), kAnyMemberCount, kProfileFields.size()};

// The fields are read without a check after each one, because the reader keeps its first problem
// and answers defaults from then on. The single check at the end therefore reports the earliest
// problem, and the partly filled profile is dropped.
JsonResult<NotificationProfile> read_profile(const json& value) {
  RecordReader reader(value, "NotificationProfile", kProfileFields);
  NotificationProfile profile;
  profile.organization_id = reader.string(0);
  profile.title = reader.string(1);
  profile.api_origin = reader.string(2);
  profile.chat_api_origin = reader.string(3);
  profile.notification_socket_origin = reader.string(4);
  profile.logo_url = reader.optional_string(5);
  profile.background_enabled = reader.boolean(6);
  profile.connection_label = reader.string(7);
  if (reader.problem()) return base::Error<JsonError>{JsonError::Malformed, *reader.problem()};
  return profile;
}

// profiles: the list as its reader took it; the document holds the list empty.
JsonResult<NotificationProfilesEnvelope> read_envelope(const json& value, std::vector<NotificationProfile> profiles) {
  RecordReader reader(value, "NotificationProfilesEnvelope", kEnvelopeFields);
  NotificationProfilesEnvelope envelope;
  // Only the range is checked: 65535 is read, while 65536 and -1 are refused.
  envelope.version = reader.uint16(0);
  envelope.active_organization_id = reader.optional_string(1);
  const json* list = reader.value(kProfilesField);
  if (reader.problem()) return base::Error<JsonError>{JsonError::Malformed, *reader.problem()};
  // The parser itself refuses an object in place of the list, but a plain value such as null or 5
  // is put in the document and is caught here. The pointer is not null at this point, since a
  // missing field would already have been reported as a problem.
  if (!list->is_array())
    return base::Error<JsonError>{JsonError::Malformed,
                                  std::string("invalid type: ") + list->type_name() + ", expected an array for `profiles`"};
  envelope.profiles = std::move(profiles);
  return envelope;
}

}  // namespace

// The detail is used for InvalidField, InvalidOrigin and Storage and ignored for the rest. The
// fixed wording is more than display text: debug_text cuts it off by length and
// profile_error_from_text recognises kinds by it, so the prefixes in debug_text must change along
// with it.
NotificationProfileError profile_error(Kind kind, std::string_view detail) {
  switch (kind) {
    case Kind::InvalidOrganizationId:
      return {kind, "invalid Organization ID"};
    case Kind::InvalidField:
      return {kind, "invalid profile field: " + std::string(detail)};
    case Kind::InvalidOrigin:
      return {kind, "invalid secure origin: " + std::string(detail)};
    case Kind::TooManyBackgroundProfiles:
      return {kind, "at most 20 Organizations may be background-enabled"};
    case Kind::OrganizationNotFound:
      return {kind, "Organization profile not found"};
    case Kind::UnsupportedEnvelopeVersion:
      return {kind, "unsupported notification profile envelope version"};
    case Kind::CorruptStorage:
      return {kind, "notification profile storage is corrupt"};
    case Kind::Storage:
      return {kind, "notification profile storage failed: " + std::string(detail)};
  }
  return {kind, "notification profile storage failed"};
}

// An InvalidField error with the detail "title" becomes InvalidField(title). For the kinds with a
// payload the text must be at least as long as its fixed part, because substr throws when it
// starts beyond the end.
std::string debug_text(const NotificationProfileError& error) {
  // The payload is what follows the fixed part of the display text.
  auto payload = [&error](std::string_view prefix) { return "(" + error.text.substr(prefix.size()) + ")"; };
  switch (error.kind) {
    case Kind::InvalidOrganizationId:
      return "InvalidOrganizationId";
    case Kind::InvalidField:
      return "InvalidField" + payload("invalid profile field: ");
    case Kind::InvalidOrigin:
      return "InvalidOrigin" + payload("invalid secure origin: ");
    case Kind::TooManyBackgroundProfiles:
      return "TooManyBackgroundProfiles";
    case Kind::OrganizationNotFound:
      return "OrganizationNotFound";
    case Kind::UnsupportedEnvelopeVersion:
      return "UnsupportedEnvelopeVersion";
    case Kind::CorruptStorage:
      return "CorruptStorage";
    case Kind::Storage:
      return "Storage" + payload("notification profile storage failed: ");
  }
  return "Storage";
}

// Finds the kind by building each kind's fixed text and comparing. The loop relies on the kinds
// being numbered from 0 without gaps and on Storage being the last; a kind added after it would
// not be recognised.
std::optional<NotificationProfileError> profile_error_from_text(std::string_view text) {
  for (int k = 0; k <= static_cast<int>(Kind::Storage); ++k) {
    const auto kind = static_cast<Kind>(k);
    // With an empty payload the text is exactly the fixed part.
    const std::string fixed = profile_error(kind).text;
    const bool has_payload = kind == Kind::InvalidField || kind == Kind::InvalidOrigin || kind == Kind::Storage;
    // Kinds with a payload match by prefix, so "invalid secure origin: x" is InvalidOrigin; the
    // others must match in full. The whole text is kept, payload included.
    if (has_payload ? text.starts_with(fixed) : text == fixed) return NotificationProfileError{kind, std::string(text)};
  }
  return std::nullopt;
}

ordered_json profile_to_json(const NotificationProfile& profile) {
  ordered_json out = ordered_json::object();
  out[profile_keys::kOrganizationId] = profile.organization_id;
  out[profile_keys::kTitle] = profile.title;
  out[profile_keys::kApiOrigin] = profile.api_origin;
  out[profile_keys::kChatApiOrigin] = profile.chat_api_origin;
  out[profile_keys::kNotificationSocketOrigin] = profile.notification_socket_origin;
  // An absent logo is written as null rather than left out, and optional_string reads null back as
  // nullopt.
  out[profile_keys::kLogoUrl] = profile.logo_url ? ordered_json(*profile.logo_url) : ordered_json(nullptr);
  out[profile_keys::kBackgroundEnabled] = profile.background_enabled;
  out[profile_keys::kConnectionLabel] = profile.connection_label;
  return out;
}

JsonResult<std::string> write_profiles_file(const NotificationProfilesEnvelope& envelope) {
  ordered_json out = ordered_json::object();
  out["version"] = envelope.version;
  out["activeOrganizationId"] =
      envelope.active_organization_id ? ordered_json(*envelope.active_organization_id) : ordered_json(nullptr);
  out["profiles"] = ordered_json::array();
  for (const auto& profile : envelope.profiles) out["profiles"].push_back(profile_to_json(profile));
  auto text = write_compact_json(out);
  // Text that is not valid UTF-8 in any field ends here as an error, so no partial file text is
  // handed out.
  if (!text) return text;
  // The reader accepts white space after the value, so the closing line break does not get in the
  // way of reading the file back.
  return std::move(text).value() + "\n";
}

JsonResult<NotificationProfilesEnvelope> read_profiles_file(std::string_view bytes) {
  // Each profile is read as it completes, so a list of wrong values is refused at its first.
  std::vector<NotificationProfile> profiles;
  // Runs during parse_strict_json. Returning a text stops the parsing and becomes its error, while
  // nullopt lets it go on. Profiles are appended in file order to the local vector, which is
  // captured by reference and outlives the call.
  const JsonListField list{kEnvelopeFields[kProfilesField].key, kProfilesField, [&profiles](json&& value) -> std::optional<std::string> {
                             auto profile = read_profile(value);
                             if (!profile) return profile.error().text;
                             profiles.push_back(std::move(profile).value());
                             return std::nullopt;
                           }};
  auto document = parse_strict_json(bytes, JsonShape{kEnvelopeShape}, &list);
  // Profiles accepted before the problem are dropped with the vector, so a file is read as a whole
  // or not at all.
  if (!document) return document.error();
  return read_envelope(document.value(), std::move(profiles));
}

// Applies the same field rules as an entry of the file, in object or array form. The value is
// parsed already, so the duplicate-key and size limits of parse_strict_json are not applied by
// this call.
JsonResult<NotificationProfile> read_notification_profile_argument(const json& value) { return read_profile(value); }

}  // namespace qiro::notification_storage
