#pragma once
// The update manifest published beside the releases:
//
//   { "version": "0.2.45", "notes": "...", "pub_date": "2026-08-01T14:12:33Z",
//     "platforms": { "windows-x86_64-msi": { "url": "https://...", "signature": "<Base64>" } } }
//
// or, for every platform at once, "url" and "signature" at the top level instead of
// "platforms". `notes` and `pub_date` may be left out (or null).

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base_semver.h"
#include "self_update_errors.h"

namespace qiro::self_update {

struct UpdateManifestPlatform {
  std::string url;        // the installer's download address
  std::string signature;  // Base64 of the installer's minisign signature file
  friend bool operator==(const UpdateManifestPlatform&, const UpdateManifestPlatform&) = default;
};

struct UpdateManifest {
  base::SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::map<std::string, UpdateManifestPlatform> platforms;
  // The top-level form: one entry for every platform.
  std::optional<UpdateManifestPlatform> every_platform;
};

// The platform names this build looks for, most specific first: Windows, x86-64, packaged as
// an MSI.
inline constexpr std::array<std::string_view, 2> kPlatformNames = {"windows-x86_64-msi", "windows-x86_64"};

[[nodiscard]] UpdateResult<UpdateManifest> parse_update_manifest(std::string_view body);

// The entry of the first platform name above that the manifest has.
[[nodiscard]] UpdateResult<UpdateManifestPlatform> select_platform(const UpdateManifest& manifest);

// Why the text is not an RFC 3339 date-time, or nullopt when it is one.
[[nodiscard]] std::optional<std::string> rfc3339_problem(std::string_view text);

}  // namespace qiro::self_update
