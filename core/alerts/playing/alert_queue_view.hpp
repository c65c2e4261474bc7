// What the page and the routes are shown of the alert queue: the waiting
// alerts and the one on screen with its start, without its deadline, the
// acknowledgement or the tuning. Also the speech clips a queue still refers
// to, which must outlive every alert that holds them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/alerts/playing/alert_queue.hpp"

namespace corvalith::core {

struct PlayingView {
  RenderedAlert alert;
  std::int64_t started_at = 0;
  bool operator==(const PlayingView&) const = default;
};
CORVALITH_JSON_RECORD(PlayingView);

// Written {"muted", "paused", "playing": null or {"alert", "started_at"},
// "waiting": [{"alert", "enqueued_at", "priority"}]}.
struct AlertQueueView {
  std::vector<Waiting> waiting;  // front first
  std::optional<PlayingView> playing;
  bool paused = false;
  bool muted = false;
  bool operator==(const AlertQueueView&) const = default;
};
CORVALITH_JSON_RECORD(AlertQueueView);

[[nodiscard]] AlertQueueView snapshot_alert_queue(const AlertQueue& q);

// The view as the "queue" frame's data.
[[nodiscard]] json::Value alert_queue_state_to_json(const AlertQueue& q);

// The speech clip ids the queue refers to: the playing alert's first, then the
// waiting ones front to back, once per alert that holds one.
[[nodiscard]] std::vector<std::string> queued_speech_media(const AlertQueue& q);

// The ids of `before` that `after` no longer holds, in `before`'s order.
[[nodiscard]] std::vector<std::string> speech_media_released(const std::vector<std::string>& before,
                                                             const std::vector<std::string>& after);

}  // namespace corvalith::core
