#include "engine/settings/apply_settings.hpp"

#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/start/start_report.hpp"
#include "engine/store_job.hpp"

namespace corvalith::engine {

async::Task<EngineResult<EngineSettings>> apply_settings_patch(Engine& engine, SettingsPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto next = patch_engine_settings(engine.settings().app(), patch);
  if (!next) co_return std::unexpected(std::move(next.error()));
  EngineSettings saved = *next;
  auto write_job = run_store_task(engine, [saved](store::Database& db) {
    return put_setting(db, settings_key::kEngine, saved);
  });
  auto written = co_await std::move(write_job);
  if (!written) co_return std::unexpected(std::move(written.error()));
  engine.settings().set_app(*next);
  // The user saved over a damaged document: it is sound again.
  engine.start_report().forget_damaged(settings_key::kEngine);
  co_return std::move(*next);
}

}  // namespace corvalith::engine
