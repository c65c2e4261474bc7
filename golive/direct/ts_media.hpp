// The media side of the SRT and RIST outputs: the hub's tags muxed into
// MPEG-TS and handed on in whole 1,316-byte payloads (7 TS packets); a
// remainder waits for more. Lags count as dropped and restart the picture at
// the next keyframe; the rate and byte total reach the status once a second.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/async/task.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/status_updates.hpp"
#include "golive/ts/ts_muxer.hpp"

namespace corvalith::golive {

// Sends the payloads gathered from one message, in order.
using TsPayloadSink = std::function<async::Task<std::expected<void, LinkError>>(std::vector<Bytes>)>;

// Ends with nothing at the stream's end (or at once when the hub carries no
// stream or another generation), or with the sink's failure.
async::Task<DirectOutcome> run_ts_media(MediaHub& hub, std::uint64_t generation, StatusWriter& status,
                                        TsPayloadSink send);

}  // namespace corvalith::golive
