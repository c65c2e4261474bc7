/*
 * Builds and sends the two views of a show session. The page's comes from the caller's session,
 * the overlays' from the stored one, so the state must be stored before publishing.
 */
#include "engine/studio/show_view.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/studio/show_state.hpp"

namespace corvalith::engine {

std::optional<core::ShowSession> show_session_snapshot(const Engine& engine) {
  return engine.show().with([](const ShowState& s) { return s.session; });
}

json::Value overlay_show_state(const Engine& engine) {
  const auto session = show_session_snapshot(engine);
  json::Value out = json::Value::object();
  // Null both without a session and for a session with no countdown end.
  out["countdown_ends_at"] =
      session && session->countdown_ends_at ? json::Value(*session->countdown_ends_at) : json::Value();
  return out;
}

void show_view(const Engine& engine, std::optional<core::ShowSession> session) {
  json::Value live = json::Value::object();
  live["show"] = session ? json::to_value(*session) : json::Value();
  engine.bus().publish_live(build_event_frame(std::nullopt, "show", live));
  // The number is taken before the state is read, so the frame's state is no older than its
  // number.
  const auto seq = engine.bus().take_seq();
  json::Value overlay = json::Value::object();
  overlay["show"] = overlay_show_state(engine);
  engine.bus().send_overlay(build_state_frame(overlay_target::All{}, seq, overlay));
  engine.show().signal().raise();
}

}  // namespace corvalith::engine
