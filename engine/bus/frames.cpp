#include "engine/bus/frames.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/serializer.hpp"
#include "base/json/value.hpp"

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
  // A frame's members go out in key byte order ("data", "seq", "type", "v"), as
  // a parsed value would write them; the envelope is written around the
  // payload's text so a large payload (the whole alert queue) is never copied.
  std::string text = "{\"data\":";
  text += json::value_to_text(payload);
  if (seq) {
    text += ",\"seq\":";
    text += std::to_string(*seq);
  }
  text += ",\"type\":";
  json::append_quoted(text, type);
  text += ",\"v\":1}";
  return std::make_shared<const std::string>(std::move(text));
}

OverlayFrame build_state_frame(OverlayTarget target, std::uint64_t seq, const json::Value& payload) {
  return OverlayFrame{std::move(target), build_event_frame(seq, "state", payload), seq};
}

FrameText build_notice_frame(const Notice& notice) {
  return build_event_frame(std::nullopt, "notice", json::to_value(notice));
}

}  // namespace corvalith::engine
