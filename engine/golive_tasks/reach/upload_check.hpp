// The upload check: how fast this computer uploads (Twitch's bandwidth-test
// mode when a Twitch destination is set up, else a POST of random bytes to the
// upload speed test), whether each enabled destination's server answers, what
// each needs, and whether it all fits. The last result is kept in the engine.
//
//   auto measured = co_await upload_check(engine);   // 429 while another one runs
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/limits/upload_measurement.hpp"

namespace corvalith::engine {

// What the upload check counts for a destination it has no figure for, and the
// sound sent beside a picture whose video bitrate alone is known.
inline constexpr std::uint32_t kUploadMainNeedKbps = 6160;
inline constexpr std::uint32_t kUploadVerticalNeedKbps = 4660;
inline constexpr std::uint32_t kUploadSoundKbps = 160;

[[nodiscard]] async::Task<EngineResult<golive::UploadMeasurement>> upload_check(EngineRef engine);

// One POST of `bytes` random bytes to "<base>/__up"; the rate in kbps, the
// time including the wait for the answer, or why it couldn't be measured.
[[nodiscard]] async::Task<std::expected<double, std::string>> measure_upload_speed(
    std::uint64_t bytes, const connector::http::Client& client, std::string base);

}  // namespace corvalith::engine
