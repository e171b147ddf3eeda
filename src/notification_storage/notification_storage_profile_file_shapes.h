#pragma once
// Profile files made to cost the reader as much as their size allows, each with the outcome a
// load must give: the tests check the outcomes, the benchmark times them.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "notification_storage_file_system.h"
#include "notification_storage_profile.h"

namespace qiro::notification_storage::test_support {

struct ProfileFileShape {
  std::string name;
  std::string text;
  std::optional<NotificationProfileErrorKind> refusal;  // nullopt: the file loads
  // Every value has its record's type, so the reader takes the whole list and the rules judge
  // it; otherwise the reader refuses the file at its first wrong value.
  bool well_typed = false;
  std::size_t profiles = 0;  // how many a load gives when it loads
};

// Appends whole copies of unit while text stays within length; doubles what it copied, since
// the files run to millions of units.
inline void append_repeated(std::string& text, std::string_view unit, std::size_t length) {
  const std::size_t start = text.size();
  const std::size_t end = start + (length - start) / unit.size() * unit.size();
  if (end == start) return;
  text.append(unit);
  while (text.size() - start <= end - text.size()) text.append(text, start, text.size() - start);
  text.append(text, start, end - text.size());
}

// A profile in the array form with an identifier of its own, as short as the rules allow.
inline std::string short_profile(std::size_t index, bool background_enabled) {
  return R"(["p)" + std::to_string(index) + R"(","t","https://a","https://a","wss://a",null,)" +
         (background_enabled ? "true" : "false") + R"(,"l"])";
}

// Each file is at most `bytes` long and nearly that; by default just under the size cap.
inline std::vector<ProfileFileShape> hostile_profile_files(std::size_t bytes = kMaxProfileFileBytes - 64) {
  using Kind = NotificationProfileErrorKind;
  constexpr std::string_view head = R"({"version":1,"activeOrganizationId":null,"profiles":[)";
  constexpr std::string_view tail = "]}";
  const auto started = [bytes](std::string_view beginning) {
    std::string text;
    text.reserve(bytes);
    text.append(beginning);
    return text;
  };
  const auto list_of = [&](std::string_view unit) {
    std::string text = started(head);
    text.append(unit);
    append_repeated(text, "," + std::string(unit), bytes - tail.size());
    return text.append(tail);
  };
  const auto nested = [&](std::string_view beginning, std::string_view unit) {
    std::string text = started(beginning);
    append_repeated(text, unit, bytes);
    return text;
  };
  const auto enclosed = [&](std::string_view beginning, std::string_view unit, std::string_view end) {
    std::string text = started(beginning);
    append_repeated(text, unit, bytes - end.size());
    return text.append(end);
  };
  const auto list_of_distinct = [&](bool background_enabled, std::size_t& count) {
    std::string text = started(head);
    for (count = 0;; ++count) {
      const std::string next = (count > 0 ? "," : "") + short_profile(count, background_enabled);
      if (text.size() + next.size() + tail.size() > bytes) break;
      text += next;
    }
    return text.append(tail);
  };
  const auto object_for_the_list = [&] {
    std::string text = started(R"({"version":1,"activeOrganizationId":null,"profiles":{)");
    for (std::size_t count = 0;; ++count) {
      const std::string next = (count > 0 ? R"(,"k)" : R"("k)") + std::to_string(count) + R"(":1)";
      if (text.size() + next.size() + tail.size() > bytes) break;
      text += next;
    }
    return text.append("}}");
  };
  std::vector<ProfileFileShape> shapes;
  const auto add = [&shapes](std::string name, std::string text, std::optional<Kind> refusal, bool well_typed = false) {
    shapes.push_back({std::move(name), std::move(text), refusal, well_typed});
  };
  add("numbers in the list", list_of("1"), Kind::CorruptStorage);
  add("nulls in the list", list_of("null"), Kind::CorruptStorage);
  add("booleans in the list", list_of("false"), Kind::CorruptStorage);
  add("texts in the list", list_of(R"("a")"), Kind::CorruptStorage);
  add("empty arrays in the list", list_of("[]"), Kind::CorruptStorage);
  add("empty objects in the list", list_of("{}"), Kind::CorruptStorage);
  add("one-value profiles", list_of(R"(["a"])"), Kind::CorruptStorage);
  add("profiles without most keys", list_of(R"({"title":"a"})"), Kind::CorruptStorage);
  add("a repeated valid profile", list_of(short_profile(0, false)), Kind::CorruptStorage, /*well_typed=*/true);
  add("an object of many members for the list", object_for_the_list(), Kind::CorruptStorage);
  add("nested arrays", nested("", "["), Kind::CorruptStorage);
  add("nested arrays in the list", nested(head, "["), Kind::CorruptStorage);
  add("nested objects", nested("", R"({"a":)"), Kind::CorruptStorage);
  add("one profile of a million values", enclosed(std::string(head) + "[", "1,", "1]]}"), Kind::CorruptStorage);
  add("a top-level text", enclosed("\"", "a", "\""), Kind::CorruptStorage);
  add("a top-level number", enclosed("", "9", ""), Kind::CorruptStorage);
  add("distinct profiles, all background-enabled", {}, Kind::TooManyBackgroundProfiles, true);
  shapes.back().text = list_of_distinct(true, shapes.back().profiles);
  add("distinct valid profiles", {}, std::nullopt, true);
  shapes.back().text = list_of_distinct(false, shapes.back().profiles);
  return shapes;
}

// The file of that name; a name no file has is a fault of the test that asks.
inline ProfileFileShape profile_file_shape(std::string_view name) {
  auto shapes = hostile_profile_files();
  for (auto& shape : shapes) {
    if (shape.name == name) return std::move(shape);
  }
  throw std::invalid_argument("no profile file named " + std::string(name));
}

}  // namespace qiro::notification_storage::test_support
