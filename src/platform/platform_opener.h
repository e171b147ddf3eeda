#pragma once
// Opens a link in the program the user chose for its kind (browser, mail, telephony). The
// caller has already held the link to the opener's scope.

#include <string_view>

#include "platform_result.h"

namespace qiro::platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;

  // Starts the handler and returns; never runs a shell.
  [[nodiscard]] virtual PlatformResult<Done> open_url(std::string_view url) = 0;
};

}  // namespace qiro::platform
