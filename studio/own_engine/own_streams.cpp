#include "studio/own_engine/own_streams.hpp"

#include "base/text/ascii.hpp"

namespace corvalith::studio {

namespace {
StageError not_yet(std::string_view reason) {
  return StageError{"Corvalith's own engine doesn't do " + std::string(reason) + " yet."};
}
}  // namespace

StageResult<std::vector<std::uint8_t>> check_own_stream(std::string_view encoder, std::optional<std::uint8_t> vod_track,
                                                        bool ffmpeg_present, bool h264_encoder_present) {
  if (vod_track && (*vod_track < 2 || *vod_track > 6)) return std::unexpected(not_yet("a VOD track other than 2 to 6"));
  const auto name = base::ascii_lower(encoder);
  const auto has = [&](std::string_view w) { return name.find(w) != std::string::npos; };
  if (has("x264") && !ffmpeg_present) {
    return std::unexpected(
        not_yet("x264 or Lossless before FFmpeg is downloaded (Go live › Vertical › Cut it from your stream fetches it)"));
  }
  if (has("av1") || has("aom") || has("svt") || has("prores")) {
    return std::unexpected(not_yet("this encoder (ours is H.264 or HEVC on the Mac's hardware)"));
  }
  if (has("hevc")) return std::unexpected(not_yet("HEVC on this system (ours does H.264 here so far)"));
  if (!h264_encoder_present) return std::unexpected(not_yet("this system without a working FFmpeg H.264 encoder"));
  std::vector<std::uint8_t> tracks{1};
  if (vod_track) tracks.push_back(*vod_track);
  return tracks;
}

std::string live_change_error(std::string_view engine_error) {
  return "The stream couldn't change while live: " + std::string(engine_error);
}

StreamHeaderUpdate stream_header_update(std::uint32_t width, std::uint32_t height, float frame_rate,
                                        std::uint32_t video_kbps, bool hevc) {
  return StreamHeaderUpdate{width, height, frame_rate, video_kbps, 7U + 5U * (hevc ? 1U : 0U)};
}

}  // namespace corvalith::studio
