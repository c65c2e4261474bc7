/*
 * Starts the two streams that run beside the main one: the vertical canvas's picture and a
 * smaller, lower-bitrate version of the main picture. Each start function keeps an active output
 * in its slot, or empties the slot, derives a request from the Studio's settings and hands it to
 * start_extra_output. That helper checks the encoder, starts the push and then the engine output
 * that writes into it. The slot in StudioState is filled only after all of this has succeeded.
 */
#include "studio/host/outputs/extra_stream_tasks.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/log.hpp"
#include "studio/canvas/vertical_canvas.hpp"
#include "studio/host/outputs/encode_group_tasks.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/outputs/own_push.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_size.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/own_streams.hpp"
#include "studio/services/stream_delay.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// A start finds its slot running (kept), stopped (emptied) or empty.
bool keeps_running(std::optional<StudioOutput>& slot) {
  if (slot && slot->active()) return true;
  // Dropping the stopped output here means that a start that fails later leaves the slot empty
  // instead of holding a dead stream.
  slot.reset();
  return false;
}

EncoderSettings vertical_encoder_settings(const StudioSettings& settings) {
  auto encoder = normalize_encoder_id(settings);
  // A scaled size in the settings is the main picture's; the vertical canvas keeps its own.
  encoder.output_size.reset();
  return encoder;
}

