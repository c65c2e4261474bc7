/*
 * Turns the replay buffer on and off and starts saves of what it holds. Both tasks take their
 * options from replay_request: turning on uses the tracks, encoder and limits, while a save uses
 * the folder, name pattern and format. Settings are read again at each save, so a new name or
 * format applies without restarting the buffer. A save ends here once its writer is started; its
 * outcome arrives later in the shared ReplaySaveStatus, which each new buffer replaces.
 */
#include "studio/host/outputs/replay_tasks.hpp"

#include <memory>
#include <utility>

#include "base/log.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/kinds/recording_names.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_size.hpp"
#include "studio/own_engine/output_tracks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/services/replay_save.hpp"
#include "ziroraraz/encode/output_pipeline.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

json::Value active_answer(bool active) {
  json::Value out = json::Value::object();
  out["active"] = active;
  return out;
}

// A buffer that failed still fills its slot but counts as off: saves are refused, and turning it
// on again replaces it.
bool working(const std::optional<StudioOutput>& replay) { return replay && !replay->failure_text(); }

std::filesystem::path replay_file(const ReplayRequest& request, const StudioState& state) {
  NamingVideoInfo video;
  // The canvas feeds the parts of the name pattern that tell of the picture; without a stage the
  // defaults stay.
  if (state.stage) {
    video.canvas_width = video.output_width = state.stage->canvas.width;
    video.canvas_height = video.output_height = state.stage->canvas.height;
    video.fps = state.stage->canvas.frame_rate;
  }
  // Overwriting is off here whatever the recording settings allow.
  return recording_file_name(video, RecordingNameSettings{.folder = request.folder.string(),
                                                          .name_pattern = request.name_pattern,
                                                          .format = request.format,
                                                          .rescale = {},
                                                          .allow_spaces = request.spaces,
                                                          .overwrite = false});
}

}  // namespace

ReplayRequest replay_request(const StudioSettings& settings) {
  // Tracks, folder and spaces are the recordings' settings, so clips match recordings; only the
  // format, length and memory limit are the buffer's own.
  return {.folder = default_recording_folder(settings),
          .name_pattern = "Replay " + settings.record_name,
          .format = settings.replay_format,
          .tracks = settings.record_tracks,
          .encoder = recording_encoder_params(settings),
          .seconds = settings.replay_seconds,
          .megabytes = settings.replay_mb == 0 ? 512U : settings.replay_mb,
          .spaces = settings.record_spaces};
}

std::expected<json::Value, std::string> set_replay_buffer(StudioState& state, bool on) {
  if (!on) {
    state.replay_buffer.reset();
    state.replay_saves.reset();
    return active_answer(false);
  }
  if (working(state.replay_buffer)) return active_answer(true);
  // Only a failed buffer can be left at this point. It goes before the checks below, so an error
  // there leaves the slot empty.
  state.replay_buffer.reset();
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto request = replay_request(settings);
  if (auto made = make_recording_folder(request.folder); !made) return std::unexpected(std::move(made.error()));
  // From 5 seconds to 6 hours (6 * 3600 = 21600), both ends included. Checked before the engine is
  // asked, so a refusal starts no output.
  if (request.seconds < 5 || request.seconds > 21600) return std::unexpected(std::string(texts::kReplaySeconds));

  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  // The buffer keeps what a recording would have written: its quality and its size.
  ziroraraz::OutputRequest output;
  apply_sound_tracks(output, request.tracks, {}, false);
  apply_output_size(output, request.encoder, state.stage->canvas.width, state.stage->canvas.height);
  output.video = output_video_encoder(request.encoder);
  output.sound_kbps = output_sound_kbps(request.encoder);
  auto id = (*engine)->start_output(
      {.kind = ziroraraz::OutputTarget::Kind::Replay, .seconds = request.seconds, .megabytes = request.megabytes},
      output);
  if (!id) return std::unexpected(ziroraraz::to_text(id.error()));
  base::log_info(kTarget, "the Studio's replay buffer is on seconds={}", request.seconds);
  state.replay_buffer.emplace(*engine, *id);
  // A new buffer starts without an earlier one's saves.
  state.replay_saves = std::make_shared<ReplaySaveStatus>();
  return active_answer(true);
}

std::expected<json::Value, std::string> save_replay_buffer(StudioState& state) {
  if (!working(state.replay_buffer) || !state.stage) return std::unexpected(std::string(texts::kReplayBufferOff));
  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  // The kept packets are taken now, so what plays after this call isn't in the clip. Errors
  // answered from here on concern the snapshot or starting the writer; a failed write shows up
  // only in replay_saves.
  auto snapshot = (*engine)->save_replay(state.replay_buffer->id());
  if (!snapshot) return std::unexpected(ziroraraz::to_text(snapshot.error()));
  const auto request = replay_request(state.settings.value_or(studio_settings_default()));
  if (!state.replay_saves) state.replay_saves = std::make_shared<ReplaySaveStatus>();
  if (auto started = start_replay_save(std::move(*snapshot), replay_file(request, state), state.replay_saves);
      !started) {
    return std::unexpected(started.error());
  }
  json::Value out = json::Value::object();
  // Null because the file isn't written yet when this answers.
  out["file"] = nullptr;
  return out;
}

}  // namespace corvalith::studio
