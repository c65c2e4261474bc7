/*
 * Switches the program to the BRB scene and back, and keeps the set of reasons that hold it there.
 * Turning on reads the scene on air, switches, records the reason and then mutes. Turning off
 * withdraws the reason first, and only when that ends the break does it switch back and unmute.
 * The reasons and the return scene live in the engine's studio state, so separate calls share
 * them.
 */
#include "show/brb/set_brb.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/log.hpp"
#include "engine/action_error.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/studio/brb_return_scene.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::brb"};

engine::EngineError no_brb_scene() {
  return engine::EngineError::action(
      engine::action_error_unprocessable("no_brb_scene", "No BRB scene is picked.", "Pick one in Studio, Show."));
}

// A failed mute never ends the break: the other sources are still handled.
async::Task<void> mute_all(const engine::Engine& engine, const Rig& rig, const std::vector<std::string>& sources,
                           const std::vector<std::string>& spared, bool muted) {
  for (const auto& source : sources) {
    // The spared list is honoured for muting and unmuting alike, so a caller should pass the same
    // list for the on and the off.
    if (std::ranges::find(spared, source) != spared.end()) continue;
    auto muting = rig_audio_source(engine, rig, source, muted);
    auto done = co_await std::move(muting);
    if (done) continue;
    const auto why = engine::to_text(done.error());
    if (muted) {
      base::log_warn(kLog, "couldn't mute for BRB error={} input={}", why, source);
    } else {
      base::log_warn(kLog, "couldn't unmute after BRB error={} input={}", why, source);
    }
  }
}

json::Value announce(const engine::Engine& engine, bool on, const std::string& scene) {
  json::Value state = {{"on", on}, {"scene", scene}};
  // The subscribers' frame carries the same object the caller gets back. A repeated "on" publishes
  // again.
  engine.bus().publish_live(engine::build_event_frame(std::nullopt, "brb", state));
  return state;
}

}  // namespace

async::Task<engine::EngineResult<json::Value>> set_brb(const engine::Engine& engine, std::uint8_t reason, bool on,
                                                       std::vector<std::string> spared) {
  // One copy serves the whole call, so a settings change during an await can't mix two BRB scenes
  // or mute lists.
  const auto scenes = engine.studio().scenes();
  if (!scenes.brb_scene) co_return std::unexpected(no_brb_scene());
  const std::string brb = *scenes.brb_scene;
  auto obtaining = rig_require_studio_running(engine);
  auto rig = co_await std::move(obtaining);
  if (!rig) co_return std::unexpected(std::move(rig.error()));

  if (on) {
    // Read before the switch; afterwards the current scene would be BRB itself.
    auto reading = rig_current_state(engine, *rig);
    auto state = co_await std::move(reading);
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto switching = rig_scene_action(engine, *rig, brb);
    auto switched = co_await std::move(switching);
    if (!switched) co_return std::unexpected(std::move(switched.error()));
    // A second "on" keeps the scene from before the first.
    if (state->current != brb) engine.studio().set_brb_return_scene(state->current);
    // Recorded only after the switch worked, so a failed "on" leaves no reason behind. A set makes
    // a repeated reason count once.
    engine.studio().update_brb_reasons([reason](std::set<std::uint8_t>& r) { r.insert(reason); });
    auto muting = mute_all(engine, *rig, scenes.brb_mute, spared, true);
    co_await std::move(muting);
    co_return announce(engine, true, brb);
  }

  // Whether this ends the break, and whether something still holds it on.
  const auto [ends, still] = engine.studio().update_brb_reasons([reason](std::set<std::uint8_t>& r) {
    // The manual off counts as an end even with no reason recorded, so it still tries to leave for
    // a return scene.
    if (reason == kManualBrb) {
      r.clear();
      return std::pair{true, false};
    }
    // From {1, 2}, taking out 1 gives ends=false, still=true; taking out 2 next gives ends=true.
    // Taking out 1 from an empty set gives false for both.
    const bool was = r.erase(reason) == 1;
    return std::pair{was && r.empty(), !r.empty()};
  });
  // Nothing was switched, so no frame is published. The answer names the BRB scene even when "on"
  // is false.
  if (!ends) co_return json::Value{{"on", still}, {"scene", brb}};
  const auto remembered = engine.studio().take_brb_return_scene();
  auto back = engine::brb_return_scene(remembered, engine.studio().show());
  // With no scene to go back to, the call ends before any switch and the picture stays.
  if (!back) co_return std::unexpected(engine::EngineError::action(std::move(back.error())));
  auto switching = rig_scene_action(engine, *rig, *back);
  auto switched = co_await std::move(switching);
  if (!switched) co_return std::unexpected(std::move(switched.error()));
  // Comes after the switch, so the sources stay muted if the program can't leave the BRB scene.
  auto unmuting = mute_all(engine, *rig, scenes.brb_mute, spared, false);
  co_await std::move(unmuting);
  co_return announce(engine, false, *back);
}

}  // namespace corvalith::show
