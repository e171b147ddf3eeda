#include "tray_state.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

namespace qiro::tray {

namespace {

using Json = nlohmann::json;
using ReadError = base::Error<TrayStateReadError>;

template <typename T>
using Read = base::Result<T, TrayStateReadError>;

// `where` names the field; empty for the record as a whole.
ReadError unreadable(const std::string& where, std::string_view problem) {
  std::string text = where.empty() ? "" : where + ": ";
  text += problem;
  return {TrayStateReadError::Unreadable, std::move(text)};
}

std::string field_path(const std::string& record, std::string_view field) {
  if (record.empty()) return std::string(field);
  return record + "." + std::string(field);
}

// One record, read from an object by key or from an array by position.
class RecordFields {
 public:
  static Read<RecordFields> open(const Json& value, std::span<const std::string_view> fields, std::string path) {
    if (value.is_object()) return RecordFields(value, fields, std::move(path));
    if (value.is_array()) {
      if (value.size() == fields.size()) return RecordFields(value, fields, std::move(path));
      return unreadable(path, "expected an array of " + std::to_string(fields.size()) + " values");
    }
    return unreadable(path, "expected an object or an array");
  }

  // nullptr when an object lacks the key; an array always holds every field.
  [[nodiscard]] const Json* find(std::size_t index) const {
    if (value_->is_array()) return &(*value_)[index];
    auto it = value_->find(fields_[index]);
    return it == value_->end() ? nullptr : &*it;
  }

  [[nodiscard]] std::string path(std::size_t index) const { return field_path(path_, fields_[index]); }

  [[nodiscard]] Read<const Json*> required(std::size_t index) const {
    const Json* value = find(index);
    if (value == nullptr) return unreadable(path(index), "missing required field");
    return value;
  }

  template <typename Unsigned>
  [[nodiscard]] Read<Unsigned> unsigned_field(std::size_t index, std::string_view expected) const {
    auto value = required(index);
    if (!value.ok()) return value.error();
    const Json& number = *value.value();
    // Integers written without fraction or exponent stay integers in the JSON reader; 1.0,
    // 1e3 and numbers beyond 64 bits arrive as floats and are refused.
    std::uint64_t magnitude = 0;
    if (number.is_number_unsigned()) {
      magnitude = number.get<std::uint64_t>();
    } else if (number.is_number_integer() && number.get<std::int64_t>() >= 0) {
      magnitude = static_cast<std::uint64_t>(number.get<std::int64_t>());
    } else {
      return unreadable(path(index), expected);
    }
    if (magnitude > std::numeric_limits<Unsigned>::max()) return unreadable(path(index), expected);
    return static_cast<Unsigned>(magnitude);
  }

  [[nodiscard]] Read<std::string> string_field(std::size_t index) const {
    auto value = required(index);
    if (!value.ok()) return value.error();
    if (!value.value()->is_string()) return unreadable(path(index), "expected a string");
    return value.value()->get<std::string>();
  }

  // Absent and null both mean none.
  [[nodiscard]] Read<std::optional<std::string>> optional_string_field(std::size_t index) const {
    const Json* value = find(index);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return unreadable(path(index), "expected a string or null");
    return std::optional<std::string>{value->get<std::string>()};
  }

 private:
  RecordFields(const Json& value, std::span<const std::string_view> fields, std::string path)
      : value_(&value), fields_(fields), path_(std::move(path)) {}

  const Json* value_;
  std::span<const std::string_view> fields_;
  std::string path_;
};

// Unwraps a Read into `target`, or returns its error from the enclosing function.
#define QIRO_TRAY_READ(target, expression) \
  do {                                     \
    auto read_ = (expression);             \
    if (!read_.ok()) return read_.error(); \
    (target) = std::move(read_).value();   \
  } while (false)

constexpr std::string_view kU8 = "expected an unsigned 8-bit integer";
constexpr std::string_view kU32 = "expected an unsigned 32-bit integer";

constexpr std::array<std::string_view, 2> kActionFields{"type", "organizationId"};
constexpr std::array<std::string_view, 6> kOrganizationFields{
    "organizationId", "organizationName", "logoUrl", "unreadCount", "connectionState", "action"};
constexpr std::array<std::string_view, 4> kStateFields{"version", "totalUnread", "activeOrganizationId",
                                                        "organizations"};

constexpr std::array<std::pair<std::string_view, TrayConnectionState>, 5> kConnectionStates{{
    {"disconnected", TrayConnectionState::Disconnected},
    {"connecting", TrayConnectionState::Connecting},
    {"retrying", TrayConnectionState::Retrying},
    {"connected", TrayConnectionState::Connected},
    {"login-required", TrayConnectionState::LoginRequired},
}};

Read<TrayConnectionState> read_connection_state(const RecordFields& fields, std::size_t index) {
  std::string name;
  QIRO_TRAY_READ(name, fields.string_field(index));
  for (const auto& [wire, state] : kConnectionStates) {
    if (wire == name) return state;
  }
  return unreadable(fields.path(index),
                    "expected one of disconnected, connecting, retrying, connected, login-required");
}

Read<NotificationTrayAction> read_action(const Json& value, std::string path) {
  auto opened = RecordFields::open(value, kActionFields, std::move(path));
  if (!opened.ok()) return opened.error();
  const RecordFields& action = opened.value();
  NotificationTrayAction result;
  QIRO_TRAY_READ(result.type, action.string_field(0));
  QIRO_TRAY_READ(result.organization_id, action.string_field(1));
  return result;
}

Read<NotificationTrayOrganization> read_organization(const Json& value, std::string path) {
  auto opened = RecordFields::open(value, kOrganizationFields, std::move(path));
  if (!opened.ok()) return opened.error();
  const RecordFields& entry = opened.value();
  NotificationTrayOrganization result;
  QIRO_TRAY_READ(result.organization_id, entry.string_field(0));
  QIRO_TRAY_READ(result.organization_name, entry.string_field(1));
  QIRO_TRAY_READ(result.logo_url, entry.optional_string_field(2));
  QIRO_TRAY_READ(result.unread_count, entry.unsigned_field<std::uint32_t>(3, kU32));
  QIRO_TRAY_READ(result.connection_state, read_connection_state(entry, 4));
  const Json* action = nullptr;
  QIRO_TRAY_READ(action, entry.required(5));
  QIRO_TRAY_READ(result.action, read_action(*action, entry.path(5)));
  return result;
}

}  // namespace

base::Result<NotificationTrayState, TrayStateReadError> parse_notification_tray_state(const Json& value) {
  auto opened = RecordFields::open(value, kStateFields, "");
  if (!opened.ok()) return opened.error();
  const RecordFields& state = opened.value();
  NotificationTrayState result;
  QIRO_TRAY_READ(result.version, state.unsigned_field<std::uint8_t>(0, kU8));
  QIRO_TRAY_READ(result.total_unread, state.unsigned_field<std::uint32_t>(1, kU32));
  QIRO_TRAY_READ(result.active_organization_id, state.optional_string_field(2));
  const Json* list = nullptr;
  QIRO_TRAY_READ(list, state.required(3));
  if (!list->is_array()) return unreadable(state.path(3), "expected an array");
  result.organizations.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    NotificationTrayOrganization entry;
    QIRO_TRAY_READ(entry, read_organization((*list)[i], state.path(3) + "[" + std::to_string(i) + "]"));
    result.organizations.push_back(std::move(entry));
  }
  return result;
}

#undef QIRO_TRAY_READ

}  // namespace qiro::tray
