#include "engine/bus/credits_frames.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/labels/credits.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/settings/settings_service.hpp"

namespace corvalith::engine {

void publish_credits(Engine& engine) {
  const core::CreditsRoll roll = engine.settings().read([](const SettingsState& s) { return s.stream.credits; });
  json::Value state = json::Value::object();
  state["credits"] = json::to_value(roll);
  LiveBus& bus = engine.bus();
  const std::uint64_t seq = bus.take_seq();
  bus.send_overlay(build_state_frame(overlay_target::All{}, seq, state));
}

}  // namespace corvalith::engine
