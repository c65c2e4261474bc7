/*
 * Starts, stops, splits and reports the one recording held in StudioState::recording. Starting
 * picks a file name from the clock, then either attaches to a running stream's encoder or starts
 * an engine output with an encoder of its own; both ways end with the output in that slot and its
 * split limits set. While it runs, check_auto_split reads the engine's progress and, when a new
 * file is due, calls the same split function that an outside request uses. Stopping empties the
 * slot, stops the output, and only then hands the recording's files to the remux.
 */
#include "studio/host/outputs/recording_tasks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "studio/host/outputs/shared_encode_tasks.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/remux_job.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_size.hpp"
#include "studio/own_engine/output_tracks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// Local time to the second, with dashes in the time part (14-05-07) because some file systems
// don't allow colons in names. Two calls within one second give the same text, so callers that
// mustn't overwrite have to number the name.
std::string file_stamp() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

// The name in the folder for this second's recording; a taken name is numbered
// unless overwriting is allowed.
std::filesystem::path recording_path(const std::filesystem::path& folder, std::string_view ext,
                                     const StudioSettings& settings, bool overwrite) {
  const auto stem = file_stamp();
  auto path = folder / fmt::format("{}.{}", stem, ext);
  // Numbers start at 2: with "14-05-07.mkv" taken, the next try is "14-05-07 (2).mkv", or
  // "14-05-07_(2).mkv" when spaces are off. With overwriting allowed the loop never runs and the
  // plain name is returned.
  for (int n = 2; std::filesystem::exists(path) && !overwrite; ++n) {
    path = folder / fmt::format("{}{}({}).{}", stem, settings.record_spaces ? " " : "_", n, ext);
  }
  return path;
}

std::filesystem::path first_recording_path(const std::filesystem::path& folder, const StudioSettings& settings) {
  // The format is used without a dot, since recording_path puts one in; an empty setting falls
  // back to mkv.
  const std::string ext = settings.record_format.empty() ? "mkv" : settings.record_format;
  return recording_path(folder, ext, settings, settings.record_overwrite);
}

// The next file beside the current one, in its container. Never a taken name, even
// when overwriting is allowed: within one second that name is the recording's own
// current or earlier file.
std::filesystem::path next_recording_path(const std::filesystem::path& current, const StudioSettings& settings) {
  auto ext = current.extension().string();
  // extension() gives ".mkv" with its dot, and recording_path adds a dot too, so the first
  // character is dropped here.
  if (!ext.empty()) ext.erase(0, 1);
  return recording_path(current.parent_path(), ext.empty() ? std::string("mkv") : ext, settings, false);
}

// The engine's progress and status are both optional. A missing one reads as zero counts and not
// paused, so the answer has the same keys in every case.
json::Value status_of(const StudioOutput& output) {
  json::Value s = json::Value::object();
  const bool active = output.active();
  s["active"] = active;
  // The engine's own count of the current file and of the new files it began by itself.
  const auto progress = output.recording_progress();
  const auto engine = output.engine_status();
  s["paused"] = progress && progress->paused;
  s["bytes"] = progress ? progress->bytes : std::uint64_t{0};
  // Clamped before the cast: a count above 4294967295 stays at that maximum, where a bare cast
  // would wrap it to a small number.
  s["frames"] = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(engine ? engine->pictures_encoded : 0, std::numeric_limits<std::uint32_t>::max()));
  s["auto_splits"] = progress ? progress->auto_splits : std::uint32_t{0};
  s["file"] = output.file().string();
  // Measured on the steady clock, so a change of the system time during the recording doesn't
  // shift it.
  s["seconds"] = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - output.started_at()).count());
  if (auto failure = output.failure_text()) {
    s["error"] = std::string(texts::kRecordingStopped) + *failure + ".";
  } else {
    s["error"] = nullptr;
  }
  return s;
}

// Containers that a stopped recording is remuxed out of.
bool remuxed_to_mp4(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Lowercased so that ".MKV" matches too. The cast to unsigned char is needed because
  // std::tolower is undefined for negative char values, which bytes of a non-ASCII name can be.
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".ts" || ext == ".mkv" || ext == ".flv";
}

