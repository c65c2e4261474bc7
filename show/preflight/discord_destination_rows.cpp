#include "show/preflight/discord_destination_rows.hpp"

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"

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

void add_destination_rows(PreflightRun& run) {
  std::vector<golive::DestinationConfig> selected;
  run.engine.golive().config.read([&](const golive::GoLiveConfig& c) {
    for (const auto& d : c.destinations) {
      if (d.enabled) selected.push_back(d);
    }
  });
  // The destination test is not built: each row says it was not tested, and
  // a row that did not run never blocks the show.
  for (const auto& d : selected) {
    run.checks.push_back({"dest:" + d.id, engine::destination_platform_label(d), ChecklistStatus::Skip,
                          "Not tested: destination tests aren't available in this version.", std::nullopt});
  }
}

}  // namespace corvalith::show
