/*
 * Keeps the ingest's address and key in a hand-off slot that holds plain data, not an interface.
 */
#include "engine/handoffs/local_ingest.hpp"

#include <memory>
#include <utility>

#include "engine/action_error.hpp"
#include "engine/engine.hpp"
#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

// Storing a null pointer reads back just like a slot never filled.
void set_local_ingest(const Engine& engine, std::optional<LocalIngest> ingest) {
  engine.handoffs().put<LocalIngest>(ingest ? std::make_shared<LocalIngest>(std::move(*ingest)) : nullptr);
}

// Returns a copy, which a later change of the slot leaves untouched.
EngineResult<LocalIngest> local_ingest_address(const Engine& engine) {
  if (auto ingest = engine.handoffs().get<LocalIngest>()) return *ingest;
  return std::unexpected(EngineError::action(
      action_error_unprocessable("golive_off", std::string(kGoliveOff), std::string(kGoliveOffHint))));
}

}  // namespace corvalith::engine
