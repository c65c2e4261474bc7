// Lets a reader that falls behind its hub catch up by dropping video instead of
// sending it late: a little behind, a track skips to its next keyframe; far
// behind with a newer keyframe in the hub, everything jumps to that keyframe.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "golive/hub/media_hub.hpp"

namespace corvalith::golive {

struct CatchUpState {
  bool jumping = false;     // catch_up_mode 1
  std::uint32_t target_ts = 0;  // the keyframe jumped to
  std::bitset<256> skip;    // tracks dropped until their next keyframe
};

struct CatchUpTag {
  std::uint8_t track = 0;
  bool keyframe = false;
  std::uint32_t ts = 0;
  std::uint64_t backlog = 0;  // ring messages waiting for this reader
};

// True: drop the tag. Audio and other messages are not filtered here.
[[nodiscard]] bool catch_up_filter(CatchUpState& state, const PublishedTimes& hub, const CatchUpTag& tag);

}  // namespace corvalith::golive
