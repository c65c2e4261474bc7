// The alert queue's two written forms, the saved document and the page's
// "queue" frame, put together from each alert's own text. A queued alert is
// written once, when it first shows up in the queue (and again only if it is
// changed in place), so a change to a long queue re-sends it without writing
// every waiting alert anew. Both forms are byte for byte what writing the whole
// queue would give.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/alerts/playing/alert_queue.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

// One waiting alert as last written: the entry, its saved form (members in
// declaration order) and its shown form (members sorted by key).
struct WaitingAlertText {
  core::Waiting entry;
  std::string saved;
  std::string shown;
};

// The alert on screen, written the same two ways.
struct PlayingAlertText {
  core::Playing playing;
  std::string saved;
  std::string shown;  // the view: {"alert", "started_at"}
};

// The alert texts and the queue's own members at one change, shared with the
// saver, which writes the document only when it saves.
struct AlertQueueSnapshot {
  std::vector<std::shared_ptr<const WaitingAlertText>> waiting;
  std::shared_ptr<const PlayingAlertText> playing;
  core::QueueTuning tuning;
  bool paused = false;
  bool muted = false;
  std::int64_t next_at = 0;

  // What json::to_text writes for the queue.
  [[nodiscard]] std::string document() const;
};

class AlertQueueTexts {
 public:
  // False until the first refresh, and after `forget`.
  [[nodiscard]] bool ready() const { return ready_; }
  void forget();

  // Brings the texts in line with `q`, writing only the alerts that are new or
  // changed; true when the waiting alerts, their order or the playing alert
  // differ from what the texts held.
  bool refresh(const core::AlertQueue& q);

  // Only after `refresh(q)`: the texts and q's own members; a copy of
  // shared handles, not of the texts.
  [[nodiscard]] AlertQueueSnapshot snapshot(const core::AlertQueue& q) const;
  // Only after `refresh(q)`: what json::to_text(q) writes.
  [[nodiscard]] std::string document(const core::AlertQueue& q) const { return snapshot(q).document(); }
  // Only after `refresh(q)`: the "queue" frame of q's view.
  [[nodiscard]] FrameText queue_frame(const core::AlertQueue& q) const;

 private:
  std::vector<std::shared_ptr<const WaitingAlertText>> waiting_;
  std::shared_ptr<const PlayingAlertText> playing_;
  bool ready_ = false;
};

}  // namespace corvalith::engine
