#include "engine/events/event_frames.hpp"

#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"

namespace corvalith::engine {

FrameText build_platform_event_frame(const core::Event& event) {
  return build_event_frame(std::nullopt, "event", json::to_value(event));
}

FrameText build_held_frame(std::string_view event_id, std::string_view reason) {
  json::Value data = json::Value::object();
  data["event_id"] = std::string(event_id);
  data["reason"] = std::string(reason);
  return build_event_frame(std::nullopt, "held", data);
}

FrameText build_chatter_frame(std::string_view event_id, const ChatterGreeting& greeting) {
  json::Value data = json::Value::object();
  data["event_id"] = std::string(event_id);
  std::visit(base::Overload{
                 [&](const chatter_greeting::First&) { data["kind"] = "first"; },
                 [&](const chatter_greeting::Returning& r) {
                   data["kind"] = "returning";
                   data["days"] = static_cast<std::uint64_t>(r.days);
                 },
             },
             greeting);
  return build_event_frame(std::nullopt, "chatter", data);
}

}  // namespace corvalith::engine
