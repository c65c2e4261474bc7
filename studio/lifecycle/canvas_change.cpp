/*
 * Turns the saved settings into a canvas and engine rates, and brings an open Stage in line with
 * them. Sound switches and monitoring go straight to a running engine, while the picture size,
 * frame rate, sound rate and broadcast timing need the engine to be replaced. The Stage's
 * `services.engine` is the shared record of what the engine runs with: each comparison is made
 * against it, so it has to be updated together with the engine.
 */
#include "studio/lifecycle/canvas_change.hpp"

#include "base/log.hpp"
#include "studio/own_engine/engine_sound.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};

// Broadcast timing exists for 24, 30 and 60 frames a second, where 30 becomes 30000/1001, about
// 29.97. At 25 the switch has no effect.
bool ntsc_timing(const StudioSettings& s) { return s.fps_ntsc && (s.fps == 24 || s.fps == 30 || s.fps == 60); }

bool engine_running(Stage& stage) {
  auto cell = stage.engine.read();
  return cell && static_cast<bool>(**cell);
}
}  // namespace

Canvas canvas_of(const StudioSettings& s) { return Canvas{s.width, s.height, s.fps}; }

EngineStartSettings engine_rates_of(const StudioSettings& s) {
  // Any rate other than 44100 becomes 48000, so a stored 96000 starts the engine at 48000.
  return EngineStartSettings{.sample_rate = s.sample_rate == 44100 ? 44100U : 48000U,
                             .ntsc_rates = ntsc_timing(s),
                             .monitoring_device = monitoring_choice(s.monitoring ? s.monitoring->second : ""),
                             .true_peak = s.true_peak,
                             .low_latency_audio = s.low_latency_audio};
}

std::expected<void, std::string> apply_sound_settings(Stage& stage, const EngineStartSettings& wanted) {
  auto& kept = stage.services.engine;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  // Copying the shared pointer keeps the engine alive after the cell is let go at the end of this
  // `if`, so the calls below don't hold the cell.
  if (auto cell = stage.engine.read(); cell) engine = **cell;
  if (engine && wanted.true_peak != kept.true_peak) engine->set_true_peak(wanted.true_peak);
  if (engine && wanted.low_latency_audio != kept.low_latency_audio) {
    engine->set_low_latency_audio(wanted.low_latency_audio);
  }
  kept.true_peak = wanted.true_peak;
  kept.low_latency_audio = wanted.low_latency_audio;
  // Compared before the next line overwrites the kept device; the other way round no change would
  // ever be seen.
  const bool speakers = wanted.monitoring_device != kept.monitoring_device;
  kept.monitoring_device = wanted.monitoring_device;
  // Without an engine the choice waits for its start: a settings save doesn't start one.
  if (!engine || !speakers) return {};
  if (auto moved = set_monitoring(stage, wanted.monitoring_device.value_or("")); !moved) {
    return std::unexpected(moved.error().text);
  }
  return {};
}

// Monitoring and the two sound switches are left out because apply_sound_settings hands them to
// the running engine.
std::optional<std::string> restart_notice(const EngineStartSettings& running, const StudioSettings& settings) {
  const auto wanted = engine_rates_of(settings);
  const bool rate = wanted.sample_rate != running.sample_rate;
  const bool timing = wanted.ntsc_rates != running.ntsc_rates;
  if (rate && timing) return "The sound rate and broadcast timing apply after Corvalith restarts.";
  if (rate) return "The sound rate applies after Corvalith restarts.";
  if (timing) return "Broadcast timing applies after Corvalith restarts.";
  return std::nullopt;
}

std::expected<void, std::string> apply_canvas_change(StudioState& state, const Canvas& canvas,
                                                     const EngineStartSettings& rates) {
  if (!state.stage) return std::unexpected(std::string("Start the Studio first."));
  Stage& stage = *state.stage;
  // Read before the change, which drops the engine; afterwards there would be no telling whether
  // to start it again.
  const bool was_running = engine_running(stage);
  reap_finished_outputs(state);
  // Both are bound to the old picture; with nothing running they are normally gone.
  state.ndi_output.reset();
  state.virtual_camera.reset();
  // The projectors too; they come back on the engine that runs after the change.
  auto projectors = close_projector_windows(state);
  const auto old_rates = stage.services.engine;
  // The new rates go in before the picture changes, so that an engine started from here on uses
  // them. If the change fails, the old ones are put back and still describe the engine.
  stage.services.engine = rates;
  if (auto changed = change_picture_size(stage, canvas.width, canvas.height, canvas.frame_rate); !changed) {
    stage.services.engine = old_rates;
    reopen_projector_windows(state, std::move(projectors));
    return std::unexpected(changed.error().text);
  }
  if (was_running) {
    if (auto started = ensure_engine_running(stage); !started) {
      // The canvas has already changed by now, so a failed start is logged and the change still
      // counts as done.
      base::log_warn(kTarget, "the engine didn't reopen after a canvas change error={}", started.error().text);
    }
  }
  reopen_projector_windows(state, std::move(projectors));
  return {};
}

void apply_pending_canvas(StudioState& state) {
  if (!state.settings || !state.stage) return;
  const auto wanted = canvas_of(*state.settings);
  const auto rates = engine_rates_of(*state.settings);
  const auto& running = state.stage->services.engine;
  // Just the two rates that need a new engine are compared. A difference in true peak alone must
  // not cost a restart.
  const bool differs = wanted != state.stage->canvas || rates.sample_rate != running.sample_rate ||
                       rates.ntsc_rates != running.ntsc_rates;
  // While an output is busy nothing is touched; the difference remains, and a later call finds it
  // again.
  if (!differs || any_output_busy(state)) return;
  if (auto changed = apply_canvas_change(state, wanted, rates); !changed) {
    base::log_warn(kTarget, "the frame rate chosen while live couldn't be applied after the stream error={}",
                   changed.error());
  }
}

}  // namespace corvalith::studio
