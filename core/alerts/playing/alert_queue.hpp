// The alert queue: alerts play one at a time, by priority, with a gap
// between them and a deadline each; stale ones and those over the limit are
// dropped unshown. A plain value whose operations take the time and return
// the steps (show, hide, folded) for the dispatcher to carry out; the
// dispatcher saves the queue after every change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/playing/rendered_alert.hpp"

namespace corvalith::core {

struct QueueTuning {
  std::int64_t ack_grace_ms = 5000;       // added to an alert's duration for its deadline
  std::int64_t gap_ms = 600;              // between one alert's end and the next start
  std::int64_t stale_after_ms = 180'000;  // older waiting alerts are dropped; below 1: never
  std::uint64_t max_waiting = 200;        // 0 acts as 1
  bool operator==(const QueueTuning&) const = default;
};
CORVALITH_JSON_RECORD(QueueTuning);

struct Waiting {
  RenderedAlert alert;
  std::int32_t priority = 0;  // higher plays first
  std::int64_t enqueued_at = 0;
  bool operator==(const Waiting&) const = default;
};
CORVALITH_JSON_RECORD(Waiting);

struct Playing {
  RenderedAlert alert;
  std::int64_t started_at = 0;
  std::int64_t deadline = 0;
  bool acknowledged = false;
  bool operator==(const Playing&) const = default;
};
CORVALITH_JSON_RECORD(Playing);

// `AlertQueue{}` is the fresh queue used when none was saved.
struct AlertQueue {
  QueueTuning tuning;
  std::vector<Waiting> waiting;  // front first
  std::optional<Playing> playing;
  bool paused = false;  // nothing new starts; interrupting alerts wait
  bool muted = false;   // alerts start without sound or speech
  std::int64_t next_at = 0;
  bool operator==(const AlertQueue&) const = default;
};
CORVALITH_JSON_RECORD(AlertQueue);

namespace queue_effect {
struct Show {
  RenderedAlert alert;  // the copy for the overlays
};
struct Hide {
  std::string alert_id;
};
// Removed without being shown, in queue order.
struct Folded {
  std::vector<std::string> alert_ids;
};
}  // namespace queue_effect

struct QueueEffect : std::variant<queue_effect::Show, queue_effect::Hide, queue_effect::Folded> {
  using variant::variant;
  using Show = queue_effect::Show;
  using Hide = queue_effect::Hide;
  using Folded = queue_effect::Folded;
};
using QueueEffects = std::vector<QueueEffect>;

QueueEffects enqueue_alert(AlertQueue& q, RenderedAlert alert, std::int32_t priority, bool interrupt, std::int64_t now_ms);
QueueEffects advance_alert_queue(AlertQueue& q, std::int64_t now_ms);
QueueEffects trim_alert_queue(AlertQueue& q);
QueueEffects skip_playing_alert(AlertQueue& q, std::int64_t now_ms);
// The ids of every waiting alert, front first; the playing one stays.
std::vector<std::string> clear_waiting_alerts(AlertQueue& q);
// Stores the speech audio on the first waiting alert with that id that has
// text to speak.
bool attach_alert_speech(AlertQueue& q, std::string_view alert_id, std::string audio);
bool remove_waiting_alert(AlertQueue& q, std::string_view alert_id);
// Takes the speech off every waiting alert of the event; how many had some.
std::size_t silence_event_alerts(AlertQueue& q, std::string_view event_id);

// An overlay's word on the playing alert: it started (the deadline restarts
// from now, once) or it ended (the queue moves on). Other ids are ignored.
QueueEffects acknowledge_alert_started(AlertQueue& q, std::string_view alert_id, std::int64_t now_ms);
QueueEffects acknowledge_alert_ended(AlertQueue& q, std::string_view alert_id, std::int64_t now_ms);

}  // namespace corvalith::core
