// Announcing a planned stream on YouTube: one upcoming broadcast with the
// planned title, description and start, not bound to any stream key (going
// live later binds or makes its own). No retry and no quota pause: the
// schedule decides whether to ask again.
#pragma once

#include <cstdint>
#include <memory>

#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "core/show/stream_info.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::string_view kScheduledBroadcastTitle = "Live";

// The body of the new broadcast: the title (cut to 100 characters, "Live"
// when blank), the start, the description only when there is one.
[[nodiscard]] json::Value scheduled_broadcast_body(const core::StreamInfo& info, std::int64_t start_ms,
                                                   Privacy privacy);
// "https://www.youtube.com/watch?v=" and the id.
[[nodiscard]] std::string youtube_watch_url(std::string_view video_id);

[[nodiscard]] connector::Op<connector::BroadcastLink> youtube_schedule_broadcast(std::shared_ptr<Api> api,
                                                                               core::StreamInfo info,
                                                                               std::int64_t start_ms);

}  // namespace corvalith::youtube
