// The checklist's Discord row: the go-live post.
#pragma once

#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Only when the show posts to Discord.
void add_discord_row(PreflightRun& run);

}  // namespace corvalith::show
