// Going live on YouTube: the broadcast to go live on (found, remembered or
// made "Live now") is bound to a key that can carry the program's stream and
// set to start and stop with it; go-live then streams to that key. Also the
// broadcasts a title or thumbnail change applies to. What the connector makes
// is remembered for ten minutes under `main_memo_lock`, so two calls never
// make two broadcasts or two keys while YouTube doesn't list the first yet.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::string_view kNewBroadcastTitle = "Live now";

// "liveStarting" or "live": its key can't change without cutting the viewers off.
[[nodiscard]] bool is_on_air(const json::Value& broadcast);

[[nodiscard]] async::Task<std::expected<void, YoutubeError>> bind_broadcast(Api& api, std::string broadcast_id,
                                                                          std::string stream_id);
// Makes a broadcast that starts and stops with its stream, bound to it; answers its id.
[[nodiscard]] async::Task<std::expected<std::string, YoutubeError>> create_broadcast(Api& api, std::string title,
                                                                                   std::optional<std::string> description,
                                                                                   std::string stream_id, Privacy privacy);
// Switches a broadcast that waits for a manual start to start and stop with the stream.
[[nodiscard]] async::Task<std::expected<void, YoutubeError>> ensure_auto_start(Api& api, json::Value broadcast);

// The main broadcast first, then the vertical one when known.
[[nodiscard]] async::Task<std::expected<std::vector<std::string>, YoutubeError>> broadcasts_to_edit(Api& api);

// Where the main picture streams to, with the channel made ready for it.
[[nodiscard]] async::Task<std::expected<connector::IngestTarget, YoutubeError>> prepare_youtube_ingest(Api& api);

}  // namespace corvalith::youtube
