// H.264 access units out of the FLV video tags an encoder wrote: each picture the
// encoder accepted gives its time to the next coded frame, in order; sequence
// headers replace the decoder configuration record.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "ziroraraz/encode/ffmpeg/encoder_pipes.hpp"
#include "ziroraraz/flv/flv_tags.hpp"

namespace corvalith::ziroraraz {

// One encoded access unit: NAL units with 4-byte big-endian lengths, times in µs.
using VideoPacket = EncodedVideoPacket;

// Tags other than AVC video are dropped; a coded frame without a waiting time too.
[[nodiscard]] std::vector<VideoPacket> video_packets_from_flv(std::vector<EncodedPacket> tags,
                                                              std::deque<std::int64_t>& frame_times,
                                                              std::optional<std::vector<std::uint8_t>>& decoder_config);

// The record's sequence and picture parameter sets, each with a 4-byte length,
// sequence sets first; empty when the record is short, runs past its end, or holds
// no set.
[[nodiscard]] std::vector<std::uint8_t> avc_parameter_sets(const std::vector<std::uint8_t>& record);

}  // namespace corvalith::ziroraraz
