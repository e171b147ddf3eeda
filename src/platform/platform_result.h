#pragma once
// What a platform call answers: its value, or an error whose text says what failed.

#include <string>

#include "base_result.h"

namespace qiro::platform {

enum class PlatformError {
  InvalidInput,  // the caller's value cannot be used (a bad label, size, link or image)
  NotFound,      // no window (or other object) of that name
  Unavailable,   // the system facility is missing (no session bus, no handler)
  Failed,        // the system refused or the call failed
};

// The value of calls that answer nothing but success.
struct Done {
  friend bool operator==(const Done&, const Done&) = default;
};

template <typename T>
using PlatformResult = base::Result<T, PlatformError>;

[[nodiscard]] inline base::Error<PlatformError> platform_error(PlatformError kind, std::string text) {
  return {kind, std::move(text)};
}

}  // namespace qiro::platform
