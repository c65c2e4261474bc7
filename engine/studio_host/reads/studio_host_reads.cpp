/*
 * Passes two requests on to the attached Studio host, one for its source kinds and one that sets
 * how the vertical canvas follows, and turns the answer or failure into an engine result.
 */
#include "engine/studio_host/reads/studio_host_reads.hpp"

#include <utility>

#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> studio_source_kinds(const Engine& engine) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The local host keeps its share of the Studio until the coroutine ends, so it outlives the
  // wait.
  auto asking = (*host)->kinds();
  co_return from_host(co_await std::move(asking));
}

async::Task<EngineResult<json::Value>> studio_vertical_follow(const Engine& engine, json::Value follow) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The value is handed on as given; nothing here looks into it.
  auto asking = (*host)->set_vertical_follow(std::move(follow));
  co_return from_host(co_await std::move(asking));
}

}  // namespace corvalith::engine
