// Follows one live chat over YouTube's streaming call: every chat item of
// every answer becomes an event on the engine's queue in arrival order; the
// chat's native poll is followed across answers and closed when YouTube stops
// reporting it; a dropped stream reconnects at the last page token with a
// growing pause. It returns only when the chat is over or it cannot go on,
// and the outcome tells the watcher what to do next.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/queue.hpp"
#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

using EventSender = async::QueueSender<core::Event>;

// The poll a chat is following; it outlives one call on the same chat.
struct TrackedPoll {
  std::string poll_id;
  std::vector<std::uint64_t> counts;
  bool seen_active = false;  // reported as the answer's active poll item
  bool operator==(const TrackedPoll&) const = default;
};

namespace chat_stream_end {
struct ChatEnded { bool operator==(const ChatEnded&) const = default; };
struct Lost { std::string reason; bool operator==(const Lost&) const = default; };
struct SignInNeeded { bool operator==(const SignInNeeded&) const = default; };
struct QuotaUsedUp { bool operator==(const QuotaUsedUp&) const = default; };
struct RetryAfter { std::chrono::milliseconds delay{5'000}; bool operator==(const RetryAfter&) const = default; };
}  // namespace chat_stream_end

using ChatStreamEnd = std::variant<chat_stream_end::ChatEnded, chat_stream_end::Lost, chat_stream_end::SignInNeeded,
                                   chat_stream_end::QuotaUsedUp, chat_stream_end::RetryAfter>;

// A RESOURCE_EXHAUSTED status: the daily quota when its message names
// "quota" or "daily" (any case), else a request to wait 5 s.
[[nodiscard]] ChatStreamEnd classify_exhausted_status(std::string_view message);

// The one request of a connection, in its wire form.
[[nodiscard]] std::string encode_chat_stream_request(std::string_view live_chat_id,
                                                     const std::optional<std::string>& page_token);

struct ChatStreamOptions {
  // Every pause of the stream (a drop's back-off, the wait after a renewed token).
  std::function<async::Task<void>(std::chrono::milliseconds)> wait;
};

// 2^(drops - 1) s plus (Unix ms mod 500) ms.
[[nodiscard]] std::chrono::milliseconds chat_drop_wait(std::uint32_t drops, std::int64_t now_ms);

[[nodiscard]] async::Task<ChatStreamEnd> run_youtube_chat_stream(std::shared_ptr<Api> api, std::string live_chat_id,
                                                                EventSender& events,
                                                                std::optional<TrackedPoll>& tracked,
                                                                ChatStreamOptions options = {});

}  // namespace corvalith::youtube
