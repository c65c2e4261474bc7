// The checklist's last rows: the Discord go-live post, then one row per
// destination the show goes live to.
#pragma once

#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Only when the show posts to Discord.
void add_discord_row(PreflightRun& run);
// One row per switched-on destination, in the configured order.
void add_destination_rows(PreflightRun& run);

}  // namespace corvalith::show
