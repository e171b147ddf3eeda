#pragma once
// Glob patterns of the permission system: "*" matches any run of characters (also "/" and
// ":"), "?" one character, everything else itself. Window labels and link scopes use them.

#include <optional>
#include <string>
#include <string_view>

namespace qiro::base {

class GlobPattern {
 public:
  // Refuses an empty pattern and one holding control characters.
  [[nodiscard]] static std::optional<GlobPattern> compile(std::string_view pattern);

  [[nodiscard]] bool matches(std::string_view text) const;
  [[nodiscard]] const std::string& text() const { return pattern_; }

 private:
  explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

}  // namespace qiro::base
