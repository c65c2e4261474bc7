#include "studio/host/outputs/replay_tasks.hpp"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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
#include "ziroraraz/encode/output_pipeline.hpp"
#include "ziroraraz/encode/recording/replay_save.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

json::Value active_answer(bool active) {
  json::Value out = json::Value::object();
  out["active"] = active;
  return out;
}

bool working(const std::optional<StudioOutput>& replay) { return replay && !replay->failure_text(); }

std::filesystem::path replay_file(const ReplayRequest& request, const StudioState& state) {
  NamingVideoInfo video;
  if (state.stage) {
    video.canvas_width = video.output_width = state.stage->canvas.width;
    video.canvas_height = video.output_height = state.stage->canvas.height;
    video.fps = state.stage->canvas.frame_rate;
  }
  return recording_file_name(video, RecordingNameSettings{.folder = request.folder.string(),
                                                          .name_pattern = request.name_pattern,
                                                          .format = request.format,
                                                          .rescale = {},
                                                          .allow_spaces = request.spaces,
                                                          .overwrite = false});
}

// The write goes on alone: the window's thread never waits for the disk.
std::expected<void, std::string> write_in_background(ziroraraz::ReplaySnapshot snapshot, std::filesystem::path file) {
  auto job = [snapshot = std::move(snapshot), file = std::move(file)]() mutable {
    ::pthread_setname_np(::pthread_self(), "corvalith-replay-save");
    if (auto saved = ziroraraz::save_replay_file(std::move(snapshot), file.string()); !saved) {
      const auto error = ziroraraz::to_text(saved.error());
      base::log_warn(kTarget, "the replay wasn't saved error={} file={}", error, file.string());
      set_last_replay_error(error);
      return;
    }
    set_last_replay_file(file);
  };
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("The replay couldn't be saved: ") + e.what());
  }
  return {};
}

struct LastReplay {
  std::mutex lock;
  std::optional<std::filesystem::path> file;
  std::optional<std::string> error;
};

LastReplay& last_replay() {
  static LastReplay cell;
  return cell;
}

}  // namespace

std::optional<std::filesystem::path> last_replay_file() {
  auto& cell = last_replay();
  std::lock_guard guard(cell.lock);
  return cell.file;
}

void set_last_replay_file(std::filesystem::path file) {
  auto& cell = last_replay();
  std::lock_guard guard(cell.lock);
  cell.file = std::move(file);
}

std::optional<std::string> last_replay_error() {
  auto& cell = last_replay();
  std::lock_guard guard(cell.lock);
  return cell.error;
}

void set_last_replay_error(std::optional<std::string> error) {
  auto& cell = last_replay();
  std::lock_guard guard(cell.lock);
  cell.error = std::move(error);
}

ReplayRequest replay_request(const StudioSettings& settings) {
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
    return active_answer(false);
  }
  if (working(state.replay_buffer)) return active_answer(true);
  state.replay_buffer.reset();
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto request = replay_request(settings);
  if (auto made = make_recording_folder(request.folder); !made) return std::unexpected(std::move(made.error()));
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
  set_last_replay_error(std::nullopt);  // a new buffer starts without an earlier one's failed save
  state.replay_buffer.emplace(*engine, *id);
  return active_answer(true);
}

std::expected<json::Value, std::string> save_replay_buffer(StudioState& state) {
  if (!working(state.replay_buffer) || !state.stage) return std::unexpected(std::string(texts::kReplayBufferOff));
  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  auto snapshot = (*engine)->save_replay(state.replay_buffer->id());
  if (!snapshot) return std::unexpected(ziroraraz::to_text(snapshot.error()));
  const auto request = replay_request(state.settings.value_or(studio_settings_default()));
  if (auto started = write_in_background(std::move(*snapshot), replay_file(request, state)); !started) {
    return std::unexpected(started.error());
  }
  json::Value out = json::Value::object();
  out["file"] = nullptr;
  return out;
}

}  // namespace corvalith::studio
