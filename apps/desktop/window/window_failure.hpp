// The log record of a main window that couldn't be created.
#pragma once

#include <string_view>

namespace corvalith::desktop {

// error "couldn't open the window" with the toolkit's error.
void log_window_failure(std::string_view error);

}  // namespace corvalith::desktop
