/*
 * Carries out changes to the alert rules in the store first and in the settings after that. Each
 * change holds the engine's state lock while a blocking job writes and hands back the full list,
 * which then replaces the one in memory. An error from the job ends the change before the swap, so
 * the settings keep the list they had. Creating a rule only settles its id and leaves the rest to
 * upsert_alert_rule.
 */
#include "engine/alerts/alert_rule_changes.hpp"

#include <utility>
#include <vector>

#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "core/alerts/rules/alert_rule_check.hpp"
#include "engine/designs/overlay_changes.hpp"
#include "engine/designs/overlay_pages.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/ids.hpp"
#include "store/tables/alerts/alert_rules.hpp"

namespace corvalith::engine {

namespace {

// The swap leaves the old list in the parameter, so its rules are freed after update has returned
// and not inside the callback.
void swap_rules(SettingsService& settings, std::vector<core::AlertRule> rules) {
  settings.update([&](SettingsState& s) { s.alert_rules.swap(rules); });
}

}  // namespace

std::optional<core::AlertRule> alert_rule_by_id(const SettingsService& settings, std::string_view id) {
  return settings.read([&](const SettingsState& s) -> std::optional<core::AlertRule> {
    for (const auto& r : s.alert_rules) {
      if (r.id == id) return r;
    }
    return std::nullopt;
  });
}

async::Task<EngineResult<core::AlertRule>> create_alert_rule(Engine& engine, core::AlertRule rule) {
  // An id of spaces alone counts as blank, so " " is replaced as well.
  if (base::trim(rule.id).empty()) rule.id = store::new_ulid();
  if (alert_rule_by_id(engine.settings(), rule.id)) co_return std::unexpected(EngineError::conflict("A rule with that id already exists."));
  // No lock is held at this point: upsert_alert_rule takes the state lock itself and also
  // validates the rule.
  auto save = upsert_alert_rule(engine, std::move(rule));
  co_return co_await std::move(save);
}

async::Task<EngineResult<core::AlertRule>> upsert_alert_rule(Engine& engine, core::AlertRule rule) {
  auto locking = lock_engine_state(engine);
  // The guard lives until the coroutine ends, so the check, the store job and the swap all happen
  // under one hold of the lock.
  auto guard = co_await std::move(locking);
  if (auto problem = core::validate_alert_rule(rule)) {
    co_return std::unexpected(EngineError::invalid(core::rule_validation_error_fmt(*problem)));
  }
  // The job gets its own copy of the rule, because the original is still needed for the answer.
  // Saving and listing share one job, and a failed save returns before the list is read.
  auto job = run_blocking(engine, [rule](store::Database& db) -> store::StoreResult<std::vector<core::AlertRule>> {
    CORVALITH_CHECK_OR_RETURN(store::save_alert_rule(db, rule));
    return store::list_alert_rules(db);
  });
  CORVALITH_CO_TRY(auto rules, co_await std::move(job));
  swap_rules(engine.settings(), std::move(rules));
  co_return rule;
}

async::Task<EngineResult<void>> delete_alert_rule(Engine& engine, std::string id) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  // An unknown id is an error from the store, which skips the listing and leaves the settings as
  // they are.
  auto job = run_blocking(engine, [id = std::move(id)](store::Database& db) -> store::StoreResult<std::vector<core::AlertRule>> {
    CORVALITH_CHECK_OR_RETURN(store::remove_alert_rule(db, id));
    return store::list_alert_rules(db);
  });
  CORVALITH_CO_TRY(auto rules, co_await std::move(job));
  swap_rules(engine.settings(), std::move(rules));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<store::ClonedRules>> split_alert_rule_platform(Engine& engine, std::string id,
                                                                         core::Platform platform,
                                                                         std::optional<core::AlertRule> edited) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  // The job's answer carries both the complete rule list, ready to swap in, and the ids of the
  // overlays that were changed.
  auto job = run_blocking(engine, [id = std::move(id), platform, edited = std::move(edited)](store::Database& db) {
    return store::refuse_platform_without_alerts(db, platform, id, edited);
  });
  CORVALITH_CO_TRY(auto cloned, co_await std::move(job));
  // Copied and not moved, since cloned goes back to the caller whole.
  swap_rules(engine.settings(), cloned.rules);
  // An overlay that doesn't load any more is passed over.
  for (const auto& overlay_id : cloned.changed_overlays) {
    // The state lock is still held here, so no other change that takes it can come between the
    // swap and the frames sent for it.
    auto load = load_overlay(engine.store_handle(), overlay_id);
    auto overlay = co_await std::move(load);
    if (overlay) publish_overlay_config(engine.bus(), *overlay);
  }
  co_return cloned;
}

}  // namespace corvalith::engine
