// The stinger: a video played over a scene change, cut to the new scene at the
// video's switch point, kept as a media-file source under its reserved id.
#pragma once

#include <cstdint>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

// The video gets this long to deliver its first pictures before it shows.
inline constexpr std::uint64_t kStingerLeadNs = 100'000'000;

// With the engine lock held: a stinger whose end has come is cleared and its video let go.
void end_finished_stinger(EngineShared& shared, std::uint64_t frame_time_ns);

}  // namespace corvalith::ziroraraz
