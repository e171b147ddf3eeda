/*
 * Converts session envelopes to and from JSON and judges their contents. Stored text is parsed
 * strictly and then read field by field, while a value already parsed enters at the second step. A
 * successful read proves only the shape, so validate_session_envelope has to follow before the
 * session is used.
 */
#include "notification_storage_session_envelope.h"

#include <array>

#include "notification_storage_text.h"

namespace qiro::notification_storage {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The position in this table is the index the reader calls below use, so a field moved here has to
// move there too.
constexpr std::array<RecordField, 5> kEnvelopeFields{{
    {"version"}, {"accessToken"}, {"refreshToken"}, {"expiresAt"}, {"person"}}};
constexpr std::array<RecordField, 2> kPersonFields{{{"id"}, {"displayName", /*optional=*/true}}};
// Holds 5 and 2, taken from the tables so that an added field is counted without a second edit.
constexpr std::array<std::size_t, 2> kEnvelopeShape{kEnvelopeFields.size(), kPersonFields.size()};

JsonResult<SessionEnvelope> read_envelope(const json& value) {
  RecordReader reader(value, "SessionEnvelope", kEnvelopeFields);
  SessionEnvelope envelope;
  envelope.version = reader.uint16(0);
  envelope.access_token = reader.string(1);
  envelope.refresh_token = reader.string(2);
  envelope.expires_at = reader.uint64(3);
  const json* person = reader.value(4);
  // Must come before person is dereferenced, since the pointer is relied on only when the reader
  // met no problem.
  if (reader.problem()) return base::Error<JsonError>{JsonError::Malformed, *reader.problem()};

  RecordReader person_reader(*person, "SessionPersonIdentity", kPersonFields);
  envelope.person.id = person_reader.string(0);
  envelope.person.display_name = person_reader.optional_string(1);
  if (person_reader.problem()) return base::Error<JsonError>{JsonError::Malformed, *person_reader.problem()};
  return envelope;
}

}  // namespace

ordered_json serialize_session_person(const SessionPersonIdentity& person) {
  ordered_json out = ordered_json::object();
  out["id"] = person.id;
  // A missing name is written as null, so the key is present either way.
  out["displayName"] = person.display_name ? ordered_json(*person.display_name) : ordered_json(nullptr);
  return out;
}

// The ordered JSON type keeps the order of insertion, so these lines fix the order of the keys in
// the stored text.
ordered_json session_envelope_to_json(const SessionEnvelope& envelope) {
  ordered_json out = ordered_json::object();
  out["version"] = envelope.version;
  out["accessToken"] = envelope.access_token;
  out["refreshToken"] = envelope.refresh_token;
  out["expiresAt"] = envelope.expires_at;
  out["person"] = serialize_session_person(envelope.person);
  return out;
}

JsonResult<std::string> serialize_session_envelope(const SessionEnvelope& envelope) {
  return write_compact_json(session_envelope_to_json(envelope));
}

JsonResult<SessionEnvelope> read_stored_session_envelope(std::string_view text) {
  auto document = parse_strict_json(text, JsonShape{kEnvelopeShape});
  if (!document) return document.error();
  return read_envelope(document.value());
}

JsonResult<SessionEnvelope> read_session_envelope_argument(const json& value) { return read_envelope(value); }

// Tells only whether the envelope passes, not which rule failed. The expiry is not compared with
// the clock: 0 fails, but 1 passes. A display name may be absent; if present, it must meet the
// same text rule as the identifier.
bool validate_session_envelope(const SessionEnvelope& envelope) {
  if (envelope.version != kSessionEnvelopeVersion) return false;
  if (envelope.access_token.empty() || envelope.refresh_token.empty()) return false;
  if (envelope.expires_at == 0) return false;
  if (!is_filled_text(envelope.person.id, kMaxSessionPersonTextBytes)) return false;
  if (envelope.person.display_name && !is_filled_text(*envelope.person.display_name, kMaxSessionPersonTextBytes))
    return false;
  return true;
}

}  // namespace qiro::notification_storage
