// Where OBS sends its stream: read and written as OBS keeps it, settings
// object carried unchanged both ways (its stream key is the user's secret
// and is never logged here).
#pragma once

#include "obs/control/obs_requests.hpp"
#include "obs/payload/obs_payloads.hpp"

namespace corvalith::obs {

inline constexpr std::string_view kStreamingNow =
    "OBS is streaming right now. Stop the stream in OBS first; Corvalith changes this between streams.";

[[nodiscard]] async::Task<ObsResult<StreamService>> obs_get_stream_service(const ObsClient& client);
[[nodiscard]] async::Task<ObsResult<void>> obs_set_stream_service(const ObsClient& client,
                                                                  const StreamService& service);

}  // namespace corvalith::obs
