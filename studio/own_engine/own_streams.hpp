// The checks a stream start on the own engine makes before anything starts: the
// encoders the own engine can't serve are refused, the sound tracks are 1 and the
// VOD track, and the texts of a refused live change and of the media hub's header.
// The starters themselves go with the Studio's outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/stage_error.hpp"
#include "studio/kinds/encoder_settings.hpp"

namespace corvalith::studio {

// "Corvalith's own engine doesn't do … yet." for a VOD track outside 2 to 6, x264
// before FFmpeg is here, AV1/SVT/ProRes, HEVC, or no working H.264 encoder; else the
// stream's sound tracks.
[[nodiscard]] StageResult<std::vector<std::uint8_t>> check_own_stream(
    std::string_view encoder, std::optional<std::uint8_t> vod_track,
    const EncoderSupport& support = engine_encoder_support());

[[nodiscard]] std::string live_change_error(std::string_view engine_error);

struct StreamHeaderUpdate {
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<float> frame_rate;
  std::optional<std::uint32_t> video_kbps;
  std::optional<std::uint32_t> video_codec_id;  // FLV's: 7 H.264, 12 HEVC
};
[[nodiscard]] StreamHeaderUpdate stream_header_update(std::uint32_t width, std::uint32_t height, float frame_rate,
                                                      std::uint32_t video_kbps, bool hevc);

}  // namespace corvalith::studio
