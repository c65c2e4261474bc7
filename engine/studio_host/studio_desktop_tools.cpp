/*
 * Passes two desktop requests, the file dialog and the list of running programs, to the Studio
 * host and turns its answers into the engine's results.
 */
#include "engine/studio_host/studio_desktop_tools.hpp"

#include <string>
#include <utility>

#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

async::Task<EngineResult<json::Value>> studio_pick_file(const Engine& engine, studio::FilePick pick) {
  // Checked before the host is looked up, so a bad request gets its own error even without a
  // desktop Studio.
  if (auto refused = studio::check_file_pick(pick)) co_return std::unexpected(EngineError::invalid(std::string(*refused)));
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // `pick` is moved away here, so nothing below may read it.
  auto picking = (*host)->pick_file(std::move(pick));
  co_return from_host(co_await std::move(picking));
}

async::Task<EngineResult<json::Value>> studio_running_apps(const Engine& engine, bool windows) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::unexpected(std::move(host.error()));
  auto reading = (*host)->running_apps(windows);
  co_return from_host(co_await std::move(reading));
}

}  // namespace corvalith::engine
