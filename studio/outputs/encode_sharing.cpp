/*
 * Holds a recording's settings against the stream's, one obstacle after another, and returns the
 * sentence for the first one found, or nullopt when one encode can serve both. No state is kept,
 * so the order of the checks alone decides which sentence is told when several apply.
 */
#include "studio/outputs/encode_sharing.hpp"

#include <fmt/format.h>

namespace corvalith::studio {

namespace {

// A field added to EncoderChoice needs a comparison here too, or two choices that differ only in
// it count as equal.
bool same_choice(const EncoderChoice& a, const EncoderChoice& b) {
  return a.encoder == b.encoder && a.profile == b.profile && a.quality == b.quality &&
         a.encoder_settings == b.encoder_settings && a.video_kbps == b.video_kbps && a.keyframe_s == b.keyframe_s &&
         a.audio_kbps == b.audio_kbps && a.mode_flag_a == b.mode_flag_a && a.vbr == b.vbr && a.hw_flag == b.hw_flag;
}

}  // namespace

std::optional<std::string> recording_apart_reason(const EncodeSharingInputs& in) {
  if (!in.recording.same_as_stream) return "the recording's quality isn't Same as stream";
  if (in.sources_differ) return "some sources are shown only on the stream or only in the recording";
  if (in.stream.rescaled)
    return fmt::format("the stream goes out at {}\u00d7{}, the recording at the full picture", in.stream.rescale_width,
                       in.stream.rescale_height);
  if (!same_choice(in.recording.encoder, in.stream.encoder) || in.recording.rescaled)
    return "the recording is encoded another way than the stream";
  // The list must be exactly {1}: {2}, {1, 2} and an empty list all keep the encodes apart.
  if (in.recording.tracks != std::vector<std::uint32_t>{1})
    return fmt::format("the recording keeps {} sound tracks: only track 1 can share the stream's",
                       in.recording.tracks.size());
  if (in.stream.twitch_vod_track) return "the stream sends a VOD track for Twitch";
  if (in.stream.twitch_enhanced) return "Twitch Enhanced Broadcasting sends more qualities";
  if (in.picture_fps == in.stream_fps) return std::nullopt;
  return fmt::format("the picture runs at {} fps and the stream at {}", in.picture_fps, in.stream_fps);
}

}  // namespace corvalith::studio
