/*
 * Turns the answer of the Studio's own name predicate into an engine error that carries the rule's
 * text.
 */
#include "engine/studio_host/studio_name_check.hpp"

#include <string>

#include "studio/scenes/name_rule.hpp"

namespace corvalith::engine {

EngineResult<void> check_studio_name(std::string_view name) {
  if (!studio::is_good_name(name)) return std::unexpected(EngineError::invalid(std::string(kStudioNameRule)));
  return {};
}

}  // namespace corvalith::engine
