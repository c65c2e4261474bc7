/*
 * Settles whether a stream can start before anything is started for it, and builds the texts and
 * header values that go with a stream. Each function works from its arguments alone.
 */
#include "studio/own_engine/own_streams.hpp"

#include <utility>

namespace corvalith::studio {

namespace {
StageError not_yet(std::string_view reason) {
  return StageError{"Corvalith's own engine doesn't do " + std::string(reason) + " yet."};
}
}  // namespace

StageResult<std::vector<std::uint8_t>> check_own_stream(std::string_view encoder, std::optional<std::uint8_t> vod_track,
                                                        const EncoderSupport& support) {
  // Track 1 is in the list in each case, so a VOD track of 1 is refused just as 0 or 7 is; 3 gives
  // the tracks 1 and 3.
  if (vod_track && (*vod_track < 2 || *vod_track > 6)) return std::unexpected(not_yet("a VOD track other than 2 to 6"));
  if (auto refused = check_encoder_support(encoder, support)) return std::unexpected(StageError{std::move(*refused)});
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
