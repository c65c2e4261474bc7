#include "show/preflight/discord_destination_rows.hpp"

#include <string>

#include "engine/engine.hpp"

namespace corvalith::show {

using core::ChecklistRow;
using core::ChecklistStatus;

void add_discord_row(PreflightRun& run) {
  if (!run.config.discord) return;
  // No webhook can be stored yet, so the post never goes out: say that, not a
  // made-up setting problem.
  run.checks.push_back({"discord", "Discord post", ChecklistStatus::Warn,
                        "Discord go-live posts aren't available in this version: nothing is posted.", std::nullopt});
}

}  // namespace corvalith::show