// The recording's files, oldest first: the file itself and every file of its folder
// with its extension written since the recording began. The files' last writes stand
// in for their creation, which the file system here doesn't keep.
std::vector<std::filesystem::path> recording_parts(const std::filesystem::path& file,
                                                   std::chrono::steady_clock::time_point started) {
  // A steady time can't be compared with file times, so the elapsed time is taken off the file
  // clock's present. A recording begun 90 seconds ago gives a cutoff 91 seconds back; the extra
  // second leaves room for coarse file times.
  const auto cutoff = std::filesystem::file_time_type::clock::now() -
                      std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
                          std::chrono::steady_clock::now() - started) -
                      std::chrono::seconds(1);
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
  std::error_code ec;
  // With the error code passed, a folder that can't be opened gives an empty walk, and the
  // recording's own file is still added below.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const auto& p = entry.path();
    if (p == file || p.extension() != file.extension()) continue;
    const auto written = entry.last_write_time(ec);
    if (!ec && written >= cutoff) found.emplace_back(written, p);
  }
  const auto written = std::filesystem::last_write_time(file, ec);
  // Added whatever its age, and with a default time when its own can't be read, so the returned
  // list is never empty.
  found.emplace_back(ec ? std::filesystem::file_time_type{} : written, file);
  // Pairs compare by time first and by path second, so files with equal times still come out in a
  // fixed order.
  std::ranges::sort(found);
  std::vector<std::filesystem::path> parts;
  for (auto& [when, p] : found) parts.push_back(std::move(p));
  return parts;
}

// The running main stream a recording could ride on: the Studio's own, else
// go-live's main encode group, with what it was started with and its frame rate.
struct StreamToShare {
  // Both references point into StudioState, so this struct must not outlive the stream output or
  // encode group it was made from.
  StudioOutput& output;
  const StreamRequest& profile;
  std::uint32_t fps = 0;
};

std::optional<StreamToShare> stream_to_share(StudioState& state, const StudioSettings& settings) {
  // The Studio's own stream is asked first, and needs its stored profile as well as an active
  // output; without the profile the search goes on to the encode groups.
  if (state.stream_output && state.stream_output->active() && state.stream_profile) {
    return StreamToShare{*state.stream_output, *state.stream_profile, settings.fps};
  }
  const auto main = state.encode_groups.find(std::string(golive::kMainEncodeGroup));
  // A main group that is absent, inactive or vertical offers nothing to share, and start_recording
  // then sets up a separate encoder.
  if (main == state.encode_groups.end() || !main->second.output.active() || main->second.vertical()) {
    return std::nullopt;
  }
  auto& group = main->second;
  const auto canvas_fps = state.stage ? state.stage->canvas.frame_rate : settings.fps;
  // The group's own frame rate counts when it has one; 0 means it follows the canvas. A quality of
  // 0 on a 60 fps canvas gives 60.
  return StreamToShare{group.output, group.profile, group.spec.quality.fps != 0 ? group.spec.quality.fps : canvas_fps};
}

}  // namespace

std::filesystem::path default_recording_folder(const StudioSettings& settings) {
  if (settings.record_folder && !settings.record_folder->empty()) return *settings.record_folder;
  // An empty variable is treated like an unset one, so it can't turn the folder into a bare
  // relative "Corvalith".
  if (const char* videos = std::getenv("XDG_VIDEOS_DIR"); videos != nullptr && *videos != '\0') {
    return std::filesystem::path(videos) / "Corvalith";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / "Videos" / "Corvalith";
  }
  // With neither variable set the path is relative, so it resolves against the process's working
  // directory.
  return std::filesystem::path("Movies") / "Corvalith";
}

std::expected<void, std::string> make_recording_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // The return value is ignored on purpose: it is false for a folder that already exists, which is
  // no failure. Only the error code decides.
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(texts::recordings_folder_failed(folder.string(), ec.message()));
  return {};
}

