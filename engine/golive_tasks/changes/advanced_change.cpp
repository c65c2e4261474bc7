/*
 * Replaces the advanced settings in the saved configuration and carries the change into what is
 * running. The go-live lock is taken first and the engine state lock second. The saved
 * configuration is then read, checked and written as one step. A refusal or failed save returns
 * before the running protection or the Studio's cap is touched. The cap comes last, with the state
 * lock released and the go-live lock still held.
 */
#include "engine/golive_tasks/changes/advanced_change.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/reach/stream_cap.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/checks/golive_settings_check.hpp"
#include "golive/health/upload_protection.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_switch_check.hpp"

namespace corvalith::engine {

// Plans the encode groups for the candidate and for the current state, then asks
// quality_switch_check whether the running groups and their senders can stay as they are. No
// changed ids are passed, since no destination is being turned on.
std::optional<EngineError> service_limits_change_refusal(const Engine& engine, const golive::GoLiveConfig& candidate) {
  GoLiveState& state = engine.golive();
  const auto profile = state.video_profile.get().value_or(golive::VideoProfile{});
  const auto plan_now = plan_for_current_state(engine);
  const auto input = plan_input_for_config(engine, candidate, encode_budget_input(engine), profile);
  const auto plan_after = golive::plan_encode_groups(input);

  const auto groups = live_encode_groups(state);
  const auto senders = on_air_senders(state);
  const auto verdict = golive::quality_switch_check(
      {.new_plan = &plan_after, .old_plan = &plan_now, .running = groups, .senders = senders, .new_input = &input});
  // Every verdict but Allowed ends in the same refusal, so the user isn't told which group or
  // budget stood in the way.
  if (std::holds_alternative<golive::switch_verdict::Allowed>(verdict)) return std::nullopt;
  return EngineError{EngineError::Record{{ErrorKind::Unavailable, "golive_needs_new_encode",
                                          "Changing service limit checks now would change a live encode group.",
                                          "Stop and start the stream again to change Ignore service limits."}}};
}

async::Task<EngineResult<golive::GoLiveConfig>> set_golive_advanced(EngineRef engine, golive::Advanced advanced) {
  GoLiveState& state = engine->golive();
  auto taking = state.golive_lock.lock();
  auto guard = co_await std::move(taking);
  // A stream can be live without a go-live session. The two flags are kept apart because the plan
  // check needs a session, while the cap also depends on whether anything streams at all.
  const bool live_source = any_stream_live(*engine);
  const bool live_session = live_source && golive_session_active(state);

  auto locking = lock_engine_state(*engine);
  auto state_guard = co_await std::move(locking);
  auto reading = saved_golive_config(*engine);
  auto config = co_await std::move(reading);
  if (!config) co_return config;
  if (auto checked = golive::check_golive_settings(advanced, config->destinations); !checked) {
    co_return std::unexpected(EngineError::invalid(std::move(checked.error())));
  }
  // Compared before the new settings overwrite the old ones below; after that there would be no
  // difference left to see. The same goes for rules_changed.
  const bool limits_changed = advanced.ignore_service_limits != config->advanced.ignore_service_limits;
  if (limits_changed && live_session) {
    golive::GoLiveConfig candidate = *config;
    candidate.advanced = advanced;
    if (auto refused = service_limits_change_refusal(*engine, candidate)) co_return std::unexpected(std::move(*refused));
  }
  const bool rules_changed = advanced.rules != config->advanced.rules;
  config->advanced = std::move(advanced);
  auto saving = save_golive_config(*engine, *config);
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  if (rules_changed) {
    // Runs after the save has succeeded, so the running protection doesn't follow rules that were
    // not stored.
    state.protection.update([&](golive::UploadProtection& p) { golive::set_protection_rules(p, config->advanced.rules); });
  }
  state_guard.unlock();

  // While a session's groups are live the check above kept them as they are, and the cap is theirs.
  if (!live_source || (!live_session && limits_changed)) {
    // With nothing live, any saved change applies the cap, even one to keep_free_pct alone. With a
    // stream live but no session, only a switch of the service limits does.
    auto applying = apply_stream_limits(engine, guard);
    co_await std::move(applying);
  }
  co_return config;
}

}  // namespace corvalith::engine
