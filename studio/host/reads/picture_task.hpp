// A small picture of a source or of one scene item, a scene's thumbnail and a
// screenshot, each in two halves: the window's thread checks the names, fixes the
// size and makes sure the engine runs; the caller draws, encodes and writes the
// picture off the window, from the request alone.
#pragma once

#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_command.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/own_engine/source_views.hpp"

namespace corvalith::studio {

struct PictureRequest {
  std::optional<std::string> placement;  // the item's holder (its scene or group); none for a source
  SourceView view;                       // the engine, the output size (at most 640 a side) and the source's
  bool with_filters = false;
};

// None while the engine shows nothing of the source yet (or at a side of 0).
[[nodiscard]] std::expected<std::optional<PictureRequest>, std::string> picture_task(StudioState& state,
                                                                                    const command::Picture& asked);

[[nodiscard]] std::expected<ThumbnailRequest, std::string> scene_thumbnail_task(StudioState& state,
                                                                               const command::SceneThumbnail& asked);

// A scene at its canvas's size, or a source at its own, and where it goes.
struct CaptureRequest {
  std::filesystem::path folder;
  SnapshotJob draw;
};

[[nodiscard]] std::expected<CaptureRequest, std::string> screenshot_task(StudioState& state,
                                                                        const command::Screenshot& asked);
// What is on air, for the Studio shortcuts' screenshot.
[[nodiscard]] std::expected<CaptureRequest, std::string> program_screenshot_task(StudioState& state);

// The second halves, off the window's thread. {"image": a PNG data URL}.
[[nodiscard]] std::expected<json::Value, std::string> draw_scene_thumbnail(const ThumbnailRequest& request);
// "Screenshot YYYY-MM-DD HH-MM-SS.png" in the folder, " (2)", " (3)" … before the
// ".png" while the name is taken.
[[nodiscard]] std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, const std::tm& local);
// {"file": the PNG's whole path}; the folder is made when missing.
[[nodiscard]] std::expected<json::Value, std::string> save_capture(const CaptureRequest& request, const std::tm& local);

}  // namespace corvalith::studio