// One engine output pushing `picture` to the ingest under the start's key, with
// the request's encoder and reconnection choices.
std::expected<StudioOutput, std::string> start_extra_output(Stage& stage, const StreamStart& start,
                                                            const StreamRequest& request, const Canvas& picture,
                                                            ziroraraz::OutputRequest output_request) {
  const auto& encoder = request.encoder;
  // The track is passed on only when the VOD is wanted, so its number can't cause a refusal for a
  // stream that doesn't carry it.
  std::optional<std::uint8_t> vod_track;
  if (request.vod) vod_track = request.vod_track;
  // Checked before the push is started, so an unsuitable encoder or track is refused without
  // involving the ingest.
  if (auto own = check_own_stream(encoder.encoder, vod_track); !own) return std::unexpected(to_text(own.error()));
  auto engine = running_engine(stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  const PushSettings push_settings{.server = start.server,
                                   .key = start.key,
                                   .reconnect = request.reconnect,
                                   .reconnect_every_s = request.reconnect_every_s,
                                   .reconnect_tries = request.reconnect_tries,
                                   .delay_s = request.delay_s};
  // The push has to exist before the output, which needs its sink. Until it is moved into the
  // StudioOutput it belongs to this call, and an engine refusal drops it on return. The divisor of
  // 1 keeps the canvas's full frame rate.
  auto push = start_own_push(push_settings, stream_header(picture, encoder, 1));
  if (!push) return std::unexpected(std::move(push.error()));
  ziroraraz::OutputTarget target{.kind = ziroraraz::OutputTarget::Kind::Stream};
  target.sink = (*push)->sink();
  apply_output_size(output_request, encoder, picture.width, picture.height);
  output_request.sound_kbps = output_sound_kbps(encoder);
  auto id = (*engine)->start_output(target, output_request);
  if (!id) return std::unexpected(std::string(kOwnEngineCouldNotStart) + ziroraraz::to_text(id.error()));
  StudioOutput output(*engine, *id, std::move(*push));
  // The stream is already running, so a refused bitrate is logged and the output is returned all
  // the same.
  if (auto set = output.set_bitrate(encoder.video_kbps); !set) {
    base::log_warn(kTarget, "an extra stream kept the engine's bitrate error={} kbps={}", set.error(),
                   encoder.video_kbps);
  }
  return output;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> light_stream_size(std::uint32_t width, std::uint32_t height) {
  if (height <= kLightStreamHeight) return {width, height};
  // The product is taken in 64 bits so that a large width can't overflow before the division. A
  // height of zero has already returned above, so it never becomes the divisor.
  const auto scaled = static_cast<std::uint32_t>(std::uint64_t{width} * kLightStreamHeight / height);
  // Clearing the lowest bit rounds the width down to an even number: 853 becomes 852.
  return {scaled & ~1U, kLightStreamHeight};
}

EncoderSettings lighter_encoder_settings(const StudioSettings& settings, const Canvas& canvas, bool no_b_frames) {
  auto encoder = normalize_encoder_id(settings);
  // The user's scaled size is dropped first, since the lighter size is worked out from the canvas.
  // A canvas that is already low enough then goes out unscaled, with no output size set.
  encoder.output_size.reset();
  if (const auto size = light_stream_size(canvas.width, canvas.height); size.second != canvas.height) {
    encoder.output_size = size;
  }
  // The limit only lowers: a bitrate set below it is kept.
  encoder.video_kbps = std::min(encoder.video_kbps, kLightStreamMaxKbps);
  // B-frames are only ever switched off here; without the flag the user's own choice stands.
  if (no_b_frames) encoder.b_frames = false;
  return encoder;
}

StreamRequest extra_stream_request(const StudioSettings& settings, EncoderSettings encoder, bool vod) {
  auto request = stream_request_for(settings, std::move(encoder), {});
  // The caller can take the VOD track away but can't add one the settings don't ask for.
  request.vod = vod && request.vod;
  return request;
}

std::expected<bool, std::string> start_vertical_stream(StudioState& state, const StreamStart& start) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto vertical = vertical_canvas_view(*state.stage);
  // No vertical picture is answered with false, not an error. This comes before the slot is looked
  // at, so an output already there is left as it is.
  if (!vertical || vertical->current_scene.empty()) return false;
  if (keeps_running(state.vertical_stream_output)) return true;

  const auto settings = state.settings.value_or(studio_settings_default());
  // The cap is set before start_extra_output starts the push, and only when a new stream is really
  // going out.
  set_stream_delay_cap_mb(stream_delay_limit_mb(settings));
  const auto request = extra_stream_request(settings, vertical_encoder_settings(settings), true);
  base::log_info(kTarget, "the Studio's vertical picture starts streaming into Go live kbps={}", settings.video_kbps);
  ziroraraz::OutputRequest output_request;
  // The request names the scene to begin with; follows_vertical lets later scene changes on the
  // vertical canvas reach the stream.
  output_request.scene = vertical->current_scene;
  output_request.follows_vertical = true;
  output_request.main_track = kVerticalMix;
  const Canvas picture{vertical->width, vertical->height, state.stage->canvas.frame_rate};
  auto output = start_extra_output(*state.stage, start, request, picture, std::move(output_request));
  if (!output) return std::unexpected(std::move(output.error()));
  state.vertical_stream_output = std::move(*output);
  return true;
}

std::expected<void, std::string> start_light_stream(StudioState& state, const StreamStart& start) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (keeps_running(state.lighter_stream_output)) return {};
  // The flag describes the output in the slot, which is empty at this point. It is set again only
  // after a successful start, so a failed one leaves it false.
  state.lighter_without_b_frames = false;

  const auto settings = state.settings.value_or(studio_settings_default());
  // Without any stream adjustments the B-frames stay as the settings have them.
  const bool no_b_frames = state.stream_adjustments && state.stream_adjustments->no_b_frames;
  if (no_b_frames && settings.b_frames) {
    base::log_info(kTarget, "B-frames turned off for the lighter stream: a WebRTC (WHIP) destination can't carry them");
  }
  set_stream_delay_cap_mb(stream_delay_limit_mb(settings));
  const auto canvas = state.stage->canvas;
  // The lighter stream never carries the VOD track; the track's number rides along all the same.
  const auto request = extra_stream_request(settings, lighter_encoder_settings(settings, canvas, no_b_frames), false);
  base::log_info(kTarget, "the Studio's lighter stream starts into Go live kbps={}", request.encoder.video_kbps);
  // An empty engine request leaves the main picture as the source; the smaller size comes from the
  // encoder settings, while the picture passed is the full canvas.
  auto output = start_extra_output(*state.stage, start, request, canvas, {});
  if (!output) return std::unexpected(std::move(output.error()));
  state.lighter_stream_output = std::move(*output);
  state.lighter_without_b_frames = no_b_frames;
  return {};
}

}  // namespace corvalith::studio
