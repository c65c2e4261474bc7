/*
 * Applies a partial change to the engine settings: patch a copy, save it, then put it in memory
 * and return it. The engine state lock is held from the first read to the end, so two patches
 * can't both start from the same settings and lose one another's change.
 */
#include "engine/apply_settings.hpp"

#include <algorithm>

#include "engine/helpers.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"

namespace corvalith::engine {

async::Task<EngineResult<EngineSettings>> apply_settings_patch(Engine& engine, SettingsPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto next = patch_engine_settings(app_settings(engine), patch);
  if (!next) co_return std::unexpected(std::move(next.error()));
  EngineSettings saved = *next;
  auto write_job = run_store_task(engine, [saved](store::Database& db) {
    return put_setting(db, settings_key::kEngine, saved);
  });
  auto written = co_await std::move(write_job);
  // Leaving here keeps the settings in memory as they were, so they don't run ahead of what is
  // stored.
  if (!written) co_return std::unexpected(std::move(written.error()));
  {
    // The block releases this lock before the report lock is taken, so the two are not held
    // together.
    std::unique_lock lock(engine.settings_mutex);
    engine.settings.app = *next;
  }
  // The user saved over a damaged document: it is sound again.
  std::lock_guard lock(engine.report_mutex);
  auto& damaged = engine.start_report.damaged_settings;
  damaged.erase(std::remove_if(damaged.begin(), damaged.end(),
                               [](const DamagedSetting& d) { return d.key == settings_key::kEngine; }),
                damaged.end());
  co_return std::move(*next);
}

}  // namespace corvalith::engine
