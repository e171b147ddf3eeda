#pragma once
// The tray's visible texts. The menu labels are Persian; "\u200c" is the zero-width non-joiner
// that standard orthography puts before the plural suffix.

#include <string_view>

namespace qiro::tray {

inline constexpr std::string_view kShowLabel = "نمایش برنامه";
inline constexpr std::string_view kLogoutAllLabel = "خروج از همه حساب\u200cها";
inline constexpr std::string_view kQuitLabel = "خروج از برنامه";
// U+2713 CHECK MARK and a space before the active organisation's name.
inline constexpr std::string_view kActiveMark = "\u2713 ";

inline constexpr std::string_view kTooltipName = "QiroDesk";
// Followed by the unread total and kTooltipUnreadSuffix; U+00B7 MIDDLE DOT between name and
// number.
inline constexpr std::string_view kTooltipUnreadPrefix = "QiroDesk \u00b7 ";
inline constexpr std::string_view kTooltipUnreadSuffix = " unread";

}  // namespace qiro::tray
