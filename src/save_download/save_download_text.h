#pragma once
// Text helpers over UTF-8 that the shell's name rules share.

#include <string_view>

namespace qiro::save_download {

// Characters with the Unicode White_Space property.
[[nodiscard]] bool is_white_space(char32_t code_point);

// The text without White_Space characters at either end; a view into `text`. Bytes that are
// not valid UTF-8 count as ordinary characters.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace qiro::save_download
