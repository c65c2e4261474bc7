/*
 * Starts, stops, pauses and reports the Studio's recording, kept in state.recording, where an
 * empty slot means there is none. Starting picks a folder and a file name, asks the media engine
 * for a record output and stores its id with the path; pausing and chapter marks use that id to
 * reach the same output. An output that is no longer active stays in the slot, so its failure text
 * can still be read, until the next start or a stop clears it.
 */
#include "studio/host/recording_tasks.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

// Local time as a file name stem, with hyphens instead of colons between hours, minutes and
// seconds. The text has 19 characters, so the 32 bytes also hold the terminator.
std::string file_stamp() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

// The first free name in the folder for this second's recording.
std::filesystem::path recording_path(const std::filesystem::path& folder, const StudioSettings& settings) {
  const auto stem = file_stamp();
  const std::string ext = settings.record_format.empty() ? "mkv" : settings.record_format;
  auto path = folder / fmt::format("{}.{}", stem, ext);
  // With overwriting on, the first name is kept even when that file exists. Otherwise counting
  // starts at 2: for a stem S, a taken S.mkv leads to "S (2).mkv", or to "S_(2).mkv" with
  // record_spaces off.
  for (int n = 2; std::filesystem::exists(path) && !settings.record_overwrite; ++n) {
    path = folder / fmt::format("{}{}({}).{}", stem, settings.record_spaces ? " " : "_", n, ext);
  }
  return path;
}

json::Value status_of(const StudioOutput& output) {
  json::Value s = json::Value::object();
  const bool active = output.active();
  s["active"] = active;
  s["file"] = output.file().string();
  s["seconds"] = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - output.started_at()).count());
  if (auto failure = output.failure_text()) {
    s["error"] = std::string(texts::kRecordingStopped) + *failure + ".";
  } else {
    s["error"] = nullptr;
  }
  return s;
}

}  // namespace

// The settings' folder is used as it stands; the environment's folders get a subfolder. An empty
// value counts as unset, and the last resort is relative to the working directory.
std::filesystem::path default_recording_folder(const StudioSettings& settings) {
  if (settings.record_folder && !settings.record_folder->empty()) return *settings.record_folder;
  if (const char* videos = std::getenv("XDG_VIDEOS_DIR"); videos != nullptr && *videos != '\0') {
    return std::filesystem::path(videos) / "Corvalith";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / "Videos" / "Corvalith";
  }
  return std::filesystem::path("Movies") / "Corvalith";
}

std::expected<json::Value, std::string> start_recording(StudioState& state) {
  if (state.recording) {
    // Starting again while a recording runs opens no second output and answers the running one's
    // status; an inactive one is dropped to make room.
    if (state.recording->active()) return status_of(*state.recording);
    state.recording.reset();
  }
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto folder = default_recording_folder(settings);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(texts::recordings_folder_failed(folder.string(), ec.message()));
  const auto path = recording_path(folder, settings);

  auto engine = running_engine(*state.stage);
  if (!engine) return std::unexpected(to_text(engine.error()));
  auto id = (*engine)->start_output({.kind = ziroraraz::OutputTarget::Kind::Record, .path = path.string()}, {});
  if (!id) return std::unexpected(ziroraraz::to_text(id.error()));
  base::log_info(kTarget, "the Studio is recording file={}", path.string());
  state.recording.emplace(*engine, *id, path);
  return status_of(*state.recording);
}

json::Value stop_recording(StudioState& state) {
  base::log_info(kTarget, "the recording's stop reached the main thread");
  // The slot is emptied before stop() runs, so the state holds no recording from here on. With
  // nothing recording, the call still succeeds.
  auto slot = std::exchange(state.recording, std::nullopt);
  if (slot) slot->stop();
  return json::Value();
}

json::Value recording_status(const StudioState& state) {
  if (!state.recording) return json::Value();
  auto s = status_of(*state.recording);
  std::error_code ec;
  auto folder = state.recording->file().parent_path();
  // The folder may have vanished since the start, so this climbs to the nearest one that exists:
  // with /a/b/c gone, /a/b is measured. A root is its own parent, which ends the loop.
  while (!folder.empty() && !std::filesystem::exists(folder, ec) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  const auto space = std::filesystem::space(folder, ec);
  // Whole MiB, rounded down; 0 also stands for a query that failed.
  s["disk_free_mb"] = ec ? 0ULL : static_cast<std::uint64_t>(space.available / (1024 * 1024));
  return s;
}

std::expected<void, std::string> set_recording_paused(StudioState& state, bool paused) {
  if (!state.recording || !state.stage) return std::unexpected(std::string(texts::kNothingRecording));
  auto engine = state.stage->engine.read();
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
    return std::unexpected(ziroraraz::to_text(r.error()));
  }
  return {};
}

}  // namespace corvalith::studio
