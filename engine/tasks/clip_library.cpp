/*
 * Finds the clips folder, lists its clips and turns a clip id into a path for the tasks that work
 * on a clip. The folder and the files being recorded are both asked of the Studio host, and a host
 * that cannot answer leads to a fallback folder and an empty list of recordings. Files being
 * recorded are kept out of the listing and refused by resolve_clip. Disk work runs through
 * spawn_blocking, so the coroutines do not hold up their executor while files are read.
 */
#include "engine/tasks/clip_library.hpp"

#include <algorithm>
#include <utility>

#include "base/async/blocking.hpp"
#include "base/json/form.hpp"
#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/addresses.hpp"
#include "engine/clips/clip_files.hpp"
#include "engine/ffmpeg/find_ffmpeg.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

// Ties each JSON name to its member. The names are what readers of the JSON see, so renaming a
// member need not change them.
CORVALITH_JSON_RECORD_FORM(ClipsView, "ClipsView", json::field("folder", &ClipsView::folder),
                           json::field("ffmpeg_ready", &ClipsView::ffmpeg_ready),
                           json::field("youtube_connected", &ClipsView::youtube_connected),
                           json::field("clips", &ClipsView::clips))

namespace {

std::filesystem::path data_clips(const Engine& engine) {
  return engine.addresses().data_folder().value_or(std::filesystem::path()) / "Clips";
}

ActionError internal_error() {
  return ActionError{.message = "Something went wrong inside Corvalith.", .code = "internal", .status = 500};
}

// Takes the engine by reference, so the caller's EngineRef must outlive the await; the callers
// here keep it in their own coroutine frame. No host and a failed status both give an empty list,
// which means that nothing is treated as being recorded.
async::Task<std::vector<std::filesystem::path>> recording_paths(const EngineRef& engine) {
  auto host = studio_host_or_unavailable(*engine);
  if (!host) co_return std::vector<std::filesystem::path>{};
  auto asking = (*host)->recording_status();
  auto status = co_await std::move(asking);
  if (!status) co_return std::vector<std::filesystem::path>{};
  co_return recording_files_from_status(*status);
}

}  // namespace

// Tries the folder set by the user, then the host's default, then "Clips" in the data folder. The
// flag is true only for the first. A setting of nothing but whitespace counts as not set.
async::Task<ClipsFolder> clips_folder(const EngineRef& engine) {
  auto host = studio_host_or_unavailable(*engine);
  if (!host) co_return ClipsFolder{data_clips(*engine), false};
  auto asking = (*host)->settings();
  auto settings = co_await std::move(asking);
  if (!settings) co_return ClipsFolder{data_clips(*engine), false};
  if (settings->record_folder && !base::trim(*settings->record_folder).empty()) {
    co_return ClipsFolder{std::filesystem::path(*settings->record_folder), true};
  }
  if (!settings->record_folder_default.empty()) {
    co_return ClipsFolder{std::filesystem::path(settings->record_folder_default), false};
  }
  co_return ClipsFolder{data_clips(*engine), false};
}

std::vector<std::filesystem::path> recording_files_from_status(const json::Value& status) {
  std::vector<std::filesystem::path> paths;
  // Paths in a status that is not active are ignored, so a finished recording does not block its
  // clip.
  if (!json::flag_of(&status, "active")) return paths;
  if (const auto* file = json::member(status, "file"); file && file->is_string()) {
    paths.emplace_back(file->get<std::string>());
  }
  // Both "file" and "files" are read, and a path named in both appears twice, which does no harm
  // to the comparisons made with it. Entries that are not strings are skipped.
  if (const auto* files = json::member(status, "files"); files && files->is_array()) {
    for (const auto& f : *files) {
      if (f.is_string()) paths.emplace_back(f.get<std::string>());
    }
  }
  return paths;
}

async::Task<std::expected<std::filesystem::path, ActionError>> resolve_clip(EngineRef engine, std::string id) {
  auto recordings = recording_paths(engine);
  const auto recording = co_await std::move(recordings);
  std::set<std::string> names;
  for (const auto& p : recording) names.insert(p.filename().string());
  // The check by name comes first, as it needs neither the folder nor the disk.
  if (auto free = ensure_not_recording(names, id); !free) co_return std::unexpected(std::move(free.error()));
  auto finding = clips_folder(engine);
  const ClipsFolder folder = co_await std::move(finding);
  auto job = [folder = folder.path, id, recording]() -> std::expected<std::filesystem::path, ActionError> {
    auto found = find_clip_file(folder, id);
    if (!found) return found;
    // Compares the file found with each recording as files, which the check by name alone cannot
    // do. It touches the disk and so belongs in the blocking job.
    for (const auto& r : recording) {
      if (same_file(*found, r)) return std::unexpected(clip_in_use_error());
    }
    return found;
  };
  auto looking = async::spawn_blocking(std::move(job));
  auto looked = co_await std::move(looking);
  // Two layers of failure: the outer one means the blocking job itself gave no result and becomes
  // a 500, while the inner one is the job's own answer and is passed on as it is.
  if (!looked) {
    co_return std::unexpected(internal_error());
  }
  co_return std::move(*looked);
}

async::Task<std::expected<ClipsView, ActionError>> list_clips(EngineRef engine, std::string search) {
  auto finding = clips_folder(engine);
  const ClipsFolder folder = co_await std::move(finding);
  // The folder's path may hold bytes that are not UTF-8, and the view goes out as JSON, so it is
  // converted first.
  ClipsView view{.folder = base::to_valid_utf8(folder.path.string()),
                 .ffmpeg_ready = find_ffmpeg(engine->addresses().data_folder()).has_value(),
                 .youtube_connected = engine->connectors().connector_for(core::Platform::Youtube) != nullptr};
  auto recordings = recording_paths(engine);
  const auto recording = co_await std::move(recordings);
  auto job = [folder = folder.path, search = std::move(search)] { return scan_clips(folder, search); };
  auto scanning = async::spawn_blocking(std::move(job));
  auto scanned = co_await std::move(scanning);
  if (!scanned) {
    co_return std::unexpected(internal_error());
  }
  if (!*scanned) co_return std::unexpected(std::move(scanned->error()));
  for (auto& clip : **scanned) {
    // Matched by file name alone, so a clip is also left out when a recording of the same name is
    // being written to another folder.
    const bool recorded =
        std::ranges::any_of(recording, [&](const auto& r) { return r.filename().string() == clip.id; });
    if (!recorded) view.clips.push_back(std::move(clip));
  }
  co_return view;
}

// Gives callers either a path to run or an error ready to return, with a hint on how to get
// FFmpeg. list_clips asks find_ffmpeg itself, because there a missing FFmpeg is a fact to show and
// not a failure.
std::expected<std::filesystem::path, ActionError> require_ffmpeg(const Engine& engine) {
  auto ffmpeg = find_ffmpeg(engine.addresses().data_folder());
  if (!ffmpeg) {
    return std::unexpected(action_error_unprocessable("ffmpeg_missing", "Corvalith needs FFmpeg for this.",
                                                      "Get FFmpeg in Settings (it's free), then try again."));
  }
  return std::move(*ffmpeg);
}

}  // namespace corvalith::engine
