/*
 * Reads the saved OBS target, opens a client to it within the limit and moves that client out to
 * the caller; a failure to get the target passes through unchanged, while a failed opening is
 * first turned into the engine's OBS error record.
 */
#include "engine/obs/open_obs_client.hpp"

#include <utility>

#include "engine/obs/obs_link.hpp"
#include "engine/obs_error_record.hpp"

namespace corvalith::engine {

async::Task<EngineResult<obs::ObsClient>> open_obs_client(const Engine& engine, std::chrono::milliseconds limit) {
  auto targeting = connect_obs(engine);
  auto target = co_await std::move(targeting);
  if (!target) co_return std::unexpected(std::move(target.error()));
  auto opening = obs::obs_open_client(target->host, target->port, target->password, limit);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(obs_engine_error(std::move(client.error())));
  co_return std::move(*client);
}

}  // namespace corvalith::engine
