/*
 * Keeps the short history of reopened sources, works out how long a preview sleeps, and carries a
 * ducking setup over to a new graph's ids. The functions hold no state of their own: each works on
 * its arguments alone.
 */
#include "ziroraraz/engine/engine_small_rules.hpp"

#include <algorithm>
#include <limits>

namespace corvalith::ziroraraz {

void note_reopened_source(std::vector<ReopenRecord>& history, std::string_view given) {
  // Copied before the erase below, so a view into one of the history's own records does no harm.
  const std::string name = given.empty() ? std::string("a source") : std::string(given);
  std::uint32_t count = 0;
  const auto it = std::find_if(history.begin(), history.end(), [&](const ReopenRecord& r) { return r.name == name; });
  if (it != history.end()) {
    count = it->count;
    history.erase(it);
  }
  // The count stops at its maximum instead of wrapping to 0.
  history.push_back({name, count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1});
  while (history.size() > kReopenHistory) history.erase(history.begin());
}

std::chrono::nanoseconds preview_wait(bool floor, std::chrono::nanoseconds interval, std::chrono::nanoseconds elapsed) {
  // The floor only lengthens short intervals: 16 ms becomes 100 ms, so 10 ms already spent leave
  // 90 ms to wait.
  if (floor && interval < std::chrono::milliseconds(100)) interval = std::chrono::milliseconds(100);
  return elapsed > interval ? std::chrono::nanoseconds::zero() : interval - elapsed;
}

std::optional<DuckingSetup> carry_ducking(const std::optional<DuckingSetup>& setup,
                                          const std::function<SourceId(SourceId)>& id_map,
                                          const std::set<SourceId>& graph_ids) {
  if (!setup) return std::nullopt;
  DuckingSetup out;
  out.depth = setup->depth;
  for (auto id : setup->voices) {
    const auto mapped = id_map(id);
    if (graph_ids.contains(mapped)) out.voices.push_back(mapped);
  }
  // Music comes after the voices because a source that maps to a voice is left out here; it would
  // otherwise duck itself.
  for (auto id : setup->music) {
    const auto mapped = id_map(id);
    if (graph_ids.contains(mapped) && std::find(out.voices.begin(), out.voices.end(), mapped) == out.voices.end()) {
      out.music.push_back(mapped);
    }
  }
  // Ducking needs both sides, so a setup that lost all its voices or all its music is dropped
  // whole.
  if (out.voices.empty() || out.music.empty()) return std::nullopt;
  return out;
}

}  // namespace corvalith::ziroraraz
