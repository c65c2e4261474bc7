// The frames built from the engine's own records: alerts and audience events
// for the overlays, the alert queue, live-watch alerts and smart-moderation
// suggestions for the page. Each is built once by the rules of frames.hpp;
// the caller picks the bus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "core/alerts/playing/rendered_alert.hpp"
#include "core/chat/smart_suggestion.hpp"
#include "core/model/event.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/notice.hpp"

namespace corvalith::engine {

// A live-watch alert raised, updated (same id) or cleared.
struct LiveAlert {
  std::string id;  // "auto_quality", "mic:muted:<source>", ...
  NoticeLevel level = NoticeLevel::Warn;
  std::string message;
  std::optional<std::string> detail;
  bool cleared = false;
  std::optional<std::string> source;   // the audio source it is about
  std::optional<std::string> action;   // "unmute" or "gain_up"
  std::optional<std::string> dismiss;  // "muted_on_purpose" or "quiet_ok"
  bool operator==(const LiveAlert&) const = default;
};
CORVALITH_JSON_RECORD(LiveAlert);

// An "alert" overlay frame under a number from the engine's counter.
[[nodiscard]] OverlayFrame build_seq_frame(OverlayTarget target, std::uint64_t seq, const core::RenderedAlert& alert);

// An "event" frame; `seq` is the event's number on the overlay bus, none on
// the live bus. The overlay copy is built from an event without its raw payload.
[[nodiscard]] FrameText build_event_record_frame(std::optional<std::uint64_t> seq, const core::Event& event);

// The alert queue view under `type`; every caller says "queue".
[[nodiscard]] FrameText build_typed_frame(std::string_view type, const core::AlertQueue& queue);

[[nodiscard]] FrameText build_live_alert_frame(const LiveAlert& alert);
[[nodiscard]] FrameText build_smart_mod_frame(const core::SmartSuggestion& suggestion);

}  // namespace corvalith::engine
