#include "engine/bus/frames.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"

namespace corvalith::engine {

CORVALITH_JSON_ENUM_FORM(NoticeLevel, "info", "warn", "error");

CORVALITH_JSON_RECORD_FORM(NoticeAction, "NoticeAction", json::field("label", &NoticeAction::label),
                           json::field("href", &NoticeAction::href),
                           json::field("post", &NoticeAction::post, json::kSkipNone));

CORVALITH_JSON_RECORD_FORM(Notice, "Notice", json::field("message", &Notice::message),
                           json::field("key", &Notice::key, json::kSkipNone),
                           json::field("detail", &Notice::detail, json::kSkipNone),
                           json::field("action", &Notice::action, json::kSkipNone),
                           json::field("level", &Notice::level));

FrameText build_event_frame(std::optional<std::uint64_t> seq, std::string_view type, const json::Value& payload) {
  // The parsed value keeps its objects ordered by key bytes, which is the order a
  // frame is written in, inside "data" too.
  json::Value frame = json::Value::object();
  frame["v"] = 1;
  if (seq) frame["seq"] = *seq;
  frame["type"] = std::string(type);
  frame["data"] = payload;
  return std::make_shared<const std::string>(json::value_to_text(frame));
}

OverlayFrame build_state_frame(OverlayTarget target, std::uint64_t seq, const json::Value& payload) {
  return OverlayFrame{std::move(target), build_event_frame(seq, "state", payload), seq};
}

FrameText build_notice_frame(const Notice& notice) {
  return build_event_frame(std::nullopt, "notice", json::to_value(notice));
}

}  // namespace corvalith::engine
