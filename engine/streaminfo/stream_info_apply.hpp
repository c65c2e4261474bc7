// Putting one stream info on Twitch, YouTube and Kick at once: each target
// gets what it takes (its own overrides, its category id found by a search,
// YouTube's thumbnail), every failure becomes that platform's result with a
// code, a message and a hint, YouTube without a broadcast waits for the next
// go-live, and the whole apply is one history entry of the document.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "core/show/stream_info.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

struct StreamThumbnail {
  std::string bytes;
  std::string mime;  // "image/png" or "image/jpeg"
};

// None, a loaded picture, or why it couldn't be loaded.
using ThumbnailInput = std::variant<std::monostate, StreamThumbnail, std::string>;

struct StreamInfoOutcome {
  std::vector<core::PlatformResult> results;  // in target order
  std::size_t ok = 0;
  std::size_t failed = 0;
};

[[nodiscard]] async::Task<EngineResult<StreamInfoOutcome>> apply_stream_info_all(
    EngineRef engine, core::StreamInfo info, std::optional<std::vector<core::Platform>> platforms,
    std::optional<std::string> by);

// `info` is the platform's own (overrides applied). Never fails as a whole.
[[nodiscard]] async::Task<core::PlatformResult> apply_stream_info_platform(core::StreamInfo info,
                                                                           ThumbnailInput thumbnail,
                                                                           connector::ConnectorHandle connector,
                                                                           core::Platform platform);

// A failure text: the media item is gone, not a JPEG or PNG, or unreadable.
[[nodiscard]] async::Task<std::expected<StreamThumbnail, std::string>> load_stream_thumbnail(const Engine& engine,
                                                                                           std::string media_id);

// 30 s plus 2 s per whole 256 KiB, at most 600 s.
[[nodiscard]] std::chrono::seconds thumbnail_time_limit(std::size_t bytes);

// "title", "category", "tags", "language", "description", "thumbnail": those the info sets.
[[nodiscard]] std::vector<std::string> stream_info_field_names(const core::StreamInfo& info);

}  // namespace corvalith::engine