std::expected<json::Value, std::string> start_recording(StudioState& state) {
  // An active recording keeps its file and answers its status. One that is no longer active still
  // fills the slot, so it is dropped before a new one is set up.
  if (state.recording) {
    if (state.recording->active()) return status_of(*state.recording);
    state.recording.reset();
  }
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto folder = default_recording_folder(settings);
  // Made before the name is picked, because the path handed on below lies inside this folder.
  if (auto made = make_recording_folder(folder); !made) return std::unexpected(std::move(made.error()));
  const auto path = first_recording_path(folder, settings);

  // One encode for both when a stream runs and the settings allow it.
  if (auto stream = stream_to_share(state, settings)) {
    // A value here is the reason for a separate encoder: it is logged and control falls through to
    // the code after this block. No value means sharing, and a failure to share ends the start
    // without trying a separate encoder.
    if (auto apart = recording_apart_now(state, settings, stream->profile, stream->fps)) {
      base::log_info(kTarget, "the recording has its own encoder: {}", *apart);
    } else {
      auto shared = record_on_stream_encoder(*state.stage, stream->output, path);
      if (!shared) return std::unexpected(std::move(shared.error()));
      base::log_info(kTarget, "the Studio is recording file={}", path.string());
      state.recording.emplace(std::move(*shared));
      // check_auto_split reads the limits from the output, not from the settings, so they have to
      // be set on each of the two ways a recording starts. Later changes to the settings don't
      // reach it from here.
      state.recording->set_split_limits({settings.record_split_minutes, settings.record_split_mb});
      return status_of(*state.recording);
    }
  }

  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  // An encoder of its own: the recording's size and bitrate, not the stream's.
  const auto encoder = stream_output_params(settings, state.stream_adjustments);
  ziroraraz::OutputRequest request;
  apply_sound_tracks(request, settings.record_tracks, settings.audio_track_names, true);
  apply_output_size(request, encoder, state.stage->canvas.width, state.stage->canvas.height);
  request.video = output_video_encoder(encoder);
  request.sound_kbps = output_sound_kbps(encoder);
  // The slot is filled only after the engine accepted the output, so a refusal leaves
  // state.recording empty.
  auto id = (*engine)->start_output({.kind = ziroraraz::OutputTarget::Kind::Record, .path = path.string()}, request);
  if (!id) return std::unexpected(ziroraraz::to_text(id.error()));
  log_engine_draws(encoder, true);
  base::log_info(kTarget, "the Studio is recording file={}", path.string());
  state.recording.emplace(*engine, *id, path);
  state.recording->set_split_limits({settings.record_split_minutes, settings.record_split_mb});
  return status_of(*state.recording);
}

json::Value stop_recording(StudioState& state) {
  base::log_info(kTarget, "the recording's stop reached the main thread");
  // The state reads as not recording from here on, while the output itself lives in this local
  // slot until the function returns.
  auto slot = std::exchange(state.recording, std::nullopt);
  const auto settings = state.settings.value_or(studio_settings_default());
  if (!slot) return json::Value();
  // file() names the current part, which is the last one; the start time lets recording_parts find
  // the earlier ones beside it.
  const auto file = slot->file();
  const auto started = slot->started_at();
  // The stop has to come before the remux, which reads the finished files.
  slot->stop();
  if (settings.record_remux && remuxed_to_mp4(file)) {
    auto parts = recording_parts(file, started);
    if (auto started_remux = start_remux(parts); !started_remux) {
      base::log_warn(kTarget, "the recording wasn't remuxed to MP4 error={}", started_remux.error());
      // A remux that couldn't start is posted as a finished one with an error and no target, since
      // the stop itself answers null and can't carry the failure.
      set_remux_status(json::Value{{"from", file.string()},
                                   {"to", nullptr},
                                   {"percent", 0.0},
                                   {"done", true},
                                   {"error", started_remux.error()}});
    }
  }
  return json::Value();
}

