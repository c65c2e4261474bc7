/*
 * Turns the alert queue's state and events into frames. Overlay frames carry a sequence number
 * from the caller and go to the alert widgets, while the queue view and the notice are built as
 * plain frame text. Nothing is sent from here.
 */
#include "engine/bus/alert_frames.hpp"
#include "engine/bus/notice.hpp"

#include <fmt/format.h>

#include <string>

#include "base/json/json.hpp"

namespace corvalith::engine {

OverlayFrame build_alert_frame(std::uint64_t seq, const core::RenderedAlert& alert) {
  return build_overlay_frame(overlay_target::AlertWidgets{}, seq, "alert", json::to_value(alert));
}

OverlayFrame build_alert_hide_frame(std::uint64_t seq, std::string_view alert_id) {
  json::Value data = json::Value::object();
  data["alert_id"] = std::string(alert_id);
  return build_overlay_frame(overlay_target::AlertWidgets{}, seq, "alert_hide", data);
}

FrameText build_queue_frame(const core::AlertQueueView& view) {
  return build_event_frame(std::nullopt, "queue", json::to_value(view));
}

FrameText build_folded_notice(std::size_t count) {
  // A count of 1 gives "1 queued alert went", and 3 gives "3 queued alerts went"; 0 would also
  // take the plural.
  return build_notice_frame(Notice{
      .message = fmt::format("{} queued alert{} went to the event list instead.", count, count == 1 ? "" : "s"),
      .key = "alerts-folded",
      .level = NoticeLevel::Info});
}

}  // namespace corvalith::engine
