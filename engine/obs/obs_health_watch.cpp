/*
 * Runs an endless loop that reads OBS's statistics and hands them to record_obs_health. Each pass
 * first looks at the "obs" state in the settings, then opens a connection if none is held, reads
 * once and pauses. The connection is dropped when a reading fails or the state is no longer
 * connected.
 */
#include "engine/obs/obs_health_watch.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/async/runtime.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/obs/obs_health.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/settings/settings_service.hpp"
#include "obs/control/obs_stats.hpp"

namespace corvalith::engine {

namespace {

bool obs_connected(const Engine& engine) {
  // A missing entry counts as not connected, as before the link's first report.
  return engine.settings().read([](const SettingsState& s) {
    auto it = s.platform_states.find("obs");
    return it != s.platform_states.end() && it->second.state == "connected";
  });
}

}  // namespace

async::Task<void> run_obs_health_task(EngineRef engine, std::chrono::milliseconds pause) {
  std::optional<obs::ObsClient> client;
  for (;;) {
    if (!obs_connected(*engine)) {
      client.reset();
      forget_obs_health(*engine);
    } else {
      if (!client) {
        // A failure here is the link's to report; the next pass tries again.
        auto opening = open_obs_client(*engine);
        auto opened = co_await std::move(opening);
        if (opened) client.emplace(std::move(*opened));
      }
      if (client) {
        // A clock before 1970 gives 0; cast as it is, -1 would become a huge unsigned number.
        const auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(0, engine->clock().now_unix_ms()));
        auto reading = obs::obs_get_stats(*client, at);
        auto stats = co_await std::move(reading);
        if (stats) {
          (void)record_obs_health(engine, *stats);
        } else {
          client.reset();  // the next pass connects again
        }
      }
    }
    auto& clock = engine->clock();
    // The pause counts from the end of a pass, so readings lie further apart than the pause by the
    // time they take.
    auto pausing = clock.sleep_until_steady_ms(clock.steady_ms() + pause.count());
    co_await std::move(pausing);
  }
}

void start_show_tools(EngineRef engine, std::chrono::milliseconds pause) {
  // exchange returns the old value, so even of two callers at once just one sees false and goes
  // on.
  if (engine->obs_link().health_watch_started.exchange(true)) return;
  const auto executor = engine->executor();
  auto watch = run_obs_health_task(engine, pause);
  engine->tasks().keep(async::spawn_abortable(executor, "OBS health", std::move(watch)));
}

}  // namespace corvalith::engine
