/*
 * Writes the shared debug line, so a skipped hand-off can be told from a silent one.
 */
#include "engine/handoffs/handoffs.hpp"

#include "base/log.hpp"

namespace corvalith::engine {

void handoff_skipped(std::string_view what) noexcept {
  base::log_debug(base::LogTarget{"corvalith_engine::pipeline"}, "nothing to hand this to yet what={}", what);
}

}  // namespace corvalith::engine
