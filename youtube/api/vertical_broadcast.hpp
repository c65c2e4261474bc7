// The vertical picture's own broadcast on YouTube: a reusable key titled
// "Corvalith vertical", found or made, and a broadcast bound to it, found
// among the broadcasts of the vertical keys, remembered or made with the
// title, description and privacy of the main broadcast. What is made here is
// remembered for ten minutes under `vertical_memo_lock`.
#pragma once

#include <expected>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// Where the vertical picture streams to (no label).
[[nodiscard]] async::Task<std::expected<connector::IngestTarget, YoutubeError>> ensure_vertical_broadcast(Api& api);

}  // namespace corvalith::youtube
