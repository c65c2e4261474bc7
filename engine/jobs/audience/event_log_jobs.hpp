// The event pipeline's store side, one job per event: log it, ask whether a
// tip was refunded already, drop the waiting speech of a deleted chat message,
// take back what a refunded event added to goals, and hold a chat message.
// A bundle of several store calls is not one transaction: each call takes its
// own connection, and only the last call of a bundle writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/labels/goals.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// The seq of the new row, or none when the event was logged already (or is a
// test event).
[[nodiscard]] async::Task<EngineResult<std::optional<std::int64_t>>> log_event_job(const Engine& engine,
                                                                                  core::Event event);

// The log source id of a tip's refund or dispute: "<tip source id>#refund".
[[nodiscard]] std::string tip_reversal_source_id(std::string_view tip_source_id, std::string_view reason);

// True when the tip's refund or its dispute is logged already.
[[nodiscard]] async::Task<EngineResult<bool>> tip_refunded_job(const Engine& engine, std::string tip_source_id);

// The deleted message's logged event id, its waiting speech dropped; none when
// the message isn't in the log (nothing is written then).
[[nodiscard]] async::Task<EngineResult<std::optional<std::string>>> cancel_deleted_message_speech_job(
    const Engine& engine, core::Platform platform, std::string message_id);

struct ReversedContributions {
  std::optional<core::Event> event;  // the reversed event as logged, if it is
  std::vector<core::Goal> goals;     // the goals that changed
};

// The contributions are taken back whether or not the event is in the log.
[[nodiscard]] async::Task<EngineResult<ReversedContributions>> reverse_goal_contributions_job(
    const Engine& engine, core::Platform platform, std::string source_id);

// Whether a row changed.
[[nodiscard]] async::Task<EngineResult<bool>> hold_message_job(const Engine& engine, std::string event_id);

}  // namespace corvalith::engine
