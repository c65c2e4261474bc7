// Native polls in the live chat: what YouTube allows, posting a poll,
// its latest known state (kept up to date by the live chat stream) and
// closing it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/stream/live_chat_watcher.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

[[nodiscard]] connector::PlatformPollCapability youtube_poll_capability(const LiveCell& live);

// The poll of a liveChatMessage answer; "no poll id returned" without an id.
[[nodiscard]] std::expected<PollSnapshot, YoutubeError> poll_snapshot_from_message(const json::Value& answer,
                                                                                  std::size_t option_count,
                                                                                  bool closed);

[[nodiscard]] connector::Op<connector::NativePollState> youtube_start_poll(std::shared_ptr<Api> api,
                                                                         std::shared_ptr<LiveCell> live,
                                                                         connector::NativePollSpec spec);
[[nodiscard]] connector::Op<std::optional<connector::NativePollState>> youtube_end_poll(std::shared_ptr<Api> api,
                                                                                      std::string poll_id);
[[nodiscard]] connector::NativePollState poll_state_of(const PollSnapshot& s);

}  // namespace corvalith::youtube
