#pragma once
// Bytes from the system's random source, for nonces and window keys.

#include <span>

namespace qiro::lib {

// False when the source fails; the bytes are then not to be used.
[[nodiscard]] bool fill_random(std::span<unsigned char> bytes);

}  // namespace qiro::lib
