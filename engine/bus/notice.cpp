/*
 * Gives notices their JSON form and publishes them as "notice" frames on the live bus.
 */
#include "engine/bus/notice.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The names stand in the order of the enumerators, so a new level needs its name at the same
// place.
CORVALITH_JSON_ENUM_FORM(NoticeLevel, "info", "warn", "error");

CORVALITH_JSON_RECORD_FORM(NoticeAction, "NoticeAction", json::field("label", &NoticeAction::label),
                           json::field("href", &NoticeAction::href),
                           json::field("post", &NoticeAction::post, json::kSkipNone));

// An unset optional member is left out, not written as null; message and level always appear.
CORVALITH_JSON_RECORD_FORM(Notice, "Notice", json::field("message", &Notice::message),
                           json::field("key", &Notice::key, json::kSkipNone),
                           json::field("detail", &Notice::detail, json::kSkipNone),
                           json::field("action", &Notice::action, json::kSkipNone),
                           json::field("level", &Notice::level));

FrameText build_notice_frame(const Notice& notice) {
  return build_event_frame(std::nullopt, "notice", json::to_value(notice));
}

// Goes straight to the live channel, past the replay ring, so a client that reconnects isn't sent
// old notices by a replay.
void publish_notice(const Engine& engine, Notice notice) { engine.bus().publish_live(build_notice_frame(notice)); }

}  // namespace corvalith::engine
