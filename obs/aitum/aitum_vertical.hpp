// The Aitum Vertical plug-in's stream output, reached only through
// obs-websocket vendor requests: whether it answers and streams, and pointing
// its output (index 0) at a server and key.
#pragma once

#include <optional>
#include <string>

#include "obs/control/obs_requests.hpp"

namespace corvalith::obs {

inline constexpr std::string_view kAitumVendor = "aitum-vertical-canvas";
inline constexpr std::string_view kAitumRefused =
    "Aitum Vertical didn't take the change. Open its settings in OBS once (the vertical dock's gear), then try again.";

// None: the plug-in can't be used now (any failure); else whether its output streams.
[[nodiscard]] async::Task<std::optional<bool>> aitum_vertical_status(const ObsClient& client);
// The server first, the key only after the plug-in took the server.
[[nodiscard]] async::Task<ObsResult<void>> aitum_vertical_set_stream(const ObsClient& client, std::string server,
                                                                     std::string key);

}  // namespace corvalith::obs
