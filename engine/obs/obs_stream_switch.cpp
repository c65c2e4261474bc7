/*
 * Asks OBS to start or stop its stream, then polls the status until it matches the request or the
 * deadline passes. OBS accepting the request isn't taken as success; only the reported state is. A
 * timeout sends no opposite request, so OBS is left as it is.
 */
#include "engine/obs/obs_stream_switch.hpp"

#include <utility>

#include "engine/clock.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "obs/control/obs_requests.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

namespace {

// Unavailable records answer 422, as every OBS failure does.
EngineError stuck(bool on) {
  return {EngineError::Record{{ErrorKind::Unavailable, "obs_stream_stuck",
                               std::string(on ? kObsDidntStart : kObsDidntStop), std::string(kObsStuckHint)}}};
}

}  // namespace

async::Task<EngineResult<bool>> switch_obs_stream(EngineRef engine, bool on, ObsStreamTimings timings) {
  // Declared before the client, so it is destroyed after it.
  studio::LockChain locks(engine->studio_locks());
  co_await locks.take(studio::StudioLock::StreamSwitch);
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  {
    auto asking = on ? obs::obs_start_stream(*client) : obs::obs_stop_stream(*client);
    auto asked = co_await std::move(asking);
    if (!asked) co_return std::unexpected(obs_engine_error(std::move(asked.error())));
  }
  auto& clock = engine->clock();
  const std::int64_t deadline = clock.steady_ms() + timings.confirm.count();
  for (;;) {
    auto checking = obs::obs_stream_status(*client);
    auto active = co_await std::move(checking);
    if (!active) co_return std::unexpected(obs_engine_error(std::move(active.error())));
    // The state is checked before the deadline, so OBS is asked at least once. With 5000 and 250
    // ms and instant answers, that is at 0, 250 and so on up to 5000, 21 times in all.
    if (*active == on) {
      if (on) note_stream_started(*engine);
      co_return *active;
    }
    const std::int64_t now = clock.steady_ms();
    if (now >= deadline) co_return std::unexpected(stuck(on));
    auto pausing = clock.sleep_until_steady_ms(now + timings.poll.count());
    co_await std::move(pausing);
  }
}

}  // namespace corvalith::engine
