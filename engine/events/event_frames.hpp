// The live frames of one handled event, kept in the replay ring under the
// event's own number: "event" (the event's record), "held" (the chat handling
// held it back, and why) and "chatter" (a first-time or returning chatter).
#pragma once

#include <string_view>

#include "core/model/event.hpp"
#include "engine/bus/frames.hpp"
#include "engine/events/chat_outcome.hpp"

namespace corvalith::engine {

[[nodiscard]] FrameText build_platform_event_frame(const core::Event& event);
// {"event_id", "reason"}.
[[nodiscard]] FrameText build_held_frame(std::string_view event_id, std::string_view reason);
// {"days" (returning only), "event_id", "kind": "first" | "returning"}.
[[nodiscard]] FrameText build_chatter_frame(std::string_view event_id, const ChatterGreeting& greeting);

}  // namespace corvalith::engine
