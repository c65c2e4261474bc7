/*
 * Applies one event to the stream's run inside a settings update and publishes the credits if the
 * roll changed.
 */
#include "engine/events/stream_tally.hpp"

#include "engine/bus/credits_frames.hpp"
#include "engine/events/session_labels.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

void tally_stream_credits(Engine& engine, const core::Event& event) {
  const bool changed =
      engine.settings().update([&](SettingsState& s) { return apply_event_to_session_labels(s.stream, event); });
  // Published after the update has returned, not from inside it.
  if (changed) publish_credits(engine);
}

}  // namespace corvalith::engine
