/*
 * Starts the main stream and describes a stream's state as JSON. A start clears what the last
 * stream left, works out the encoder and the request, and then either joins the running
 * recording's encoder or opens a push and an engine output of its own. Both ways end in the same
 * step, which fills the stream's slot, start time and profile in the state. Errors before that
 * step return with the slot empty. The header and frame rate helpers serve the start and can be
 * used alone.
 */
#include "studio/host/outputs/stream_start_task.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/version.hpp"
#include "studio/host/outputs/shared_encode_tasks.hpp"
#include "studio/kinds/encoder_settings.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/outputs/own_push.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_size.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/own_streams.hpp"
#include "studio/services/delay_drain.hpp"
#include "studio/services/stream_delay.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::uint32_t kAudioRate = 48000;

// Counters above the 32-bit range stay at its maximum and don't wrap round to a small number.
std::uint32_t clamp32(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The started stream goes into its slot, its status the answer.
json::Value keep_started_stream(StudioState& state, StudioOutput output, StreamRequest request) {
  const auto now = std::chrono::steady_clock::now();
  // The status has to be read before the output is moved into its slot. Both use one clock
  // reading, so the stored start time is the one the answer was counted from.
  auto status = stream_output_status(output, now);
  state.stream_output = std::move(output);
  state.stream_started_at = now;
  state.stream_profile = std::move(request);
  return status;
}

}  // namespace

golive::StreamMetadata stream_header(const Canvas& canvas, const EncoderSettings& encoder, std::uint32_t rate_divisor) {
  // The codec is told from the encoder's name: "hevc" or "265" anywhere in it means HEVC, anything
  // else is announced as H.264.
  const bool hevc =
      encoder.encoder.find("hevc") != std::string::npos || encoder.encoder.find("265") != std::string::npos;
  // An encoder without an output size of its own sends the canvas's size.
  const auto [w, h] = encoder.output_size.value_or(std::pair{canvas.width, canvas.height});
  // The codec ids are FLV's: 7 for H.264, 12 for HEVC and 10 for AAC. The frame rate is the
  // canvas's over the divisor, so 60 with a divisor of 2 is announced as 30, and a divisor of 0
  // counts as 1.
  return {.width = w,
          .height = h,
          .video_codec_id = 7.0 + 5.0 * (hevc ? 1 : 0),
          .frame_rate = static_cast<double>(canvas.frame_rate) / std::max<std::uint32_t>(rate_divisor, 1),
          .video_data_rate = encoder.video_kbps,
          .audio_codec_id = 10,
          .audio_data_rate = output_sound_kbps(encoder),
          .audio_sample_rate = kAudioRate,
          .audio_channels = 2,
          .stereo = true,
          .encoder = fmt::format("Corvalith {}", base::version())};
}

// Answers how many canvas frames go by for each one sent. 60 to 30 gives 2, while 60 to 24 leaves
// a remainder and is refused. A wish above the canvas's rate is cut to it and gives 1.
std::expected<std::uint32_t, std::string> live_rate_divisor(std::uint32_t canvas_fps, std::uint32_t wanted_fps) {
  const std::uint32_t f = std::max<std::uint32_t>(canvas_fps, 1);
  // Both values are at least 1 from here on, which keeps the remainder and the division below from
  // dividing by zero. A wanted rate of 0 counts as 1 frame a second.
  const std::uint32_t r = wanted_fps == 0 ? 1 : std::min(wanted_fps, f);
  if (f % r != 0) {
    return std::unexpected(
        std::string("While live, the frame rate can only go to a whole part of the canvas's (60 \u2192 30)."));
  }
  return f / r;
}

