#include "notification_storage_json.h"

#include <utility>

namespace qiro::notification_storage {

namespace {

using nlohmann::json;

// Builds the document like nlohmann's own DOM parser, but stops at a repeated key, which the
// DOM parser would silently let overwrite the first, and at the first value outside the shape.
// The values of the list field, if one is given, go to its reader instead of the document.
class StrictDomBuilder {
 public:
  StrictDomBuilder(JsonShape shape, const JsonListField* list) : shape_(shape), list_(list) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(json::number_integer_t value) { return put(value); }
  bool number_unsigned(json::number_unsigned_t value) { return put(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return put(value); }
  bool string(json::string_t& value) { return put(std::move(value)); }
  bool binary(json::binary_t&) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& key) {
    json& object = *open_.back();
    if (object.contains(key)) return fail("duplicate key `" + key + "`");
    if (!count_member()) return false;
    pending_is_list_ = list_ && open_.size() == 1 && key == list_->key;
    pending_ = &object[key];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    return fail(error.what());
  }

  json root;
  std::string problem;

 private:
  bool open(json container) {
    if (open_.size() == shape_.members.size()) return fail("nested deeper than the record");
    if (!open_.empty() && open_.back()->is_array() && !count_member()) return false;
    const bool opens_list = at_list_field();
    if (opens_list && !container.is_array())
      return fail("invalid type: " + std::string(container.type_name()) + ", expected an array for `" +
                  std::string(list_->key) + "`");
    open_.push_back(place(std::move(container)));
    members_.push_back(0);
    list_open_ = list_open_ || opens_list;
    return true;
  }
  bool close() {
    open_.pop_back();
    members_.pop_back();
    if (list_open_ && open_.size() == 1) {
      list_open_ = false;
    } else if (in_list()) {
      return hand_over(std::move(element_));
    }
    return true;
  }
  // The list is always a value of the top record, so its values are at depth 2.
  bool at_list_field() const {
    if (!list_ || open_.size() != 1) return false;
    return open_.back()->is_array() ? members_.back() == list_->index + 1 : pending_is_list_;
  }
  bool in_list() const { return list_open_ && open_.size() == 2; }
  bool hand_over(json value) {
    if (auto problem = list_->take(std::move(value))) return fail(std::move(*problem));
    return true;
  }
  // Object members are counted at their key, array elements as they come.
  bool count_member() {
    const std::size_t depth = open_.size() - 1;
    if (++members_.back() > shape_.members[depth]) return fail("more values than the record holds");
    return true;
  }

