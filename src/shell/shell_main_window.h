#pragma once
// The main window is never closed while the process runs: a close request hides it to the
// notification area, and the tray or a second launch brings it back. Its visibility,
// minimisation and focus are copied into the desktop state authority, which tells the service
// window of every change. On the event-loop thread.

#include <optional>
#include <string>
#include <string_view>

#include "config_window_labels.h"
#include "shell_callback_context.h"
#include "host_page_host.h"

namespace qiro::lib {

// "main" when that window exists.
[[nodiscard]] std::optional<std::string> main_window(const App& app);

// The program's window-event handler. Only events of "main" are acted on; answers true when
// the close is prevented (the window is hidden instead). Resizes, focus changes and
// minimise or restore (GTK reports these apart from resizes) copy the state into the
// authority; other events change nothing.
bool handle_window_event(App& app, std::string_view label, HostWindowEvent event);

// Shows, unminimises and focuses the main window (each request made even if the one before
// failed), then copies its state. Errors are ignored.
void show_main_window(App& app);

// Copies visible, minimised and focused (a failed query counts as false) into the authority
// in one call; nothing when the window or the authority is missing.
void sync_main_window_state(App& app);

}  // namespace qiro::lib
