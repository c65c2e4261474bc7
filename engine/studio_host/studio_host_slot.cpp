/*
 * Stores the Studio host among the engine's handoffs, keyed by its type, and reads it back as a
 * shared pointer. The second reader builds on the first and turns a null pointer into an error
 * result.
 */
#include "engine/studio_host/studio_host_slot.hpp"

#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

void set_studio_host(const Engine& engine, std::shared_ptr<studio::StudioHost> host) {
  engine.handoffs().put<studio::StudioHost>(std::move(host));
}

std::shared_ptr<studio::StudioHost> studio_host_if_present(const Engine& engine) {
  return engine.handoffs().get<studio::StudioHost>();
}

EngineResult<std::shared_ptr<studio::StudioHost>> studio_host_or_unavailable(const Engine& engine) {
  // The shared pointer returned here keeps the host alive while the caller awaits it.
  if (auto host = studio_host_if_present(engine)) return host;
  return std::unexpected(EngineError::action(action_error_unprocessable(
      "studio_unavailable", std::string(kStudioUnavailable), std::string(kStudioUnavailableHint))));
}

}  // namespace corvalith::engine
