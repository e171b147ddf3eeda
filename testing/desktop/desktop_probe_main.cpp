// The shell as integration tests and the start-up benchmark run it: the real program, plus
// two commands: probe_report appends what a page reports to the file named by
// QIRO_PROBE_REPORT (one JSON object a line), probe_settings tells the pages what the test set
// up. Never part of the shipped executable.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "shell_startup.h"

namespace {

// What the test tells the pages: the port of a TLS server to try, or null; the scenario the
// pages play beside their usual checks, or null; the refresh race's service and session (JSON),
// or null.
bool probe_settings(const qiro::lib::CommandCall& call) {
  if (call.name != "probe_settings") return false;
  nlohmann::ordered_json settings;
  const char* port = std::getenv("QIRO_PROBE_TLS_PORT");
  settings["tlsPort"] = port != nullptr ? nlohmann::ordered_json(std::atoi(port)) : nlohmann::ordered_json(nullptr);
  const char* scenario = std::getenv("QIRO_PROBE_SCENARIO");
  settings["scenario"] = scenario != nullptr ? nlohmann::ordered_json(scenario) : nlohmann::ordered_json(nullptr);
  const char* refresh = std::getenv("QIRO_PROBE_REFRESH");
  settings["refresh"] = refresh != nullptr ? nlohmann::ordered_json::parse(refresh, nullptr, false) : nlohmann::ordered_json(nullptr);
  if (settings["refresh"].is_discarded()) settings["refresh"] = nullptr;
  call.reply(qiro::lib::CommandOutcome(std::move(settings)));
  return true;
}

bool probe_report(const qiro::lib::CommandCall& call) {
  if (call.name != "probe_report") return false;
  const char* path = std::getenv("QIRO_PROBE_REPORT");
  nlohmann::json line;
  line["window"] = call.window_label.value_or("");
  line["kind"] = call.arguments ? call.arguments->value("kind", "") : "";
  line["data"] = call.arguments && call.arguments->contains("data") ? (*call.arguments)["data"] : nullptr;
  line["atMs"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (path != nullptr) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!::write(fd, text.data(), text.size());
      ::close(fd);
    }
  }
  call.reply(qiro::lib::CommandOutcome(nlohmann::ordered_json(nullptr)));
  return true;
}

#ifdef QIRO_PROBE_PAINT_TIMING
// The first contentful paint of every page, as wall-clock milliseconds.
constexpr const char* kPaintReporter = R"JS(
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) {
    if (entry.name !== 'first-contentful-paint' || !window.__QIRO_HOST__) continue;
    window.__QIRO_HOST__.invoke('probe_report', {
      kind: 'first-paint',
      data: { epochMs: performance.timeOrigin + entry.startTime, page: location.pathname },
    });
  }
}).observe({ type: 'paint', buffered: true });
)JS";
#endif

#ifdef QIRO_PROBE_TOAST_STACK
// The height of the toast page's card stack in CSS pixels and the page's pixel ratio, at every
// change: what the page sizes its window from.
constexpr const char* kToastStackReporter = R"JS(
if (location.pathname === '/notification.html') {
  let last = null;
  setInterval(() => {
    const stack = document.querySelector('.toast-stack');
    const height = stack ? stack.getBoundingClientRect().height : null;
    if (height === last) return;
    last = height;
    window.__QIRO_HOST__.invoke('probe_report', { kind: 'toast-stack', data: { height, devicePixelRatio: window.devicePixelRatio, visibility: document.visibilityState } });
  }, 100);
}
)JS";
#endif

}  // namespace

int main() {
  qiro::lib::StartOptions options;
  options.extra_commands = [](qiro::lib::CommandCall call) { return probe_report(call) || probe_settings(call); };
#ifdef QIRO_PROBE_PAINT_TIMING
  options.extra_page_scripts.push_back(kPaintReporter);
#endif
#ifdef QIRO_PROBE_TOAST_STACK
  options.extra_page_scripts.push_back(kToastStackReporter);
#endif
  qiro::lib::run_with(options);
}
