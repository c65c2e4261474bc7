// The worker of one network media source: FFmpeg run again and again on the
// source's address, its pictures (1280 x 720 RGBA on its standard output) and its
// first sound track (48 kHz float stereo on a pipe of its own) handed to the
// source's engine input, with a watchdog for silent streams, a growing wait
// between failed runs, and hardware decoding turned off after a decoder failure.
// The stop (the apply pass's) sets the flag, wakes the wait and ends the running
// FFmpeg through the job's child slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

void run_net_media_source(NetMediaJob job);

// What the next FFmpeg run is asked for; never neither.
struct NetMediaParts {
  bool picture = true;
  bool sound = true;
  friend bool operator==(const NetMediaParts&, const NetMediaParts&) = default;
};
// The debug form the log shows.
[[nodiscard]] std::string to_text(const NetMediaParts& parts);
// Narrowed to what the stream has, by FFmpeg's word in its error output that an
// output got no stream (picture first, then sound, numbered in that order).
[[nodiscard]] NetMediaParts next_net_media_parts(const NetMediaParts& now, std::string_view error_tail);

// The wait after a run, in seconds, for the failures so far (0 counts as 1).
[[nodiscard]] std::uint32_t net_media_backoff_s(std::uint32_t reconnect_delay_s, std::uint32_t failures);

// Whether FFmpeg's error output names a decoding problem.
[[nodiscard]] bool names_decoder_failure(std::string_view error_tail);

}  // namespace corvalith::studio
