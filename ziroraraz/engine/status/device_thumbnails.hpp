// Small pictures of a camera or a screen for the Studio's device pickers, made
// without a running engine: the device is opened, its first picture taken (the caller
// can cancel the wait), scaled to 64 to 320 pixels wide, and the device closed again.
// They block: the Studio runs them on a worker, never on the window's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {

using Thumbnail = RgbaImage;

struct ThumbnailOutcome {
  enum class Kind : std::uint8_t { Picture, Unavailable, Failed } kind = Kind::Failed;
  Thumbnail picture;  // Picture
  std::string text;   // Failed
};

// Set by the caller to end a waiting request.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

struct ThumbnailTiming {
  std::chrono::milliseconds camera_wait{1500};
  std::chrono::milliseconds screen_wait{1200};
  std::chrono::milliseconds poll{15};
};

// An empty opener opens the real devices.
[[nodiscard]] EngineResult<Thumbnail> camera_thumbnail(const std::string& camera, std::uint32_t size,
                                                       const CancelFlag& cancel, const SourceOpener& open = {},
                                                       const ThumbnailTiming& timing = {});
// The screen by its index in the system's display list.
[[nodiscard]] EngineResult<Thumbnail> screen_thumbnail(std::uint32_t screen, std::uint32_t size,
                                                       const CancelFlag& cancel, const SourceOpener& open = {},
                                                       const ThumbnailTiming& timing = {});
// A camera that is missing, busy or silent is Unavailable (shown without a message).
[[nodiscard]] ThumbnailOutcome camera_thumbnail_for_picker(const std::string& camera, std::uint32_t size,
                                                           const CancelFlag& cancel, const SourceOpener& open = {},
                                                           const ThumbnailTiming& timing = {});

// Not wider than `width`: unchanged. Wider: exactly `width` wide, the height in
// proportion (at least 1), with a triangle filter as wide as the reduction.
[[nodiscard]] Thumbnail scale_thumbnail(Thumbnail picture, std::uint32_t width);

}  // namespace corvalith::ziroraraz
