// What a stream output hands on: FLV tag bodies with their times on the stream's
// time line, in order, to the output's sink.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace corvalith::ziroraraz {

// One tag for the stream: its FLV body and the time on the stream's time line.
struct StreamTag {
  std::uint32_t kind = 0;  // 0 video, 1 sound
  std::uint32_t timestamp_ms = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const StreamTag&, const StreamTag&) = default;
};

// What a stream output hands its tags to, in order.
using PacketSink = std::function<void(const StreamTag& tag)>;

}  // namespace corvalith::ziroraraz
