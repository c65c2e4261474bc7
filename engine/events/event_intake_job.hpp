// The pipeline's store work for one event, as one job in one transaction: is
// a captured tip refunded already, log the event, and record the chat message
// of a new one. Each of these used to wait for a job of its own.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/audience/viewers.hpp"

namespace corvalith::engine {

struct EventIntakeSteps {
  bool check_tip_reversal = false;  // a captured live tip with a source id
  bool log = false;                 // not a test event
  bool record_chat = false;         // a chat message with its sender's id
};

[[nodiscard]] EventIntakeSteps event_intake_steps(const core::Event& event);

struct ChatRecorded {
  std::optional<store::ViewerChatActivity> activity;  // none when the record failed
};

struct EventIntake {
  bool tip_reversed = false;  // nothing was written
  bool duplicate = false;     // the log held it already; nothing more was written
  std::optional<ChatRecorded> chat;
};

// A failed refund lookup reads as not refunded; a failed chat record leaves
// the logged event in place (its answer has no activity). The error is the
// log's own failure, after which nothing is written.
[[nodiscard]] async::Task<EngineResult<EventIntake>> take_in_event_job(const Engine& engine, core::Event event,
                                                                       EventIntakeSteps steps);

}  // namespace corvalith::engine
