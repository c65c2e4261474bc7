// The vertical clip maker: a portrait 1080x1920 copy of a clip just saved,
// written beside it as "<name> vertical.mp4", with the clip's subtitles burnt
// in and a crop that follows the subject when the scene settings ask for them.
// Started and forgotten by whoever saved the clip; its results are files and
// log lines. The copy is written under a ".part" name and renamed only when
// FFmpeg succeeded, and an existing copy is never replaced.
//
//   vertical_clip_prepare(engine, saved_path);   // nothing to await
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

struct VerticalClipJob {
  std::filesystem::path ffmpeg;
  std::filesystem::path source;
  EngineRef engine;
  // As the settings were when the job started.
  bool vertical_clips = false;
  bool vertical_fill = false;
  bool clip_captions = false;
};

// Checks the settings and the file, finds FFmpeg and starts the job.
void vertical_clip_prepare(const Engine& engine, std::optional<std::filesystem::path> source);

[[nodiscard]] async::Task<void> make_vertical_clip(VerticalClipJob job);

[[nodiscard]] async::Task<void> run_vertical_clip_ffmpeg(std::filesystem::path ffmpeg, std::filesystem::path source,
                                                         std::optional<std::filesystem::path> subtitles,
                                                         std::optional<std::string> crop_x);

// Beside the source: its name up to the last dot, then " vertical.mp4"; none
// without a file name or when that name isn't valid text.
[[nodiscard]] std::optional<std::filesystem::path> vertical_clip_output_path(const std::filesystem::path& source);

}  // namespace corvalith::engine
