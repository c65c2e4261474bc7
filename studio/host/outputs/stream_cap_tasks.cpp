/*
 * Keeps the destinations' cap and the auto quality percentage in the Studio state and carries both
 * over to running streams. The two entry points share that state: a new cap is reduced by the
 * percentage in force, and a new percentage starts from the cap in force. A stream that isn't
 * running is passed over, so its values wait in the state. The stream profile is kept in step,
 * because the next cap is compared with it.
 */
#include "studio/host/outputs/stream_cap_tasks.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/log.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// An empty slot is skipped without a word, and a refusal is logged and not passed on, so one
// stream's failure doesn't keep the others from their new bitrate.
void set_bitrate(std::optional<StudioOutput>& output, std::uint32_t kbps, std::string_view which) {
  if (!output) return;
  if (auto set = output->set_bitrate(kbps); !set) {
    base::log_warn(kTarget, "a stream's bitrate couldn't change stream={} kbps={} error={}", which, kbps, set.error());
  }
}

}  // namespace

std::expected<void, std::string> apply_stream_cap(StudioState& state, std::optional<StreamCap> cap) {
  // A repeated cap leaves the running encoder alone.
  if (cap == state.stream_adjustments) return {};
  // Stored before the check for a running stream, so that the cap also reaches a later start.
  state.stream_adjustments = std::move(cap);
  if (!state.stream_output || !state.stream_output->active()) return {};  // it waits for the next start

  const auto settings = state.settings.value_or(studio_settings_default());
  auto params = output_encoder_params(settings, state.stream_adjustments, false, 0);
  // The percentage comes after the cap: a cap of 3000 at 50 % gives 1500. Without this step a new
  // cap would lift a stream that auto quality is holding down.
  if (state.auto_quality_on) params.video_kbps = stepped_down_kbps(params.video_kbps, state.auto_quality_pct);
  if (!state.stream_profile) {
    set_bitrate(state.stream_output, params.video_kbps, "main");
  } else if (same_shape(state.stream_profile->encoder, params)) {
    // Only the bitrates differ: the running encoder takes the new one in place.
    if (auto set = state.stream_output->set_bitrate(params.video_kbps); !set) {
      base::log_warn(kTarget, "couldn't reshape stream for updated platform cap error={}", set.error());
      return std::unexpected(std::move(set.error()));
    }
    // Replaced only once the encoder has taken the bitrate, so a refused change leaves the old
    // profile in place.
    state.stream_profile->encoder = std::move(params);
  } else if (params.video_kbps != state.stream_profile->encoder.video_kbps) {
    // Another codec, interval or rate control waits for the next start; the bitrate can't.
    set_bitrate(state.stream_output, params.video_kbps, "main");
    state.stream_profile->encoder.video_kbps = params.video_kbps;
  }

  const bool no_b_frames = state.stream_adjustments && state.stream_adjustments->no_b_frames;
  if (no_b_frames && settings.b_frames) {
    base::log_info(kTarget, "B-frames turned off for this stream: a WebRTC (WHIP) destination can't carry them");
  }
  // The engine's encoders never write B-frames, so the lighter stream already
  // carries none: only its mark follows the cap.
  if (state.lighter_stream_output && state.lighter_stream_output->active() && state.stage) {
    state.lighter_without_b_frames = no_b_frames;
  }
  return {};
}

StreamBitrates set_stream_bitrate(StudioState& state, std::uint8_t pct) {
  // Without held settings the calculation starts from 6000 kbit/s.
  const std::uint32_t base = state.settings ? state.settings->video_kbps : 6000;
  std::uint32_t capped = base;
  if (state.stream_adjustments && state.stream_adjustments->max_kbps) {
    // The cap can only lower the bitrate: 4500 over a setting of 3000 leaves 3000.
    capped = std::min(*state.stream_adjustments->max_kbps, base);
  }
  state.auto_quality_on = pct < 100;
  state.auto_quality_pct = pct;
  // With a setting of 6000, a cap of 4500 and 50 %, main gets 2250 and vertical 3000, as the cap
  // doesn't touch it. The lighter stream starts from at most 3000 and gets 1500.
  const StreamBitrates now{state.auto_quality_on ? stepped_down_kbps(capped, pct) : capped,
                           state.auto_quality_on ? stepped_down_kbps(base, pct) : base,
                           stepped_down_kbps(std::min<std::uint32_t>(base, 3000), pct)};
  set_bitrate(state.stream_output, now.main, "main");
  set_bitrate(state.vertical_stream_output, now.vertical, "vertical");
  set_bitrate(state.lighter_stream_output, now.lighter, "lighter");
  base::log_info(kTarget, "auto quality: the stream's bitrate now pct={} kbps={}", pct, now.main);
  return now;
}

}  // namespace corvalith::studio
