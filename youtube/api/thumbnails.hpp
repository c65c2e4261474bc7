// Custom thumbnails of YouTube broadcasts: the picture is checked once and
// uploaded, raw, to the video of every broadcast the program streams to
// (main first), with a time limit that grows with its size.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::size_t kLargestThumbnail = 52'428'800;  // 50 MiB

// Where uploads go: ".../upload/youtube/v3" for YouTube's own base address.
[[nodiscard]] std::string upload_base(std::string_view api_base);
// 15 s and one more for every whole 256 KiB, at most 300 s.
[[nodiscard]] std::chrono::seconds thumbnail_upload_limit(std::size_t bytes);

[[nodiscard]] async::Task<std::expected<void, YoutubeError>> upload_thumbnail(Api& api, std::string video_id,
                                                                            std::string bytes, std::string content_type);
// A JPEG or PNG picture of at most 50 MiB onto every broadcast that stream info edits.
[[nodiscard]] async::Task<std::expected<void, YoutubeError>> set_youtube_thumbnail(Api& api, std::string bytes,
                                                                                 std::string content_type);

}  // namespace corvalith::youtube
