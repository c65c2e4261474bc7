// Sidechain loops the Studio broke, told once each: every statistics document
// the engine reads lists the loops the Studio silenced, and the first loop not
// told before gets one warning notice. A loop that leaves the reports and comes
// back is told again.
#pragma once

#include <vector>

#include "base/json/value.hpp"
#include "engine/bus/notice.hpp"
#include "engine/health/live_watch_records.hpp"

namespace corvalith::engine {

class Engine;

// The document's "sidechain_cycles" in their order, duplicates kept; an element
// without string "source" and "key" is skipped, and anything but an object
// holding an array lists none.
[[nodiscard]] std::vector<SidechainCycle> reported_sidechain_cycles(const json::Value& stats);

// Remembers the reported loops in place of the known ones, and answers the
// first reported loop that wasn't known. One step under the list's lock, so two
// readers never both tell the same loop.
[[nodiscard]] std::optional<SidechainCycle> remember_sidechain_cycles(LockedValue<std::vector<SidechainCycle>>& known,
                                                                      std::vector<SidechainCycle> reported);

// The "sidechain-cycle" warning for one loop.
[[nodiscard]] Notice sidechain_cycle_notice(const SidechainCycle& cycle);

// Reads the document and publishes the notice of a new loop, after the lock.
void record_sidechain_cycles(const Engine& engine, const json::Value& stats);

}  // namespace corvalith::engine
