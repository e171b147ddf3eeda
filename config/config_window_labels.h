#pragma once
// The labels of the shell's windows: the permission grants, the command gates, the credential
// rule and the events all name windows by these.

#include <string_view>

namespace qiro::config {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kNotificationServiceWindowLabel = "notification-service";
inline constexpr std::string_view kToastWindowLabel = "qiro-toast";
inline constexpr std::string_view kCallPipWindowLabel = "qiro-call-pip";

}  // namespace qiro::config
