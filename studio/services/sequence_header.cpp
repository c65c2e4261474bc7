/*
 * Sorts packets by their first bytes alone, without parsing the codec data behind them.
 */
#include "studio/services/sequence_header.hpp"

#include <cstdint>
#include <vector>

#include "golive/flv/video_config.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kAudio = 1;

// One track (the second byte below 0x10), a sequence start, a track id that isn't 0.
bool multitrack_start(const std::vector<std::uint8_t>& d) { return d.size() >= 7 && d[1] == 0 && d[6] != 0; }

}  // namespace

bool is_sequence_header(const ziroraraz::StreamTag& packet) {
  const auto& d = packet.data;
  if (d.empty()) return false;
  const std::uint8_t b = d[0];
  if (packet.kind == kAudio) {
    // The high four bits are the sound format: 9 marks the enhanced form, whose low bits give the
    // packet type, and 10 is AAC, whose second byte is 0 for set-up data.
    if ((b >> 4) == 9 && (b & 0x0F) == 0) return true;
    if ((b >> 4) == 10 && d.size() >= 2 && d[1] == 0) return true;
    return b == 0x95 && multitrack_start(d);
  }
  if (golive::is_video_sequence_start(d)) return true;
  // The mask passes over the frame type: 0x96 and 0xA6 both give 0x86.
  return (b & 0x8F) == 0x86 && multitrack_start(d);
}

bool is_video_keyframe(const ziroraraz::StreamTag& packet) {
  if (packet.kind == kAudio || packet.data.empty() || is_sequence_header(packet)) return false;
  const std::uint8_t b = packet.data[0];
  if ((b & 0x8F) == 0x86) return false;
  // The enhanced form's top bit is masked off: 0x91 and 0x17 both give 1.
  const int frame_type = b >= 0x80 ? (b >> 4) & 7 : b >> 4;
  return frame_type == 1;
}

}  // namespace corvalith::studio
