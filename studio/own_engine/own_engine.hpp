// The Studio's own media engine for the open collection: started on first need
// with the canvas, the collection applied, and kept on the Stage; dropped by a
// change of the picture size when nothing but the Studio holds it, so the next
// request starts one at the new size; and the pictures drawn from it (thumbnails
// of scenes, still pictures of scenes and of single sources).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "ziroraraz/gpu/draw_item.hpp"

namespace corvalith::studio {

// The engine started for the document (its Studio Mode copies worked into scenes).
[[nodiscard]] StageResult<std::shared_ptr<ziroraraz::MediaEngine>> start_own_engine(Stage& stage,
                                                                                    const json::Value& document);
// The Stage's engine, started first when it has none; the apply pass follows a start.
[[nodiscard]] StageResult<std::shared_ptr<ziroraraz::MediaEngine>> running_engine(Stage& stage);
[[nodiscard]] StageResult<void> ensure_engine_running(Stage& stage);

// Refused while something besides the Studio holds the engine for more than 300 ms.
[[nodiscard]] StageResult<void> change_picture_size(Stage& stage, std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t frame_rate);

struct ThumbnailRequest {
  std::string name;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  std::uint32_t scene_width = 1;
  std::uint32_t scene_height = 1;
  std::uint32_t width = 64;  // 64 to 640
  std::uint32_t height = 1;
};
[[nodiscard]] StageResult<ThumbnailRequest> prepare_thumbnail(Stage& stage, std::string_view name,
                                                              std::uint32_t width);
[[nodiscard]] StageResult<ziroraraz::RgbaImage> draw_thumbnail(Stage& stage, std::string_view name,
                                                               std::uint32_t width);
// A one-shot drawing of a vertical scene, a scene (at the canvas size of when it was
// made) or one source alone.
using SnapshotJob = std::function<StageResult<ziroraraz::RgbaImage>()>;
[[nodiscard]] StageResult<SnapshotJob> prepare_snapshot(Stage& stage, std::string_view name);
// The program as it is on air when the job runs, at the canvas size.
[[nodiscard]] StageResult<SnapshotJob> prepare_program_snapshot(Stage& stage);

}  // namespace corvalith::studio