json::Value stream_output_status(const StudioOutput& output,
                                 std::optional<std::chrono::steady_clock::time_point> started_at) {
  json::Value s = json::Value::object();
  const auto engine = output.engine_status();
  const auto push = output.push_state();
  bool reconnecting = false;
  // Two losses are added up: pictures the engine left out and what the push dropped on its way. A
  // side that isn't there adds nothing.
  std::uint64_t dropped = engine ? engine->pictures_left_out : 0;
  if (push) {
    const auto& state = push->status.state;
    reconnecting = std::holds_alternative<golive::destination_state::Reconnecting>(state);
    dropped += push->status.dropped;
    // These keys exist only after a failure, and the detail, attempts and refusal only when there
    // is something to tell. Readers have to treat a missing key as "no".
    if (const auto* failed = std::get_if<golive::destination_state::Failed>(&state)) {
      s["failed"] = true;
      s["reason"] = failed->reason;
      if (failed->detail) s["detail"] = *failed->detail;
      if (failed->attempts != 0) s["attempts"] = failed->attempts;
      if (failed->refused) s["refused"] = true;
    }
    if (push->status.link) {
      s["link"] = json::Value{{"rtt_ms", push->status.link->rtt_ms}};
    }
  }
  s["active"] = output.active();
  s["reconnecting"] = reconnecting;
  s["bytes"] = push ? push->bytes : 0ULL;
  // Without engine status the count is 0 and the key is still there, unlike the failure keys.
  s["frames"] = engine ? clamp32(engine->pictures_encoded) : 0U;
  s["dropped"] = clamp32(dropped);
  // Given in millions of bytes, and left out while no delay is held back.
  if (push && push->delay_bytes != 0) s["delay_mb"] = static_cast<float>(push->delay_bytes / 1e6);
  if (started_at) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *started_at).count();
    // JSON has no infinity or NaN, so such a value goes out as null.
    if (std::isfinite(seconds)) {
      s["seconds"] = seconds;
    } else {
      s["seconds"] = nullptr;
    }
  }
  // The error key is written either way, null meaning no failure.
  if (auto failure = output.failure_text()) {
    s["error"] = *failure;
  } else {
    s["error"] = nullptr;
  }
  s["encoder"] = nullptr;  // the engine doesn't name its encoders
  return s;
}

