// Which of a channel's broadcasts the program works on: the one live now,
// else the upcoming one scheduled nearest to now (the channel's default
// broadcast only when nothing the user scheduled is near), kept apart from
// the broadcasts of the vertical picture's streams; which stream key a
// broadcast goes to; and the broadcast that started last, for the video of a
// stream that has ended.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/api/stream_keys.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::int64_t kUpcomingAheadMs = 7'200'000;    // two hours
inline constexpr std::int64_t kUpcomingBehindMs = 43'200'000;  // twelve hours
inline constexpr std::int64_t kCurrentSlackMs = 900'000;       // fifteen minutes

struct BroadcastPicks {
  std::optional<json::Value> main_pick;
  std::optional<json::Value> on_excluded;  // bound to one of the excluded streams
};

// The picks among listed active and upcoming broadcasts ({"items": [...]}).
[[nodiscard]] BroadcastPicks pick_broadcasts(const json::Value& active, const json::Value& upcoming,
                                             const std::set<std::string>& excluded, std::int64_t now_ms);
// Lists the active, then the upcoming broadcasts and picks among them.
[[nodiscard]] async::Task<std::expected<BroadcastPicks, YoutubeError>> choose_broadcast(Api& api,
                                                                                       std::set<std::string> excluded,
                                                                                       bool fresh);

// The listed broadcast with the latest start no earlier than 15 minutes before `since_ms`.
[[nodiscard]] std::optional<connector::LiveBroadcast> latest_started(const json::Value& completed,
                                                                     const json::Value& active, std::int64_t since_ms);
[[nodiscard]] connector::Op<std::optional<connector::LiveBroadcast>> youtube_current_broadcast(std::shared_ptr<Api> api,
                                                                                               std::int64_t since_ms);

// Appends the stream the memo made within ten minutes when the list doesn't show it yet.
void merge_recent_stream(const BroadcastMemo& memo, json::Value& list, std::int64_t now_ms);
// Streams titled "Corvalith vertical".
[[nodiscard]] std::set<std::string> vertical_stream_ids(const json::Value& list);
// Those and every stream `is_vertical_stream` accepts.
[[nodiscard]] std::set<std::string> excluded_stream_ids(const json::Value& list, const StreamNames& names);
// The preferred stream when listed, else a free default key, a readable one, the first.
[[nodiscard]] std::optional<std::string> pick_stream(const json::Value& list, const std::set<std::string>& exclude,
                                                     const std::optional<std::string>& preferred_id,
                                                     const StreamNames& names);

// RFC 3339 date-time to Unix ms; none for anything else (a space for the "T", no zone, ...).
[[nodiscard]] std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace corvalith::youtube
