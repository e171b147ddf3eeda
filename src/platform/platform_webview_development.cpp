#include "platform_webview_development.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform_gobject.h"

namespace qiro::platform::development {

namespace {

constexpr std::string_view kLoopbackHttps = "https://127.0.0.1:";

// Accepts 1 to 65535 in plain decimal. The five-digit limit bounds the value at 99999, so it
// cannot overflow; "65536" passes the loop and fails the range, and "08443" fails on its leading
// zero.
bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.front() == '0') return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

// Treats an empty variable like an unset one. The pointer belongs to the environment, so callers
// must not free it or keep it across a change to the variable.
const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Carries the callback through the signals' untyped data pointer.
struct Automation {
  std::function<WebKitWebView*()> view_for_driver;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  WebKitWebView* view = static_cast<Automation*>(data)->view_for_driver();
  // The signal hands the view over; the window keeps its own reference.
  return view != nullptr ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_prgname());
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference to the info, so the one made here is released.
  webkit_application_info_unref(info);
  // The session's handler borrows the same Automation; the connection on the context still owns
  // it.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_web_view), data);
}

}  // namespace

PlatformResult<Done> trust_test_service_certificate(WebKitWebContext* context) {
  const char* pem = setting("QIRO_DEV_CERTIFICATE");
  if (pem == nullptr) return Done{};
  GError* raw_error = nullptr;
  GObjectRef<GTlsCertificate> certificate(g_tls_certificate_new_from_file(pem, &raw_error));
  // Wrapped after the call, because the call is what fills raw_error.
  GErrorRef error(raw_error);
  if (!certificate) {
    return platform_error(PlatformError::Failed, std::string("cannot read the development certificate ") + pem + ": " +
                                                     error_text(error.get(), "unreadable"));
  }
  webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), "127.0.0.1");
  return Done{};
}

PlatformResult<std::optional<std::string>> discovery_origin_script_for(std::string_view origin) {
  if (origin.empty()) return std::optional<std::string>();
  if (!origin.starts_with(kLoopbackHttps) || !is_port(origin.substr(kLoopbackHttps.size()))) {
    return platform_error(PlatformError::InvalidInput,
                          "QIRO_DEV_DISCOVERY_ORIGIN must be https://127.0.0.1:<port>, the local test service");
  }
  // The origin was checked character by character above, so it needs no escaping.
  return std::optional<std::string>("Object.defineProperty(window, '__QIRO_DEVELOPMENT__', {value: Object.freeze({"
                                    "discoveryOrigin: '" + std::string(origin) + "'})});");
}

PlatformResult<std::optional<std::string>> discovery_origin_script() {
  const char* origin = setting("QIRO_DEV_DISCOVERY_ORIGIN");
  // A string_view must not be built from null, so an unset variable becomes empty text, which
  // yields no script.
  return discovery_origin_script_for(origin != nullptr ? origin : "");
}

void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> view_for_driver) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives until the process ends.
  auto* automation = new Automation{std::move(view_for_driver)};
  // The destroy notify deletes the Automation when the handler is disconnected or the context is
  // finalised.
  g_signal_connect_data(context, "automation-started", G_CALLBACK(&on_automation_started), automation,
                        [](gpointer data, GClosure*) { delete static_cast<Automation*>(data); },
                        static_cast<GConnectFlags>(0));
}

}  // namespace qiro::platform::development
