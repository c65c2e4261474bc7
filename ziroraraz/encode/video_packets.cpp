/*
 * Splits FLV video tags into H.264 packets and turns a decoder configuration record into
 * length-prefixed parameter sets. The caller owns frame_times and decoder_config and passes them
 * in again for each batch, so times still waiting and the last record carry over.
 */
#include "ziroraraz/encode/video_packets.hpp"

namespace corvalith::ziroraraz {

std::vector<VideoPacket> video_packets_from_flv(std::vector<EncodedPacket> tags, std::deque<std::int64_t>& frame_times,
                                                std::optional<std::vector<std::uint8_t>>& decoder_config) {
  std::vector<VideoPacket> out;
  for (auto& tag : tags) {
    // The fifth byte ends the tag's header, so shorter tags are dropped. A first byte of 0x17
    // means keyframe (1) and AVC (7).
    if (tag.tag_type != 9 || tag.data.size() <= 4 || (tag.data[0] & 0x0F) != 7) continue;
    const auto packet_type = tag.data[1];
    if (packet_type == 0) {
      decoder_config = std::vector<std::uint8_t>(tag.data.begin() + 5, tag.data.end());
    } else if (packet_type == 1) {
      if (frame_times.empty()) continue;
      const auto t = frame_times.front();
      frame_times.pop_front();
      VideoPacket p;
      p.keyframe = (tag.data[0] >> 4) == 1;
      p.pts_us = p.dts_us = t;
      tag.data.erase(tag.data.begin(), tag.data.begin() + 5);
      p.payload = std::move(tag.data);
      out.push_back(std::move(p));
    }
  }
  return out;
}

std::vector<std::uint8_t> avc_parameter_sets(const std::vector<std::uint8_t>& r) {
  if (r.size() < 6) return {};
  std::vector<std::uint8_t> out;
  std::size_t pos = 6;
  auto take_sets = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (pos + 2 > r.size()) return false;
      // Lengths grow from two bytes to four: 00 19 is 25 and is written as 00 00 00 19.
      const std::size_t len = (std::size_t{r[pos]} << 8) | r[pos + 1];
      pos += 2;
      if (pos + len > r.size()) return false;
      out.push_back(static_cast<std::uint8_t>(len >> 24));
      out.push_back(static_cast<std::uint8_t>(len >> 16));
      out.push_back(static_cast<std::uint8_t>(len >> 8));
      out.push_back(static_cast<std::uint8_t>(len));
      out.insert(out.end(), r.begin() + static_cast<std::ptrdiff_t>(pos),
                 r.begin() + static_cast<std::ptrdiff_t>(pos + len));
      pos += len;
    }
    return true;
  };
  // The low five bits hold the count, so 0xE1 means one sequence set.
  if (!take_sets(r[5] & 0x1F)) return {};
  if (pos >= r.size()) return {};
  const std::size_t pps = r[pos++];
  if (!take_sets(pps)) return {};
  return out;
}

}  // namespace corvalith::ziroraraz
