#pragma once
// Semantic versions (semver.org 2.0.0): parsing and precedence. Build metadata is kept but
// never takes part in a comparison.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiro::base {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;

  [[nodiscard]] std::string to_string() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&);
  friend std::strong_ordering operator<=>(const SemanticVersion&, const SemanticVersion&);
};

// Accepts exactly MAJOR.MINOR.PATCH[-PRE][+BUILD] without a leading "v" or spaces.
[[nodiscard]] std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace qiro::base
