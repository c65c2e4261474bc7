// The frames of the alert queue: the overlay frames "alert" (the alert's JSON
// form) and "alert_hide" ({"alert_id"}), both for the alert widgets and
// numbered; the page's "queue" frame (the queue's view); and the notice of
// alerts that left the queue unshown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/alerts/playing/alert_queue_view.hpp"
#include "core/alerts/playing/rendered_alert.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

[[nodiscard]] OverlayFrame build_alert_frame(std::uint64_t seq, const core::RenderedAlert& alert);
[[nodiscard]] OverlayFrame build_alert_hide_frame(std::uint64_t seq, std::string_view alert_id);
[[nodiscard]] FrameText build_queue_frame(const core::AlertQueueView& view);
// "{n} queued alert{s} went to the event list instead.", key "alerts-folded".
[[nodiscard]] FrameText build_folded_notice(std::size_t count);

}  // namespace corvalith::engine