  // An open container's address stays valid: its parent gets no new member while it is open.
  json* place(json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    if (in_list()) {
      element_ = std::move(value);
      return &element_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *pending_ = std::move(value);
    return pending_;
  }
  template <typename T>
  bool put(T&& value) {
    if (open_.back()->is_array() && !count_member()) return false;
    if (in_list()) return hand_over(json(std::forward<T>(value)));
    place(json(std::forward<T>(value)));
    return true;
  }
  bool fail(std::string text) {
    problem = std::move(text);
    return false;
  }

  JsonShape shape_;
  const JsonListField* list_;
  std::vector<json*> open_;
  std::vector<std::size_t> members_;  // per open container
  json* pending_ = nullptr;
  bool pending_is_list_ = false;  // the key just read names the list field
  bool list_open_ = false;
  json element_;  // the list's value being built
};

std::string_view type_name(const json& value) {
  if (value.is_number_unsigned()) return "unsigned integer";
  if (value.is_number_integer()) return "negative integer";
  if (value.is_number_float()) return "floating-point number";
  return value.type_name();
}

}  // namespace

JsonResult<json> parse_strict_json(std::string_view text, JsonShape shape, const JsonListField* list) {
  // The reader skips a byte-order mark on its own; the records never carry one.
  if (text.starts_with("\xEF\xBB\xBF")) return base::Error<JsonError>{JsonError::Malformed, "byte-order mark"};
  // The reader takes a zero byte for the end of the input and would ignore what follows it; a
  // zero byte is never valid JSON (inside a string it must be escaped).
  if (text.find('\0') != std::string_view::npos)
    return base::Error<JsonError>{JsonError::Malformed, "zero byte in JSON text"};
  // A record is a container: anything else is refused at its first byte, before a long text
  // or number is read.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (text[first] != '{' && text[first] != '['))
    return base::Error<JsonError>{JsonError::Malformed, "expected a record"};
  StrictDomBuilder builder(shape, list);
  const bool parsed = json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true);
  if (!parsed) return base::Error<JsonError>{JsonError::Malformed, builder.problem};
  return std::move(builder.root);
}

RecordReader::RecordReader(const json& value, std::string_view record, std::span<const RecordField> fields)
    : record_(record), fields_(fields), values_(fields.size(), nullptr) {
  if (value.is_array()) {
    if (value.size() != fields.size()) {
      fail("invalid length " + std::to_string(value.size()) + ", expected " + std::string(record) + " with " +
           std::to_string(fields.size()) + " elements");
      return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) values_[i] = &value[i];
    return;
  }
  if (!value.is_object()) {
    fail("invalid type: " + std::string(type_name(value)) + ", expected " + std::string(record));
    return;
  }
  for (const auto& [key, member] : value.items()) {
    std::size_t i = 0;
    while (i < fields.size() && fields[i].key != key) ++i;
    if (i == fields.size()) {
      fail("unknown field `" + key + "` in " + std::string(record));
      return;
    }
    values_[i] = &member;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!values_[i] && !fields[i].optional) {
      fail("missing field `" + std::string(fields[i].key) + "` in " + std::string(record));
      return;
    }
  }
}

void RecordReader::fail(std::string text) {
  if (!problem_) problem_ = std::move(text);
}

const json* RecordReader::take(std::size_t field) { return problem_ ? nullptr : values_[field]; }

std::string RecordReader::string(std::size_t field) {
  const json* value = take(field);
  if (!value) return {};
  if (!value->is_string()) {
    fail("invalid type: " + std::string(type_name(*value)) + ", expected a string for `" +
         std::string(fields_[field].key) + "`");
    return {};
  }
  return value->get<std::string>();
}

std::optional<std::string> RecordReader::optional_string(std::size_t field) {
  const json* value = take(field);
  if (!value || value->is_null()) return std::nullopt;
  return string(field);
}

bool RecordReader::boolean(std::size_t field) {
  const json* value = take(field);
  if (!value) return false;
  if (!value->is_boolean()) {
    fail("invalid type: " + std::string(type_name(*value)) + ", expected a boolean for `" +
         std::string(fields_[field].key) + "`");
    return false;
  }
  return value->get<bool>();
}

std::uint64_t RecordReader::unsigned_value(std::size_t field, std::uint64_t max, std::string_view expected) {
  const json* value = take(field);
  if (!value) return 0;
  // The reader gives a number without a minus sign, fraction or exponent that fits 64 bits as
  // unsigned; everything else ("-0", 1.0, 1e0, 2^64) is refused.
  if (!value->is_number_unsigned() || value->get<std::uint64_t>() > max) {
    // Numbers are shown, other values only by their type: a text here could be a token.
    const std::string shown = value->is_number() ? value->dump() : std::string(type_name(*value));
    fail("invalid value: " + shown + ", expected " + std::string(expected) + " for `" +
         std::string(fields_[field].key) + "`");
    return 0;
  }
  return value->get<std::uint64_t>();
}

std::uint16_t RecordReader::uint16(std::size_t field) {
  return static_cast<std::uint16_t>(unsigned_value(field, 0xFFFF, "an integer from 0 to 65535"));
}

std::uint64_t RecordReader::uint64(std::size_t field) {
  return unsigned_value(field, UINT64_MAX, "an integer from 0 to 18446744073709551615");
}

const json* RecordReader::value(std::size_t field) { return take(field); }

JsonResult<std::string> write_compact_json(const nlohmann::ordered_json& value) {
  try {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& error) {
    return base::Error<JsonError>{JsonError::Malformed, error.what()};
  }
}

}  // namespace qiro::notification_storage
