// The live frames of one handled event, kept in the replay ring under the
// event's own number: "event" (the event's record), "held" (the chat handling
// held it back, and why) and "chatter" (a first-time or returning chatter).
// Also the overlay copy of an event, for the chat boxes and event lists.
#pragma once

#include <optional>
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

// Which overlays see the event: a live chat line the chat handling let
// through goes to the chat widgets, a live audience event of the kinds an
// event list shows to the alert and event widgets; none for the rest.
[[nodiscard]] std::optional<OverlayTarget> overlay_event_target(const core::Event& event, bool chat_shown);
// The "event" overlay frame under the event's own number, without its raw payload.
[[nodiscard]] OverlayFrame build_overlay_event_frame(OverlayTarget target, const core::Event& event);

}  // namespace corvalith::engine
