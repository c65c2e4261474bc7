// Finding a clip of the library for the clip routes: the clips folder (the
// Studio's recording folder, else its default, else "Clips" in the data
// folder), the files the Studio is recording now, which are never handed out,
// and the FFmpeg the clip work needs.
//
//   auto clip = co_await resolve_clip(engine, id);   // 404 "clip_not_found", 409 "clip_in_use"
#pragma once

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "engine/action_error.hpp"
#include "engine/clips/clip_list.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

struct ClipsFolder {
  std::filesystem::path path;
  bool from_record_folder = false;  // the Studio's own setting was used
};

// Never fails; the folder may not exist.
[[nodiscard]] async::Task<ClipsFolder> clips_folder(const EngineRef& engine);

// The full paths of "file" and "files" while the status says "active".
[[nodiscard]] std::vector<std::filesystem::path> recording_files_from_status(const json::Value& status);

// The clip's path (the folder joined with the id, not its canonical form).
[[nodiscard]] async::Task<std::expected<std::filesystem::path, ActionError>> resolve_clip(EngineRef engine,
                                                                                          std::string id);

// The library's list: where it looks, whether FFmpeg and YouTube are there,
// and the clips, without the files being recorded.
struct ClipsView {
  std::string folder;
  bool ffmpeg_ready = false;
  bool youtube_connected = false;
  std::vector<ClipEntry> clips;
};
CORVALITH_JSON_RECORD(ClipsView);

[[nodiscard]] async::Task<std::expected<ClipsView, ActionError>> list_clips(EngineRef engine, std::string search);

// 422 "ffmpeg_missing" without one.
[[nodiscard]] std::expected<std::filesystem::path, ActionError> require_ffmpeg(const Engine& engine);

}  // namespace corvalith::engine
