#pragma once
// The trayState argument of set_notification_tray_state, decoded as the record itself: a value
// that is no readable NotificationTrayState is an argument error, so it is reported before
// the window gate like every other broken argument.

#include <string_view>

#include "host_command_arguments.h"
#include "tray_state.h"

namespace qiro::tray {

struct TrayStateArgument {
  using value_type = NotificationTrayState;
  std::string_view key;

  [[nodiscard]] lib::Decoded<value_type> decode(const lib::DecodeInput& input) const {
    auto value = lib::args::ObjectOrArray{key}.decode(input);
    if (!value.ok()) return value.error();
    auto parsed = parse_notification_tray_state(value.value());
    if (!parsed.ok()) {
      return base::Error<lib::CommandError>{lib::CommandError::InvalidArgument,
                                            lib::argument_error_text(input.command, key, parsed.error().text)};
    }
    return std::move(parsed).value();
  }
};

}  // namespace qiro::tray
