/*
 * Records single sources to files of their own, beside the Studio's main recording. Starting one
 * finds or builds a scene that shows the source, starts an engine output on it and keeps a record
 * in state.source_recordings; the split check and the stop work from that record. A scene built
 * for the purpose belongs to the recording and is removed with it, while a scene of the collection
 * is only used. The split check is handed the time and has to be called again and again while
 * recordings run.
 */
#include "studio/host/outputs/source_recording_tasks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/log.hpp"
#include "studio/bridge/solo_scenes.hpp"
#include "studio/document/lookups.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/kinds/encoder_settings.hpp"
#include "studio/kinds/recording_names.hpp"
#include "studio/lifecycle/canvas_change.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/output_encoder.hpp"
#include "studio/own_engine/output_tracks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
// How long a source is given to show its first picture, and how often it is asked.
constexpr auto kPictureSizeWait = std::chrono::seconds(1);
constexpr std::string_view kNotFileNameSafe = "/\\*:?\"<>|";

// Gives the list's end when the source has no recording. Callers erase through the iterator, after
// which it must not be used.
std::vector<SourceRecording>::iterator find_recording(StudioState& state, const std::string& source) {
  return std::ranges::find(state.source_recordings, source, &SourceRecording::source);
}

// Stops the output before the scene that frames it goes.
void end_recording(SourceRecording& r) {
  // The engine handle is copied first, so removing the scene doesn't depend on what the output
  // still holds after stop().
  auto engine = r.output.engine();
  r.output.stop();
  if (engine && r.framing_scene) engine->remove_scene(*r.framing_scene);
}

// `made` decides who owns the scene: true means it has to be removed again, on a failed start as
// well as at the end. The sides default to 2, the smallest that even_side gives.
struct Framing {
  std::string scene;
  bool made = false;  // an engine scene of its own, removed after the recording
  std::uint32_t width = 2;
  std::uint32_t height = 2;
};

// A scene records whole at the canvas size; any other source is framed alone in a
// scene of the engine's own, at the size of its picture (the canvas's when none
// comes within a second).
std::expected<Framing, std::string> frame_source(Stage& stage, ziroraraz::MediaEngine& engine,
                                                 const std::string& source) {
  if (main_scene_index(stage, source)) {
    return Framing{source, false, even_side(stage.canvas.width), even_side(stage.canvas.height)};
  }
  // This can hold the caller up for the whole wait. No entry at all is an error, while an entry
  // without a picture size goes on with the canvas's.
  const auto entry = entry_with_picture(engine, source, kPictureSizeWait);
  if (!entry) return std::unexpected(fmt::format("Corvalith's own engine can't show \"{}\" yet.", source));
  const auto size = entry->picture_size.value_or(std::pair{stage.canvas.width, stage.canvas.height});
  // U+0001 keeps the name apart from every scene a collection can hold, and the
  // words from the scene that shows the source alone for the virtual camera.
  Framing framing{fmt::format("\x01Corvalith: {} recorded on its own", source), true, even_side(size.first),
                  even_side(size.second)};
  // The scene has to be in the engine before the output is started, as the request refers to it by
  // name.
  put_framing_scene(engine, framing.scene, entry->id, framing.width, framing.height);
  return framing;
}

json::Value file_answer(const std::filesystem::path& file) { return json::Value{{"file", file.string()}}; }

// Both sizes go into the naming: the canvas's and the recorded one, which differ when the source
// is framed at its picture's size.
std::filesystem::path source_file_path(const Stage& stage, const StudioSettings& settings,
                                       const std::filesystem::path& folder, std::string_view source,
                                       std::uint32_t width, std::uint32_t height, bool overwrite) {
  const auto& canvas = stage.canvas;
  return recording_file_name(
      NamingVideoInfo{canvas.width, canvas.height, width, height, canvas.frame_rate},
      RecordingNameSettings{.folder = folder.string(),
                            .name_pattern = source_file_stem(source) + " " + settings.record_name,
                            .format = settings.record_format,
                            .allow_spaces = settings.record_spaces,
                            .overwrite = overwrite});
}

}  // namespace

// Replaces each unsafe character by a dash and keeps the length, so "Cam: A/B" becomes "Cam- A-B".
// The listed characters are all ASCII, so the bytes of other UTF-8 letters stay as they are.
// Different names can end up the same: "a/b" and "a:b" both give "a-b".
std::string source_file_stem(std::string_view source) {
  std::string stem(source);
  for (auto& ch : stem) {
    if (kNotFileNameSafe.find(ch) != std::string_view::npos) ch = '-';
  }
  return stem;
}

