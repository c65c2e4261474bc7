// Small rules the engine's workers share: the history of reopened sources, the
// preview's sleep before its next picture, and the ducking setup carried over to a
// new graph.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

struct ReopenRecord {
  std::string name;
  std::uint32_t count = 0;
  friend bool operator==(const ReopenRecord&, const ReopenRecord&) = default;
};
inline constexpr std::size_t kReopenHistory = 8;

// Moves the name to the end with its count one up; at most 8 names are kept.
void note_reopened_source(std::vector<ReopenRecord>& history, std::string_view name);

[[nodiscard]] std::chrono::nanoseconds preview_wait(bool floor, std::chrono::nanoseconds interval,
                                                    std::chrono::nanoseconds elapsed);

struct DuckingSetup {
  std::vector<SourceId> voices;
  std::vector<SourceId> music;
  std::uint64_t depth = 0;
  friend bool operator==(const DuckingSetup&, const DuckingSetup&) = default;
};

[[nodiscard]] std::optional<DuckingSetup> carry_ducking(const std::optional<DuckingSetup>& setup,
                                                        const std::function<SourceId(SourceId)>& id_map,
                                                        const std::set<SourceId>& graph_ids);

}  // namespace corvalith::ziroraraz
