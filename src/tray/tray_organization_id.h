#pragma once
// Stand-in for the profile store's identifier rule until that library is merged in.

#include <string_view>

namespace qiro::tray {

[[nodiscard]] inline bool is_valid_organization_id(std::string_view id) {
  if (id.empty() || id.size() > 253) return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i <= id.size(); ++i) {
    if (i == id.size() || id[i] == '.') {
      if (label == 0 || label > 63 || id[i - label] == '-' || id[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    const char c = id[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    ++label;
  }
  return true;
}

}  // namespace qiro::tray
