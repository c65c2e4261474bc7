// The vertical picture's own broadcast on YouTube: a reusable key titled
// "Corvalith vertical", found or made, and a broadcast bound to it, found
// among the broadcasts of the vertical keys, remembered or made with the
// title, description, privacy and thumbnail of the main broadcast. What is
// made here is remembered for ten minutes under `vertical_memo_lock`.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// The largest of the broadcast's thumbnail addresses (maxres, standard, high, medium).
[[nodiscard]] std::optional<std::string> broadcast_thumbnail_url(const json::Value& broadcast);
// Secure and on YouTube's image host, or on the Data API's own server (tests).
[[nodiscard]] bool is_youtube_image_url(std::string_view url, std::string_view api_base);
// "image/png" for a Content-Type that says so, else "image/jpeg".
[[nodiscard]] std::string thumbnail_content_type(std::optional<std::string_view> header);

// Where the vertical picture streams to (no label).
[[nodiscard]] async::Task<std::expected<connector::IngestTarget, YoutubeError>> ensure_vertical_broadcast(Api& api);

}  // namespace corvalith::youtube