json::Value recording_status(const StudioState& state) {
  if (!state.recording) return json::Value();
  auto s = status_of(*state.recording);
  std::error_code ec;
  auto folder = state.recording->file().parent_path();
  // The free space can only be asked of an existing path, so a vanished folder is replaced by its
  // nearest existing parent. The walk ends at the root, which is its own parent, or at an empty
  // relative path.
  while (!folder.empty() && !std::filesystem::exists(folder, ec) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  const auto space = std::filesystem::space(folder, ec);
  // Whole mebibytes, rounded down; 0 stands for a failed query as well as for a full disk.
  s["disk_free_mb"] = ec ? 0ULL : static_cast<std::uint64_t>(space.available / (1024 * 1024));
  return s;
}

std::expected<void, std::string> set_recording_paused(StudioState& state, bool paused) {
  if (!state.recording || !state.stage) return std::unexpected(std::string(texts::kNothingRecording));
  auto engine = state.stage->engine.read();
  // Both the read and the engine pointer inside it can be empty; either one answers the same as
  // having no recording.
  if (!engine || !**engine) return std::unexpected(std::string(texts::kNothingRecording));
  if (auto r = (**engine)->pause_recording(state.recording->id(), paused); !r) {
    return std::unexpected(ziroraraz::to_text(r.error()));
  }
  return {};
}

std::expected<void, std::string> add_chapter(StudioState& state, const std::string& title) {
  if (!state.recording || !state.stage) return std::unexpected(std::string(texts::kNothingRecording));
  auto engine = state.stage->engine.read();
  if (!engine || !**engine) return std::unexpected(std::string(texts::kNothingRecording));
  if (auto r = (**engine)->add_chapter_mark(state.recording->id(), title); !r) {
    const auto why = ziroraraz::to_text(r.error());
    // The engine's text may already end in a full stop, so one is added only when it is missing.
    return std::unexpected(fmt::format("The chapter mark couldn't be added: {}{}", why, why.ends_with('.') ? "" : "."));
  }
  return {};
}

bool auto_split_due(const ziroraraz::RecordingProgress& progress, RecordingLimits limits,
                    std::chrono::seconds in_file) {
  // Checked before the engine's own wish and the limits: a split that was already asked for must
  // not be asked for again on each check until it takes effect.
  if (progress.failure || progress.next_file_waiting) return false;
  if (progress.new_file_wanted) return true;
  // A limit of 0 is off. With 15 minutes the file is due at 900 seconds and not at 899; the
  // product is worked out in 64 bits so that a large setting can't overflow.
  if (limits.split_minutes != 0 && in_file.count() >= std::int64_t{limits.split_minutes} * 60) return true;
  // Same rule for size: a setting of 2 is reached at 2 * 1048576 = 2097152 bytes.
  return limits.split_mb != 0 && progress.bytes >= std::uint64_t{limits.split_mb} * kMebibyte;
}

std::expected<void, std::string> split_recording_file(StudioState& state) {
  if (!state.recording) return std::unexpected(std::string(texts::kNothingRecording));
  const auto settings = state.settings.value_or(studio_settings_default());
  // The name comes from the current file, so the new part stays in its folder and container even
  // if those settings have changed since the start.
  return state.recording->split_to_new_file(next_recording_path(state.recording->file(), settings));
}

void check_auto_split(StudioState& state, std::chrono::steady_clock::time_point now) {
  if (!state.recording) return;
  auto& recording = *state.recording;
  const auto progress = recording.recording_progress();
  if (!progress) return;
  // Time in the current file, not in the whole recording, so the limit counts afresh for each
  // part.
  const auto in_file = std::chrono::duration_cast<std::chrono::seconds>(now - recording.file_started_at());
  if (!auto_split_due(*progress, recording.split_limits(), in_file)) return;
  auto split = split_recording_file(state);
  // Only the first failure of a row is logged, as the flag still holds the previous check's result
  // here. It is updated afterwards, and a success clears it, so a later failure is logged again.
  if (!split && !recording.auto_split_failing()) {
    base::log_warn(kTarget, "the recording couldn't go on in a new file: {}", split.error());
  }
  recording.set_auto_split_failing(!split.has_value());
}

}  // namespace corvalith::studio
