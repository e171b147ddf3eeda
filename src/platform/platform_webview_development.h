#pragma once
// Development builds only (release builds compile none of this): what lets the local test
// service and a WebDriver reach the shell. Only the GTK window system includes it.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform_result.h"

namespace qiro::platform::development {

// The PEM that QIRO_DEV_CERTIFICATE names, trusted for 127.0.0.1 and nothing else; nothing
// when the variable is unset or empty, an error when the file cannot be read.
[[nodiscard]] PlatformResult<Done> trust_test_service_certificate(WebKitWebContext* context);

// The page script that names QIRO_DEV_DISCOVERY_ORIGIN to the pages as
// `__QIRO_DEVELOPMENT__.discoveryOrigin`; none when the variable is unset or empty. Only an
// https origin on 127.0.0.1 with a port is taken: the development trust covers nothing else.
[[nodiscard]] PlatformResult<std::optional<std::string>> discovery_origin_script();
[[nodiscard]] PlatformResult<std::optional<std::string>> discovery_origin_script_for(std::string_view origin);

// Lets a WebDriver session drive the context: the session is named after the program, and
// every view it asks for is the one `view_for_driver` answers (null: none yet).
void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> view_for_driver);

}  // namespace qiro::platform::development