std::expected<json::Value, std::string> start_stream(StudioState& state, StreamStart start) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (state.stream_output) {
    // A second start while the stream runs changes nothing and answers the running stream's
    // status.
    if (state.stream_output->active()) return stream_output_status(*state.stream_output, state.stream_started_at);
    // An output that has ended is dropped here, so a start that fails further down doesn't leave
    // the old one in the slot.
    state.stream_output.reset();
  }
  state.stream_started_at.reset();
  // A new stream starts at its full bitrate; the last stream's reduction doesn't carry over.
  state.auto_quality_on = false;

  const auto settings = state.settings.value_or(studio_settings_default());
  const bool no_b_frames = state.stream_adjustments && state.stream_adjustments->no_b_frames;
  if (settings.b_frames && no_b_frames) {
    base::log_info(kTarget, "B-frames turned off for this stream: a WebRTC (WHIP) destination can't carry them");
  }
  // Set before the push is opened, so the limit from the settings already holds when a delay
  // begins to fill.
  set_stream_delay_cap_mb(stream_delay_limit_mb(settings));
  auto encoder = output_encoder_params(settings, state.stream_adjustments, false, 100);
  auto request = stream_request_for(settings, std::move(encoder), std::move(start.qualities));
  // The main quality isn't part of the list of extra ones, hence the added 1.
  base::log_info(kTarget, "the Studio starts streaming into Go live encoder={} kbps={} qualities={}",
                 request.encoder.encoder, request.encoder.video_kbps, request.qualities.size() + 1);
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));

  // 0 in the settings means no separate track and is passed on as an empty value.
  std::optional<std::uint8_t> vod_track;
  if (settings.twitch_vod_track != 0) vod_track = settings.twitch_vod_track;
  // Settings the engine can't stream with end the start here, before a connection is opened or an
  // encoder begins.
  if (auto own = check_own_stream(request.encoder.encoder, vod_track); !own)
    return std::unexpected(to_text(own.error()));
  // Unsupported extras are no reason to refuse: the stream goes out without them and the log names
  // each one.
  for (const auto& left_out :
       unsupported_extras(EncoderChoice{.encoder_settings = request.encoder.encoder_settings}, {})) {
    base::log_warn(kTarget, "the stream starts without {}: Ziroraraz's encoders don't take them", left_out);
  }

  const PushSettings push_settings{.server = start.server,
                                   .key = start.key,
                                   .reconnect = request.reconnect,
                                   .reconnect_every_s = request.reconnect_every_s,
                                   .reconnect_tries = request.reconnect_tries,
                                   .delay_s = request.delay_s};
  // One encode for both when the recording runs and the settings allow it.
  if (state.recording && state.recording->active()) {
    // A value here is the reason against sharing, and the start then goes on below with its own
    // encoder. An empty one means that the stream can use the recording's.
    if (auto apart = recording_apart_now(state, settings, request, settings.fps)) {
      base::log_info(kTarget, "the stream has its own encoder: {}", *apart);
    } else {
      auto shared = stream_on_recording_encoder(*state.stage, *state.recording, push_settings, request.encoder);
      // A failed attempt to share ends the start; it doesn't fall back to a separate encoder.
      if (!shared) return std::unexpected(std::move(shared.error()));
      return keep_started_stream(state, std::move(*shared), std::move(request));
    }
  }

  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  const auto canvas = state.stage->canvas;
  // The divisor is 1 because the output starts at the canvas's rate. If the settings ask for less,
  // the header is corrected further down.
  auto push = start_own_push(push_settings, stream_header(canvas, request.encoder, 1));
  if (!push) return std::unexpected(std::move(push.error()));
  ziroraraz::OutputTarget target{.kind = ziroraraz::OutputTarget::Kind::Stream};
  // The push comes before the engine's output because the output needs a place to write to from
  // its first packet.
  target.sink = (*push)->sink();
  ziroraraz::OutputRequest output_request;
  output_request.extra_qualities = request.qualities;
  apply_output_size(output_request, request.encoder, canvas.width, canvas.height);
  output_request.sound_kbps = output_sound_kbps(request.encoder);
  auto id = (*engine)->start_output(target, output_request);
  if (!id) return std::unexpected(std::string(kOwnEngineCouldNotStart) + ziroraraz::to_text(id.error()));
  // From here the output object holds the engine, the output's id and the push together, and the
  // push variable has been moved from.
  StudioOutput output(*engine, *id, std::move(*push));
  // An older stream's delayed tail would reach the server behind this one's start.
  cut_draining_delays();
  // A refused bitrate doesn't end the stream. It goes on at the engine's own rate, and the log
  // says so.
  if (auto set = output.set_bitrate(request.encoder.video_kbps); !set) {
    base::log_warn(kTarget, "the stream kept the engine's bitrate error={} kbps={}", set.error(),
                   request.encoder.video_kbps);
  }
  log_engine_draws(request.encoder, false);

  // The engine draws at the canvas's rate, so another rate in the settings is reached by sending
  // every second or third frame and so on.
  if (settings.fps != canvas.frame_rate) {
    std::expected<void, std::string> changed;
    if (auto divisor = live_rate_divisor(canvas.frame_rate, settings.fps); !divisor) {
      changed = std::unexpected(std::move(divisor.error()));
    } else {
      const auto [w, h] = request.encoder.output_size.value_or(std::pair{canvas.width, canvas.height});
      // The size passed is the one the stream already has; the divisor is what changes.
      if (auto r = (*engine)->change_stream_picture(*id, w, h, *divisor, {}); !r) {
        changed = std::unexpected(ziroraraz::to_text(r.error()));
      } else {
        // The header was made for the full canvas rate. It follows only after the engine has
        // accepted the divisor, so the announced rate matches the pictures sent.
        const double rate = static_cast<double>(canvas.frame_rate) / *divisor;
        output.change_stream_header([rate](golive::StreamMetadata& header) { header.frame_rate = rate; });
      }
    }
    // A rate that can't be reached is logged, and the stream stays up at the canvas's rate.
    if (!changed) {
      base::log_warn(kTarget, "the stream went out at the canvas's frame rate error={} fps={}", changed.error(),
                     settings.fps);
    }
  }

  return keep_started_stream(state, std::move(output), std::move(request));
}

}  // namespace corvalith::studio
