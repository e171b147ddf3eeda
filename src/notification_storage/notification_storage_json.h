#pragma once
// Strict reading of the stored records. A record is a JSON object with declared keys (in any
// order, each once, none other) or an array of its values in declared order; numbers are
// plain integers in range, and nothing is converted between types.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base_result.h"

namespace qiro::notification_storage {

enum class JsonError {
  Malformed,  // not JSON, or not the record's shape; the text says what was wrong
};

template <typename T>
using JsonResult = base::Result<T, JsonError>;

// How far a record's document may reach: its containers nest at most members.size() deep, and
// one at depth d (the top is 0) holds at most members[d] values. The top must be a container.
// Reading stops at the first value beyond these and, in a list field (below), at its first
// wrong value, so a hostile file costs no more than a record.
struct JsonShape {
  std::span<const std::size_t> members;
};

inline constexpr std::size_t kAnyMemberCount = SIZE_MAX;

// A list field of the top record whose values are handed over one by one as each completes,
// instead of the document keeping them: the first wrong value ends the reading before the rest
// of the list is built. The list must be an array; the document holds it empty.
struct JsonListField {
  std::string_view key;  // in the object form
  std::size_t index;     // in the array form
  // Answers the problem with the value, or nullopt to go on.
  std::function<std::optional<std::string>(nlohmann::json&& value)> take;
};

// One JSON text: white space may surround the value and nothing else may follow it; no
// byte-order mark, valid UTF-8 only, and no key twice in one object.
[[nodiscard]] JsonResult<nlohmann::json> parse_strict_json(std::string_view text, JsonShape shape,
                                                           const JsonListField* list = nullptr);

struct RecordField {
  std::string_view key;
  bool optional = false;  // may be left out of the object form (the array form has every value)
};

// Reads one record's fields; the first problem is kept and later reads give defaults.
class RecordReader {
 public:
  // value: the record as an object or as an array of exactly fields.size() values.
  RecordReader(const nlohmann::json& value, std::string_view record, std::span<const RecordField> fields);

  [[nodiscard]] std::string string(std::size_t field);
  // Absent or null: nullopt.
  [[nodiscard]] std::optional<std::string> optional_string(std::size_t field);
  [[nodiscard]] bool boolean(std::size_t field);
  [[nodiscard]] std::uint16_t uint16(std::size_t field);
  [[nodiscard]] std::uint64_t uint64(std::size_t field);
  // A nested value, for its own reader; nullptr after a problem.
  [[nodiscard]] const nlohmann::json* value(std::size_t field);

  // The first problem met, if any.
  [[nodiscard]] const std::optional<std::string>& problem() const { return problem_; }

 private:
  const nlohmann::json* take(std::size_t field);
  void fail(std::string text);
  std::uint64_t unsigned_value(std::size_t field, std::uint64_t max, std::string_view expected);

  std::string_view record_;
  std::span<const RecordField> fields_;
  std::vector<const nlohmann::json*> values_;  // per field; nullptr when absent
  std::optional<std::string> problem_;
};

// Writes JSON compactly: no white space, non-ASCII as it is, only the quotation mark, the
// backslash and control characters escaped. Fails on a text that is not valid UTF-8.
[[nodiscard]] JsonResult<std::string> write_compact_json(const nlohmann::ordered_json& value);

}  // namespace qiro::notification_storage