// Raises to 2 first, then clears the lowest bit: 0 and 1 give 2, 3 gives 2, and 1081 gives 1080.
std::uint32_t even_side(std::uint32_t side) { return std::max<std::uint32_t>(side, 2) & ~1U; }

// The folder, the encoder and the engine are checked before the source is framed, so those
// failures leave no scene behind; from the framing on, a failure must undo it.
std::expected<json::Value, std::string> start_source_recording(StudioState& state, const std::string& source) {
  if (auto found = find_recording(state, source); found != state.source_recordings.end()) {
    // Starting a source that is already being recorded changes nothing and answers with the
    // running file. A record whose output has ended is cleared away first, so the list holds one
    // record for a source.
    if (found->output.active()) return file_answer(found->output.file());
    end_recording(*found);
    state.source_recordings.erase(found);
  }
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto folder = default_recording_folder(settings);
  if (auto made = make_recording_folder(folder); !made) return std::unexpected(std::move(made.error()));
  const auto encoder = recording_encoder_params(settings);
  if (auto refused = check_encoder_support(encoder.encoder)) {
    return std::unexpected(std::move(*refused));
  }

  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  auto framing = frame_source(*state.stage, **engine, source);
  if (!framing) return std::unexpected(std::move(framing.error()));
  const auto path = source_file_path(*state.stage, settings, folder, source, framing->width, framing->height,
                                     settings.record_overwrite);

  ziroraraz::OutputRequest request;
  request.scene = framing->scene;
  request.width = framing->width;
  request.height = framing->height;
  request.source_alone = true;
  // The recording's quality, never the stream's; the size is the source's own.
  request.video = output_video_encoder(encoder);
  request.sound_kbps = output_sound_kbps(encoder);
  apply_sound_tracks(request, settings.record_tracks, settings.audio_track_names, true);
  auto id = (*engine)->start_output({.kind = ziroraraz::OutputTarget::Kind::Record, .path = path.string()}, request);
  if (!id) {
    // No record exists yet that would remove the scene later, so it goes here; a scene of the
    // collection stays.
    if (framing->made) (*engine)->remove_scene(framing->scene);
    return std::unexpected(ziroraraz::to_text(id.error()));
  }
  base::log_info(kTarget, "the Studio is recording a source on its own source={} file={}", source, path.string());
  SourceRecording recording{StudioOutput(*engine, *id, path), source, std::nullopt, framing->width, framing->height};
  // Left empty for a scene of the collection, which end_recording must not remove.
  if (framing->made) recording.framing_scene = framing->scene;
  // The limits are kept with the output, where check_source_recording_splits reads them.
  recording.output.set_split_limits({settings.record_split_minutes, settings.record_split_mb});
  state.source_recordings.push_back(std::move(recording));
  return file_answer(path);
}

void check_source_recording_splits(StudioState& state, std::chrono::steady_clock::time_point now) {
  if (!state.stage) return;
  // Read on each pass, so the next file's name and format follow the settings of the moment, while
  // its folder and size stay those of the recording.
  const auto settings = state.settings.value_or(studio_settings_default());
  for (auto& r : state.source_recordings) {
    const auto progress = r.output.recording_progress();
    if (!progress) continue;
    // Cut down to whole seconds, so 59.9 seconds in the file count as 59.
    const auto in_file = std::chrono::duration_cast<std::chrono::seconds>(now - r.output.file_started_at());
    if (!auto_split_due(*progress, r.output.split_limits(), in_file)) continue;
    // Never a taken name: within one second that is the recording's own file.
    const auto next =
        source_file_path(*state.stage, settings, r.output.file().parent_path(), r.source, r.width, r.height, false);
    auto split = r.output.split_to_new_file(next);
    // Warns on the first failure only. The flag set below silences the repeats while each later
    // pass tries again, and a split that works clears it, so a new failure is logged again.
    if (!split && !r.output.auto_split_failing()) {
      base::log_warn(kTarget, "a source recording couldn't go on in a new file source={} error={}", r.source,
                     split.error());
    }
    r.output.set_auto_split_failing(!split.has_value());
  }
}

json::Value stop_source_recording(StudioState& state, const std::string& source) {
  if (auto found = find_recording(state, source); found != state.source_recordings.end()) {
    // Moved out before the erase, since ending the recording still needs its output and its
    // scene's name.
    auto ending = std::move(*found);
    state.source_recordings.erase(found);
    end_recording(ending);
  }
  // Comes after the output has stopped and left the list, and runs even when the source had no
  // recording.
  apply_pending_canvas(state);
  return json::Value{{"file", nullptr}};
}

}  // namespace corvalith::studio
