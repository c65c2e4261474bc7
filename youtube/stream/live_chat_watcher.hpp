// The one long-running task of a connected YouTube channel: it reports the
// connector's state into the engine's queue, looks for a live broadcast with
// a live chat, follows that chat over the streaming call and starts again
// whenever the call ends, and publishes the chat it follows in the `live`
// cell the chat and moderation operations read. Quota and rate limits get
// fixed waits and a growing back-off; it stops when sign-in is needed or the
// queue is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/async/notify.hpp"
#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/model/connector_error.hpp"
#include "youtube/stream/chat_stream.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// The id of the live chat being followed; written by the watcher only.
class LiveCell {
 public:
  void set(std::optional<std::string> id) {
    std::unique_lock lock(mutex_);
    id_ = std::move(id);
  }
  [[nodiscard]] std::optional<std::string> get() const {
    std::shared_lock lock(mutex_);
    return id_;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<std::string> id_;
};

// The chat being followed, or refused "you aren't live on YouTube right now".
[[nodiscard]] std::expected<std::string, core::ConnectorError> current_live_chat_id(const LiveCell& live);

// The broadcasts of one status, all pages up to the limit ({"items": [...]}).
[[nodiscard]] async::Task<std::expected<json::Value, YoutubeError>> list_broadcasts(Api& api, std::string part,
                                                                                   std::string status,
                                                                                   unsigned page_limit, bool fresh);

struct ActiveBroadcast {
  std::string id;
  std::optional<std::string> live_chat_id;
  bool operator==(const ActiveBroadcast&) const = default;
};
// The channel's active broadcasts in YouTube's order; their ids are remembered.
[[nodiscard]] async::Task<std::expected<std::vector<ActiveBroadcast>, YoutubeError>> list_active_broadcasts(Api& api);

// An event of the connector's own around the kind; false when the queue is closed.
async::Task<bool> push_youtube_event(core::EventKind kind, EventSender& events);

struct WatcherOptions {
  std::chrono::milliseconds idle{600'000};
  std::chrono::milliseconds quick_idle{15'000};
  // The back-off, slow-down and quota pauses (the idle wait listens to the wake-up).
  std::function<async::Task<void>(std::chrono::milliseconds)> wait;
  ChatStreamOptions stream;
};

// The failure pause: 2^min(attempt - 1, 6) s, at most 60 s, plus (Unix ms mod 500) ms.
[[nodiscard]] std::chrono::milliseconds watcher_failure_wait(std::uint32_t attempt, std::int64_t now_ms);
// The slow-down pause: 5 · 2^min(attempt - 1, 4) s up to 60 s; a longer asked wait wins, up to 60 s.
[[nodiscard]] std::chrono::milliseconds watcher_slow_down_wait(std::uint32_t attempt, std::chrono::milliseconds asked);

async::Task<void> watch_youtube_live_chat(std::shared_ptr<Api> api, EventSender events,
                                          std::shared_ptr<async::Notify> wake, std::shared_ptr<LiveCell> live,
                                          WatcherOptions options = {});

}  // namespace corvalith::youtube
