// What the own engine shows of one source or item: a small live view's size, a
// still picture, the preview of a device through a source that already captures
// it, a media source's position and player actions, the monitoring devices, and a
// check of captures still waiting for their device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/scenes/scene_results.hpp"
#include "ziroraraz/gpu/draw_item.hpp"

namespace corvalith::studio {

// The kinds that capture a camera.
[[nodiscard]] bool is_camera_kind(std::string_view kind);

// A live view of a source: the engine, its source, the view's size and the source's.
struct SourceView {
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  std::uint64_t source = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
};
// None while the engine has no picture of the source yet (ask again later). At most
// 640 a side, at least 64 wide unless the source is narrower.
[[nodiscard]] StageResult<std::optional<SourceView>> source_view_size(Stage& stage, std::string_view name,
                                                                      std::uint32_t wanted_width);
// The item's source, checked against the name expected when one is given; the
// second value is the item's holder (the scene or its group).
[[nodiscard]] StageResult<std::pair<std::optional<SourceView>, std::string>> item_picture_request(
    Stage& stage, std::string_view scene, std::int64_t id, std::optional<std::string_view> expected,
    std::uint32_t wanted_width);
// Still pictures at the fitted size; none while there is nothing to capture.
[[nodiscard]] StageResult<std::optional<ziroraraz::RgbaImage>> take_source_picture(Stage& stage, std::string_view name,
                                                                                   std::uint32_t width);
[[nodiscard]] StageResult<std::optional<ziroraraz::RgbaImage>> take_item_picture(
    Stage& stage, std::string_view scene, std::int64_t id, std::optional<std::string_view> expected,
    std::uint32_t width);
// A device a source of the collection captures already, previewed through that source.
[[nodiscard]] std::optional<SourceView> device_source_preview(Stage& stage, std::string_view kind,
                                                              std::string_view device_id,
                                                              const json::Value& device_settings,
                                                              std::uint32_t width);

enum class MediaAction : std::uint8_t { Play, Pause, PlayPause, Restart, Stop, Next, Previous };
inline constexpr std::string_view kMediaActionWords = "play, pause, play_pause, restart, stop, next or previous";
// The action a word names, compared exactly; none for any other word.
[[nodiscard]] std::optional<MediaAction> media_action_of(std::string_view word);
[[nodiscard]] StageResult<MediaStatus> media_status(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<MediaStatus> media_action(Stage& stage, std::string_view name, MediaAction action);
// Seeks (a negative time as 0), then answers the status.
[[nodiscard]] StageResult<MediaStatus> seek_media_source(Stage& stage, std::string_view name, std::int64_t time_ms);

// ("Default", "default") first, then each sound output by its name.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> monitoring_device_list();
// 0: nothing matching was waiting; 1: a waiting source was confirmed; 2: none confirmed.
[[nodiscard]] std::uint8_t retry_waiting_capture(Stage& stage, std::string_view kind, std::string_view key,
                                                 const json::Value& value);
// Whether a source captures that device: the camera kinds with one another, the
// display captures with one another, by the device members of its settings.
[[nodiscard]] bool source_matches_device(const json::Value& source, std::string_view kind, std::string_view key,
                                         const json::Value& value, bool device_mode);

}  // namespace corvalith::studio
