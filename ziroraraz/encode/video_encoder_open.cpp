/*
 * Opens encoders by starting an FFmpeg process and wrapping it in a new OutputEncoder. The output
 * path and the benchmark path both check the settings first, and both end in start_encoder, which
 * spawns the process. They differ in who picks the encoder name, how large the frame queue is, and
 * whether skipped frames are counted in the engine. An error at any step is passed up as it is.
 */
#include "ziroraraz/encode/video_encoder_open.hpp"

#include "ziroraraz/encode/ffmpeg/encoder_probe.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr auto kNoHevc = "HEVC through FFmpeg isn't done yet: H.264 is";

// The process is spawned first, so a failed start returns its error before an OutputEncoder
// exists. Neither the settings nor HEVC is checked here, so callers must do that.
EngineResult<std::unique_ptr<OutputEncoder>> start_encoder(const VideoEncodeSettings& s, const std::string& name,
                                                           std::uint32_t capacity) {
  auto process = spawn_ffmpeg_encoder(build_video_encoder_args(s, name), capacity);
  if (!process) return std::unexpected(process.error());
  auto e = std::make_unique<OutputEncoder>();
  e->main = std::move(*process);
  e->encoder_name = name;
  e->settings = s;
  e->width = s.width;
  e->height = s.height;
  e->nv12 = s.nv12;
  e->created = std::chrono::steady_clock::now();
  return e;
}

}  // namespace

EngineResult<std::unique_ptr<OutputEncoder>> open_video_encoder(const VideoEncodeSettings& s,
                                                                bool count_skips_in_engine) {
  if (s.hevc) return std::unexpected(encoder_error(kNoHevc));
  std::string name = "libx264";
  if (!s.software) {
    auto choice = ffmpeg_encoder_choice();
    if (!choice) return std::unexpected(encoder_error("no H.264 encoder works here through FFmpeg"));
    name = *choice;
  }
  // The queue length is worked out from the bytes of one raw picture, which depend on its size and
  // on whether it is NV12.
  auto e = start_encoder(s, name, video_frame_queue_capacity(raw_picture_bytes(s.width, s.height, s.nv12)));
  if (e) (*e)->count_skips_in_engine = count_skips_in_engine;
  return e;
}

EngineResult<EncoderSlot> open_output_video_encoder(const VideoEncodeSettings& s) {
  if (auto ok = check_video_encode_settings(s); !ok) return std::unexpected(ok.error());
  auto e = open_video_encoder(s, true);
  if (!e) return std::unexpected(e.error());
  return EncoderSlot{std::move(*e), s};
}

// Without a name this opens the usual encoder, and blocking, capacity and cancel are not used.
// With one, the caller's capacity counts only when blocking is set; otherwise the usual queue size
// applies.
EngineResult<EncoderSlot> open_benchmark_video_encoder(const VideoEncodeSettings& s, std::optional<std::string> name,
                                                       bool blocking, std::uint32_t capacity,
                                                       std::shared_ptr<std::atomic<bool>> cancel) {
  if (auto ok = check_video_encode_settings(s); !ok) return std::unexpected(ok.error());
  if (!name) {
    auto e = open_video_encoder(s, false);
    if (!e) return std::unexpected(e.error());
    return EncoderSlot{std::move(*e), s};
  }
  if (s.hevc) return std::unexpected(encoder_error(kNoHevc));
  const auto cap = blocking ? capacity : video_frame_queue_capacity(raw_picture_bytes(s.width, s.height, s.nv12));
  auto e = start_encoder(s, *name, cap);
  if (!e) return std::unexpected(e.error());
  (*e)->blocking = blocking;
  (*e)->cancel = std::move(cancel);
  return EncoderSlot{std::move(*e), s};
}

}  // namespace corvalith::ziroraraz
