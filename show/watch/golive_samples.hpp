// What the live watch and auto quality read of going live, each a copy taken
// under the tables' own locks, one lock at a time: the destinations' dropped
// frames, whether upload protection holds one paused, each destination's send
// state as auto quality judges it (all together or by encode group), and
// whether a local hub has an incoming stream.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/show/auto_quality.hpp"
#include "core/show/live_watch.hpp"
#include "core/show/stream_checks.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

struct DroppedTotal {
  std::uint64_t dropped = 0;  // over every running destination, saturating
  bool paused = false;        // upload protection holds a destination paused
};
[[nodiscard]] DroppedTotal golive_dropped_total(const engine::Engine& engine);

// One per running destination, in the table's order, at `now_ms`.
[[nodiscard]] std::vector<core::DestinationUpload> golive_destination_rates(const engine::Engine& engine,
                                                                           std::int64_t now_ms);
// The same, by the encode group that feeds each destination.
[[nodiscard]] std::map<std::string, std::vector<core::DestinationUpload>> golive_destinations_by_group(
    const engine::Engine& engine, std::int64_t now_ms);

[[nodiscard]] bool golive_hub_live(const engine::Engine& engine);

// The running destinations' send figures: their dropped count as how far each
// fell behind, connected while sending; and their rates, by label.
[[nodiscard]] std::vector<core::DestinationCounter> golive_destination_counters(const engine::Engine& engine);
[[nodiscard]] std::vector<core::DestinationRate> golive_destination_figures(const engine::Engine& engine);

// The running destinations as the live-watch rules read them: by label, up while sending.
[[nodiscard]] std::vector<core::DestinationReading> golive_destination_health(const engine::Engine& engine);

}  // namespace corvalith::show
