// How an encoder's output reaches a hub: one encoded unit as FFmpeg wrote it
// (its FLV tag type, time and body), handed on in order through a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvalith::golive {

class MediaHub;

// One FLV tag body: 8 audio, 9 video, 18 script data.
struct EncodedPacket {
  std::uint8_t tag_type = 0;
  std::uint32_t timestamp_ms = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const EncodedPacket&, const EncodedPacket&) = default;
};

// What an output hands its packets to, in order.
using PacketSink = std::function<void(const EncodedPacket& packet)>;

// A sink that pushes video and audio into the hub (script data is not carried:
// the hub keeps metadata records, not their FLV form). The stream's begin and end
// stay with the owner of the output.
[[nodiscard]] PacketSink hub_packet_sink(std::shared_ptr<MediaHub> hub);

}  // namespace corvalith::golive
