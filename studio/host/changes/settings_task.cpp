/*
 * Takes a new settings document into the running Studio and collects notes about whatever has to
 * wait. It goes in three stages: the canvas and engine rates, which can fail and put the old
 * settings back; then the encoders, where running outputs get a new bitrate in place; then the
 * save and the projector refresh. The save comes after the only step that can fail, so a refused
 * canvas never reaches the profile.
 */
#include "studio/host/changes/settings_task.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/open_projectors.hpp"
#include "studio/lifecycle/studio_saves.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kNextStream = "The next stream uses the new settings.";

// The main stream runs either as the single stream output or as encode groups, so both are asked.
// Vertical groups don't count.
bool main_stream_active(const StudioState& s) {
  if (s.stream_output && s.stream_output->active()) return true;
  return std::ranges::any_of(s.encode_groups,
                             [](const auto& g) { return !g.second.vertical() && g.second.output.active(); });
}

// The percentage is held to 10 to 100 and the result to at least 300 kbps: 6000 at 70 gives 4200,
// while 2000 at 10 gives 200 and is raised to 300.
std::uint32_t auto_quality_kbps(std::uint32_t kbps, bool on, std::uint8_t pct) {
  if (!on) return kbps;
  const auto p = std::clamp<std::uint32_t>(pct, 10, 100);
  return std::max<std::uint32_t>(kbps * p / 100, 300);
}

void set_running_bitrate(StudioOutput& output, std::uint32_t kbps) {
  // A fixed-rate encoder keeps its bitrate: the next stream takes the new one.
  (void)output.set_bitrate(kbps);
}

}  // namespace

std::expected<SettingsNotes, std::string> apply_settings_task(StudioState& state,
                                                              const std::filesystem::path& data_folder,
                                                              StudioSettings settings) {
  SettingsNotes notes;
  // Kept for two uses: to put back if the canvas change fails, and to find below what differs for
  // the encoders.
  const std::optional<StudioSettings> old = state.settings;
  state.settings = settings;
  const bool streaming = main_stream_active(state);

  if (state.stage) {
    Stage& stage = *state.stage;
    const Canvas wanted = canvas_of(settings);
    const auto rates = engine_rates_of(settings);
    const bool same_size = wanted.width == stage.canvas.width && wanted.height == stage.canvas.height;
    const bool same_fps = wanted.frame_rate == stage.canvas.frame_rate;
    const auto restart_note = restart_notice(stage.services.engine, settings);
    const bool on = any_output_busy(state);
    bool restart = false;
    // While streaming, a new frame rate alone lands here too. A higher one gets its own note about
    // the stream's end; a lower one adds none at this point.
    if (same_size && (same_fps || streaming)) {
      if (!on && restart_note) {
        restart = true;
      } else if (streaming && wanted.frame_rate > stage.canvas.frame_rate) {
        notes.push_back(fmt::format("The stream goes up to {} fps once it ends.", wanted.frame_rate));
      }
    } else if (!on) {
      restart = true;
    } else {
      notes.emplace_back(
          "The new size and frame rate apply once streaming, recording, replay, NDI and the virtual camera are off.");
    }
    if (restart) {
      if (auto changed = apply_canvas_change(state, wanted, rates); !changed) {
        state.settings = old;
        return std::unexpected(std::move(changed.error()));
      }
    }
    // Asked again rather than reusing restart_note, since a restart just made may have settled it.
    // What is still reported needs the user's attention.
    if (auto still = restart_notice(stage.services.engine, settings)) notes.push_back(std::move(*still));
    if (auto sound = apply_sound_settings(stage, rates); !sound) {
      notes.push_back(fmt::format("Monitoring couldn't start on those speakers: {}", sound.error()));
    }
  }

  if (old) {
    const auto before = output_encoder_params(*old, state.stream_adjustments, state.auto_quality_on,
                                              state.auto_quality_pct);
    const auto after = output_encoder_params(settings, state.stream_adjustments, state.auto_quality_on,
                                             state.auto_quality_pct);
    auto encode_of = [](EncoderSettings e) {
      e.video_kbps = 0;  // a bitrate alone changes in place below
      return e;
    };
    // The frame rate is compared separately from the encoder settings. With the bitrates zeroed on
    // both sides, a change of bitrate alone doesn't announce the next stream.
    const bool changed = encode_of(before) != encode_of(after) || old->fps != settings.fps;
    // The running encoder can't take a new codec, key frames or frame rate: only its bitrate.
    if (streaming && changed) notes.emplace_back(kNextStream);
    if (streaming && old->audio_kbps != settings.audio_kbps) {
      notes.emplace_back("The new sound bitrate starts with the next stream.");
    }
    if (old->video_kbps != settings.video_kbps) {
      if (state.stream_output) {
        set_running_bitrate(*state.stream_output, after.video_kbps);
        if (state.stream_profile) state.stream_profile->encoder.video_kbps = after.video_kbps;
      }
      if (state.vertical_stream_output) {
        // The vertical stream starts from the plain setting, without the main stream's
        // adjustments.
        set_running_bitrate(*state.vertical_stream_output,
                            auto_quality_kbps(settings.video_kbps, state.auto_quality_on, state.auto_quality_pct));
      }
      if (auto main = state.encode_groups.find("main"); main != state.encode_groups.end()) {
        RunningGroup& group = main->second;
        // A fitted group never goes above its fitted rate. With 8000 set, 6000 fitted and a
        // reduction to 50 percent, it runs at 3000.
        const auto base = group.fitted ? std::min(settings.video_kbps, group.fitted_kbps) : settings.video_kbps;
        const auto kbps = auto_quality_kbps(base, group.reduced, group.quality_pct);
        set_running_bitrate(group.output, kbps);
        group.profile.encoder.video_kbps = kbps;
      }
    }
  }

  // With no profile open, the path comes from the library in the data folder.
  const auto path = state.profile_path ? *state.profile_path : profile_file_of(data_folder, read_studio_library(data_folder));
  save_studio_json(path, json::to_value(settings));
  refresh_projector_windows(state);
  save_projectors(state, data_folder);
  return notes;
}

}  // namespace corvalith::studio
