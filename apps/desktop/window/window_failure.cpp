/*
 * Logs the error text of a window that failed to open.
 */
#include "apps/desktop/window/window_failure.hpp"

#include "base/log.hpp"

namespace corvalith::desktop {

void log_window_failure(std::string_view error) {
  base::log_error(base::kDefaultLogTarget, "couldn't open the window error={}", error);
}

}  // namespace corvalith::desktop
