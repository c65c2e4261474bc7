// The alert decision of one audience event, with the bookkeeping around it:
// live events first count towards the goals and pay their loyalty bonus; then
// the event is matched against the alert rules, a chosen alert is built (with
// the design's look) and queued with its speech, a message that needs approval
// goes on the held speech list, and the decision is remembered with its
// reasons, which the page reads to explain a missing alert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "core/alerts/playing/rendered_alert.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kReasonUnconfirmedPayment = "The payment isn't confirmed yet, so it didn't alert.";
inline constexpr std::string_view kReasonReconnect =
    "It arrived after a reconnect, so it went to the feed without an alert.";
inline constexpr std::string_view kReasonKind = "This kind of event doesn't show an alert.";
inline constexpr std::string_view kReasonTestOff = "Test alerts are turned off in settings.";
inline constexpr std::string_view kReasonWaitingApproval = "The message is waiting for TTS approval.";
// "No turned-on alert rule covers {kind} on {platform}."
[[nodiscard]] std::string no_rule_reason(const core::Event& event);

// Never fails: each stage logs its own failure and the next one runs.
// `loyalty_paid`: the intake paid the supporter's bonus with the event's log entry.
[[nodiscard]] async::Task<void> dispatch_event(EngineRef engine, const core::Event& event, bool loyalty_paid = false);

// Queues a built alert through the queue's change step, wakes the dispatcher
// and, unless the queue is muted, starts the alert's speech.
[[nodiscard]] async::Task<void> enqueue_built_alert(EngineRef engine, core::RenderedAlert alert, std::int32_t priority,
                                                    bool interrupt);

}  // namespace corvalith::engine
