// The randomness of the obs-websocket server: 32 bytes from the system's
// cryptographic source for a connection's authentication material and for a
// new server password. Without them the server doesn't go on with that step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvalith::engine {

using ObswsRandom = std::array<std::uint8_t, 32>;

// None (after the error line "no system randomness for obs-websocket") when the
// source fails.
[[nodiscard]] std::optional<ObswsRandom> obsws_random_bytes();

}  // namespace corvalith::engine
