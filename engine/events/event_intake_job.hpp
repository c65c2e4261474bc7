// The pipeline's store work for one event, as one job in one transaction: is
// a captured tip refunded already, log the event, record the chat message of a
// new one, and pay a live supporter's loyalty bonus. Each of these used to wait
// for a job of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/audience/loyalty.hpp"
#include "core/audience/loyalty_bonus.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/audience/viewers.hpp"

namespace corvalith::engine {

// A supporter's bonus for one event: once per event, to a known viewer.
struct LoyaltyPayment {
  std::string source_key;  // the event's source id, else its id
  core::Platform viewer_platform = core::Platform::Twitch;
  std::string viewer_id;
  std::uint32_t points = 0;
};

// None when the config gives the event no bonus or its supporter has no id.
[[nodiscard]] std::optional<LoyaltyPayment> loyalty_payment(const core::LoyaltyConfig& config, const core::Event& event);

struct EventIntakeSteps {
  bool check_tip_reversal = false;  // a captured live tip with a source id
  bool log = false;                 // not a test event
  bool record_chat = false;         // a chat message with its sender's id
  std::optional<LoyaltyPayment> loyalty;
};

// The loyalty bonus is left to the caller.
[[nodiscard]] EventIntakeSteps event_intake_steps(const core::Event& event);

struct ChatRecorded {
  std::optional<store::ViewerChatActivity> activity;  // none when the record failed
};

struct EventIntake {
  bool tip_reversed = false;  // nothing was written
  bool duplicate = false;     // the log held it already; nothing more was written
  std::optional<ChatRecorded> chat;
  bool loyalty_handled = false;  // the bonus step ran here (a failure is logged here too)
};

// A failed refund lookup reads as not refunded; a failed chat record or bonus
// leaves the logged event in place (the record's answer has no activity; the
// bonus logs "couldn't pay a loyalty bonus"). The error is the log's own
// failure, after which nothing is written.
[[nodiscard]] async::Task<EngineResult<EventIntake>> take_in_event_job(const Engine& engine, core::Event event,
                                                                       EventIntakeSteps steps);

// The same steps on an open transaction of the caller's.
[[nodiscard]] store::StoreResult<EventIntake> take_in_event_on(store::Connection& c, const core::Event& event,
                                                             const EventIntakeSteps& steps);

struct EventIntakeRequest {
  core::Event event;
  EventIntakeSteps steps;
};

// The steps of several events, in their order, in one transaction: each
// event's in a savepoint of its own, so a failing event takes back only its
// own rows and answers its own error while the others' stay. The answers come
// after the commit; when the transaction itself fails (or a failure ended it)
// nothing of any event was written and the error is the whole job's.
[[nodiscard]] async::Task<EngineResult<std::vector<store::StoreResult<EventIntake>>>> take_in_events_job(
    const Engine& engine, std::vector<EventIntakeRequest> requests);

}  // namespace corvalith::engine
