#pragma once
// One organisation's sign-in session as the shell keeps it in the credential vault. The shell
// checks its shape and hands it back unchanged; it never looks inside the tokens or compares
// the expiry with a clock.
//
// Written form, compact, keys in this order:
//   {"version":1,"accessToken":…,"refreshToken":…,"expiresAt":<Unix seconds>,
//    "person":{"id":…,"displayName":… or null}}
// Read forms: the object with its keys in any order (displayName may be left out), or arrays
// of the values in this order (five for the envelope, two for the person), mixed freely.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "notification_storage_json.h"

namespace qiro::notification_storage {

inline constexpr std::uint16_t kSessionEnvelopeVersion = 1;
inline constexpr std::size_t kMaxSessionPersonTextBytes = 512;

struct SessionPersonIdentity {
  std::string id;
  std::optional<std::string> display_name;

  friend bool operator==(const SessionPersonIdentity&, const SessionPersonIdentity&) = default;
};

struct SessionEnvelope {
  std::uint16_t version = kSessionEnvelopeVersion;
  std::string access_token;
  std::string refresh_token;
  std::uint64_t expires_at = 0;
  SessionPersonIdentity person;

  friend bool operator==(const SessionEnvelope&, const SessionEnvelope&) = default;
};

[[nodiscard]] nlohmann::ordered_json serialize_session_person(const SessionPersonIdentity& person);
[[nodiscard]] nlohmann::ordered_json session_envelope_to_json(const SessionEnvelope& envelope);
// The stored text. Fails only on a text that is not valid UTF-8.
[[nodiscard]] JsonResult<std::string> serialize_session_envelope(const SessionEnvelope& envelope);

// Stored text: white space may surround the value; no key twice.
[[nodiscard]] JsonResult<SessionEnvelope> read_stored_session_envelope(std::string_view text);
// The `session` argument of the write command, already parsed as JSON. The problem text never
// quotes a value that is not a number.
[[nodiscard]] JsonResult<SessionEnvelope> read_session_envelope_argument(const nlohmann::json& value);

// version 1; both tokens non-empty; expiresAt not 0; person.id and a present displayName not
// blank and at most 512 bytes.
[[nodiscard]] bool validate_session_envelope(const SessionEnvelope& envelope);

}  // namespace qiro::notification_storage
