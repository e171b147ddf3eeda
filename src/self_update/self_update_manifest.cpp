/*
 * Turns the text of an update manifest into an UpdateManifest and picks the entry this build
 * installs. parse_update_manifest reads the JSON, requires `version`, checks the optional fields,
 * then fills either `platforms` or `every_platform`; select_platform works on that result and
 * looks at `every_platform` first. The functions share no state: a problem travels back as a
 * Manifest error with its reason, and the first one found ends the parse.
 */
#include "self_update_manifest.h"

#include <nlohmann/json.hpp>

namespace qiro::self_update {
namespace {

using nlohmann::json;

UpdateError malformed(std::string text) { return {UpdateErrorKind::Manifest, std::move(text)}; }

// Reads an optional text field: absent and null are both "not given".
std::optional<UpdateError> read_optional_text(const json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  // `out` is left untouched here, so the manifest field keeps its nullopt.
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return malformed(std::string("invalid type for `") + key + "`: expected a string");
  out = it->get<std::string>();
  return std::nullopt;
}

// Both fields are required, and null is refused as a wrong type rather than treated as absent. On
// an error `out` may already hold the url, so the caller must drop it.
std::optional<UpdateError> read_entry(const json& entry, UpdateManifestPlatform& out) {
  if (!entry.is_object()) return malformed("invalid type for a platform entry: expected an object");
  for (auto [key, field] : {std::pair{"url", &out.url}, std::pair{"signature", &out.signature}}) {
    auto it = entry.find(key);
    if (it == entry.end()) return malformed(std::string("missing field `") + key + "` in a platform entry");
    if (!it->is_string()) return malformed(std::string("invalid type for `") + key + "`: expected a string");
    *field = it->get<std::string>();
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Works in two passes: first the shape from left to right, then the ranges of the date and time. A
// text wrong in both ways gets the shape message: "2026-13-01" lacks a time, so its month is never
// judged.
std::optional<std::string> rfc3339_problem(std::string_view text) {
  // date-time = YYYY-MM-DD ("T" / "t" / " ") hh:mm:ss [.fraction] ("Z" / "z" / ("+" / "-") hh:mm)
  std::size_t at = 0;
  // Reads exactly `digits` digits and moves `at` only on success. `at` never passes text.size(),
  // so the unsigned subtraction cannot wrap, and four digits at most cannot overflow an int.
  auto number = [&](std::size_t digits) -> std::optional<int> {
    if (text.size() - at < digits) return std::nullopt;
    int value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      if (!is_digit(text[at + k])) return std::nullopt;
      value = value * 10 + (text[at + k] - '0');
    }
    at += digits;
    return value;
  };
  // Consumes one character if it is among those allowed. A mismatch leaves `at` in place, which
  // lets the optional fraction and the two zone forms be tried in turn.
  auto literal = [&](std::string_view allowed) {
    if (at >= text.size() || allowed.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
  };
  const std::string shape = "expected a date-time such as 2026-08-01T14:12:33Z";
  auto year = number(4);
  if (!year || !literal("-")) return shape;
  auto month = number(2);
  if (!month || !literal("-")) return shape;
  auto day = number(2);
  if (!day || !literal("Tt ")) return shape;
  auto hour = number(2);
  if (!hour || !literal(":")) return shape;
  auto minute = number(2);
  if (!minute || !literal(":")) return shape;
  auto second = number(2);
  if (!second) return shape;
  if (literal(".")) {
    std::size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    if (digits == 0) return shape;
  }
  if (!literal("Zz")) {
    if (!literal("+-")) return shape;
    auto offset_hour = number(2);
    if (!offset_hour || !literal(":")) return shape;
    auto offset_minute = number(2);
    if (!offset_minute) return shape;
    // The offset is ranged inside this branch because its values exist only here, so a bad offset
    // is reported before a bad month.
    if (*offset_hour > 23 || *offset_minute > 59) return std::string("the time zone offset is out of range");
  }
  if (at != text.size()) return std::string("unexpected text after the date-time");

  // 2024 is a leap year, 2026 is not (remainder 2), 1900 is not, and 2000 is through the 400 rule.
  bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup: month 0 or 13 would index outside kDays.
  if (*month < 1 || *month > 12) return std::string("the month is out of range");
  int days = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
  if (*day < 1 || *day > days) return std::string("the day is out of range");
  // 60 is a leap second.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::string("the time of day is out of range");
  return std::nullopt;
}

UpdateResult<UpdateManifest> parse_update_manifest(std::string_view body) {
  json document;
  try {
    document = json::parse(body);
  } catch (const json::exception& e) {
    return malformed(e.what());
  }
  if (!document.is_object()) return malformed("the update manifest is not a JSON object");

  UpdateManifest manifest;
  auto version = document.find("version");
  if (version == document.end()) return malformed("missing field `version`");
  if (!version->is_string()) return malformed("invalid type for `version`: expected a string");
  // get_ref throws on a value of another type, and this call is outside the try block, so the
  // string check has to come first.
  auto parsed = base::parse_semantic_version(version->get_ref<const std::string&>());
  if (!parsed) return malformed("invalid value for `version`: not a semantic version");
  manifest.version = std::move(*parsed);

  if (auto error = read_optional_text(document, "notes", manifest.notes)) return *error;
  if (auto error = read_optional_text(document, "pub_date", manifest.pub_date)) return *error;
  if (manifest.pub_date)
    if (auto problem = rfc3339_problem(*manifest.pub_date))
      return malformed("invalid value for `pub_date`: " + *problem);

  // Once `platforms` is present, even empty, the top-level `url` and `signature` are not read. A
  // null `platforms` is refused, not taken as absent.
  if (auto platforms = document.find("platforms"); platforms != document.end()) {
    if (!platforms->is_object()) return malformed("invalid type for `platforms`: expected an object");
    for (const auto& [name, entry] : platforms->items()) {
      UpdateManifestPlatform platform;
      // One bad entry refuses the whole manifest, even when it belongs to a platform this build
      // does not look for.
      if (auto error = read_entry(entry, platform)) return *error;
      manifest.platforms.emplace(name, std::move(platform));
    }
    return manifest;
  }

  // In this form null counts as not set, while a value such as 7 gets the type message.
  UpdateManifestPlatform every;
  for (auto [key, field] : {std::pair{"url", &every.url}, std::pair{"signature", &every.signature}}) {
    auto it = document.find(key);
    if (it == document.end() || it->is_null())
      return malformed(std::string("the `") + key + "` field was not set on the updater response");
    if (!it->is_string()) return malformed(std::string("invalid type for `") + key + "`: expected a string");
    *field = it->get<std::string>();
  }
  manifest.every_platform = std::move(every);
  return manifest;
}

UpdateResult<UpdateManifestPlatform> select_platform(const UpdateManifest& manifest) {
  if (manifest.every_platform) return *manifest.every_platform;
  // The order of kPlatformNames decides, not that of the map, which sorts "windows-x86_64" ahead
  // of "windows-x86_64-msi".
  for (auto name : kPlatformNames)
    if (auto it = manifest.platforms.find(std::string(name)); it != manifest.platforms.end()) return it->second;
  std::string tried;
  for (auto name : kPlatformNames) tried += (tried.empty() ? "" : ", ") + std::string(name);
  return malformed("the update manifest has no entry for this platform (tried " + tried + ")");
}

}  // namespace qiro::self_update
