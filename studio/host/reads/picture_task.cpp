/*
 * Turns picture, thumbnail and screenshot commands into requests, and requests into PNG data or
 * files. The task functions need an open stage, look the names up in it and return a request that
 * carries what drawing needs. draw_scene_thumbnail and save_capture then work from that request
 * without touching the state, so they can run on another thread. Failures travel as text ready to
 * show, while a picture that isn't available yet is an empty optional and not an error.
 */
#include "studio/host/reads/picture_task.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/text/base64.hpp"

#include "studio/document/lookups.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/services/screenshot_file.hpp"
#include "studio/settings/studio_settings.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/stage_error.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

std::expected<std::optional<PictureRequest>, std::string> picture_task(StudioState& state,
                                                                      const command::Picture& asked) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  const auto& target = asked.target;
  if (!target.item) {
    // The answer has three outcomes: an error for a request that can't be met, an empty optional
    // when there is nothing to show yet, and otherwise the view to draw from.
    auto view = source_view_size(stage, target.name, asked.size);
    if (!view) return std::unexpected(to_text(view.error()));
    if (!*view) return std::optional<PictureRequest>();
    // A source without filters looks the same with them or without.
    bool with_filters = asked.flag;
    if (with_filters) {
      auto filters = source_filter_list(stage, target.name);
      // A filter list that can't be read counts as having filters, so the caller's wish stands;
      // only a list known to be empty turns the flag off.
      with_filters = !filters || !filters->empty();
    }
    return PictureRequest{std::nullopt, std::move(**view), with_filters};
  }
  // An empty name is not compared with the item's source.
  std::optional<std::string_view> expected;
  // The view points into the command's own string, so asked has to outlive the call below, which
  // it does as the caller's argument.
  if (!asked.source.empty()) expected = asked.source;
  auto request = item_picture_request(stage, target.name, *target.item, expected, asked.size);
  if (!request) return std::unexpected(to_text(request.error()));
  auto& [view, holder] = *request;
  if (!view) return std::optional<PictureRequest>();
  // Unlike a source's picture, an item's keeps the filter flag just as it was asked for.
  return PictureRequest{std::move(holder), std::move(*view), asked.flag};
}

std::expected<ThumbnailRequest, std::string> scene_thumbnail_task(StudioState& state,
                                                                 const command::SceneThumbnail& asked) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto request = prepare_thumbnail(*state.stage, asked.scene, asked.size);
  if (!request) return std::unexpected(to_text(request.error()));
  return std::move(*request);
}

std::expected<CaptureRequest, std::string> screenshot_task(StudioState& state, const command::Screenshot& asked) {
  // The folder comes first: it is known whether or not the Studio is open.
  auto folder = default_recording_folder(state.settings.value_or(studio_settings_default()));
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;
  const auto& target = asked.target;
  std::string shown = target.name;
  if (target.item) {
    auto item = scene_item(stage, target.name, *target.item);
    if (!item) return std::unexpected(to_text(item.error()));
    shown = std::string(name_of(*item));
    // Guards against an item number that now belongs to another source: asking for item 1 as
    // "Blue" fails when item 1 shows "Red". An empty name skips the check.
    if (!asked.source.empty() && asked.source != shown) {
      return std::unexpected(to_text(failure::no_source_for_item(asked.source, *target.item, target.name)));
    }
  }
  // A scene of either canvas is shot whole, anything else as the source alone.
  auto draw = prepare_snapshot(stage, shown);
  if (!draw) return std::unexpected(to_text(draw.error()));
  return CaptureRequest{std::move(folder), std::move(*draw)};
}

std::expected<CaptureRequest, std::string> program_screenshot_task(StudioState& state) {
  auto folder = default_recording_folder(state.settings.value_or(studio_settings_default()));
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto draw = prepare_program_snapshot(*state.stage);
  if (!draw) return std::unexpected(to_text(draw.error()));
  return CaptureRequest{std::move(folder), std::move(*draw)};
}

std::expected<json::Value, std::string> draw_scene_thumbnail(const ThumbnailRequest& request) {
  // Comes before the render, so the scene is warmed by the time its picture is taken.
  request.engine->warm_scene(request.name);
  auto picture = request.engine->render_scene_picture(request.name, request.scene_width, request.scene_height,
                                                      request.width, request.height);
  const auto failed = [&](const std::string& why) {
    return std::unexpected("\"" + request.name + "\" couldn't be drawn: " + why);
  };
  if (!picture) return failed(ziroraraz::engine_error_text(picture.error()));
  auto png = png_bytes(picture->bytes, picture->width, picture->height);
  if (!png) return failed(png.error());
  // The encoder takes characters, so the PNG's bytes are viewed as such without a copy; png must
  // stay alive until the encoding is done.
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  return json::Value{{"image", "data:image/png;base64," + base::encode_base64(bytes)}};
}

std::filesystem::path free_screenshot_path(const std::filesystem::path& folder, const std::tm& local) {
  // std::tm counts years from 1900 and months from 0, so 126 and 11 give "2026-12". The time is
  // written with dashes instead of colons.
  const auto stem = fmt::format("Screenshot {:04}-{:02}-{:02} {:02}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1,
                                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  auto path = folder / (stem + ".png");
  std::error_code ignored;
  // The count starts at 2 because the plain name is the first. A failed exists check answers
  // false, so an unreadable folder ends the loop instead of running it forever.
  for (int n = 2; std::filesystem::exists(path, ignored); ++n) path = folder / fmt::format("{} ({}).png", stem, n);
  return path;
}

std::expected<json::Value, std::string> save_capture(const CaptureRequest& request, const std::tm& local) {
  // Drawn before the folder is made, so a failed drawing leaves nothing on disk.
  auto picture = request.draw();
  if (!picture) return std::unexpected(std::string(texts::kScreenshotNotSaved) + to_text(picture.error()));
  std::error_code made;
  std::filesystem::create_directories(request.folder, made);
  // The error code is tested and not the return value, which is also false when the folder already
  // exists.
  if (made) return std::unexpected(std::string(texts::kScreenshotFolderNotMade) + made.message());
  const auto path = free_screenshot_path(request.folder, local);
  if (auto saved = save_screenshot_png(path, picture->bytes, picture->width, picture->height); !saved) {
    std::error_code ignored;
    // Clears away whatever a failed save left under the name. An error from the removal is ignored
    // so that the caller gets the reason the save failed.
    std::filesystem::remove(path, ignored);
    return std::unexpected(std::move(saved.error()));
  }
  return json::Value{{"file", path.string()}};
}

}  // namespace corvalith::studio
