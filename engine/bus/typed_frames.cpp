/*
 * Turns the engine's records into frames by converting each one to a JSON value and passing it to
 * the shared builders with a type name. Alerts go through the overlay builder, which also takes a
 * target and a number. The rest go through the event builder, where an audience event may carry a
 * number and the others pass none. No state is kept between calls.
 */
#include "engine/bus/typed_frames.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"

namespace corvalith::engine {

using json::field;

// Each kSkipNone member drops out of the object when it is unset. The others are written whatever
// they hold, so a raised alert says "cleared":false outright.
CORVALITH_JSON_RECORD_FORM(LiveAlert, "LiveAlert", field("id", &LiveAlert::id), field("level", &LiveAlert::level),
                           field("message", &LiveAlert::message),
                           field("detail", &LiveAlert::detail, json::kSkipNone),
                           field("cleared", &LiveAlert::cleared),
                           field("source", &LiveAlert::source, json::kSkipNone),
                           field("action", &LiveAlert::action, json::kSkipNone),
                           field("dismiss", &LiveAlert::dismiss, json::kSkipNone))

OverlayFrame build_seq_frame(OverlayTarget target, std::uint64_t seq, const core::RenderedAlert& alert) {
  return build_overlay_frame(std::move(target), seq, "alert", json::to_value(alert));
}

FrameText build_event_record_frame(std::optional<std::uint64_t> seq, const core::Event& event) {
  return build_event_frame(seq, "event", json::to_value(event));
}

FrameText build_typed_frame(std::string_view type, const core::AlertQueue& queue) {
  return build_event_frame(std::nullopt, type, core::alert_queue_state_to_json(queue));
}

FrameText build_live_alert_frame(const LiveAlert& alert) {
  return build_event_frame(std::nullopt, "live_alert", json::to_value(alert));
}

FrameText build_smart_mod_frame(const core::SmartSuggestion& suggestion) {
  return build_event_frame(std::nullopt, "smart_mod", json::to_value(suggestion));
}

}  // namespace corvalith::engine
