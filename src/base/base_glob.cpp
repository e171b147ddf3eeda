/*
 * Checks a glob's text once when it is compiled, then matches texts against it without further
 * checks.
 */
#include "base_glob.h"

namespace qiro::base {

std::optional<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  if (pattern.empty()) return std::nullopt;
  for (unsigned char c : pattern)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return GlobPattern(std::string(pattern));
}

bool GlobPattern::matches(std::string_view text) const {
  // Greedy matching with one backtrack point: linear in practice, never exponential.
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern_.size() && (pattern_[p] == '?' || pattern_[p] == text[t])) {
      ++p, ++t;
    } else if (p < pattern_.size() && pattern_[p] == '*') {
      star = p++, resume = t;
    } else if (star != std::string::npos) {
      // Lets the last star take one more character and retries behind it: "*a*b" on "xxaxxbb"
      // first spends b on index 5, then backs up to spend it on 6.
      p = star + 1, t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern_.size() && pattern_[p] == '*') ++p;
  return p == pattern_.size();
}

}  // namespace qiro::base
