/*
 * Turns the sidechain loops listed in a statistics document into at most one warning per document.
 * The list is read out first, then compared with the known loops and stored in their place in one
 * locked step; the notice is built and published from the result. The known loops live in the
 * engine's live watch, so every caller with the same engine shares them.
 */
#include "engine/studio_host/reads/sidechain_notices.hpp"

#include <algorithm>
#include <utility>

#include "engine/engine.hpp"

namespace corvalith::engine {

std::vector<SidechainCycle> reported_sidechain_cycles(const json::Value& stats) {
  std::vector<SidechainCycle> out;
  if (!stats.is_object()) return out;
  // A missing list counts as no loops, and so empties the known ones in the step that follows.
  const auto list = stats.find("sidechain_cycles");
  if (list == stats.end() || !list->is_array()) return out;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    const auto source = item.find("source");
    const auto key = item.find("key");
    if (source == item.end() || key == item.end() || !source->is_string() || !key->is_string()) continue;
    out.push_back(SidechainCycle{source->get<std::string>(), key->get<std::string>()});
  }
  return out;
}

std::optional<SidechainCycle> remember_sidechain_cycles(LockedValue<std::vector<SidechainCycle>>& known,
                                                        std::vector<SidechainCycle> reported) {
  std::vector<SidechainCycle> replaced;  // freed after the lock
  auto fresh = known.update([&](std::vector<SidechainCycle>& list) -> std::optional<SidechainCycle> {
    std::optional<SidechainCycle> first;
    // Has to run before the exchange below, which overwrites the list compared against. With ab
    // known and ab, cd, ba reported, cd is returned; ba becomes known without being returned, so
    // the next report doesn't bring it up either.
    for (const auto& cycle : reported) {
      if (std::find(list.begin(), list.end(), cycle) == list.end()) {
        first = cycle;
        break;
      }
    }
    // The report is moved away here, which is why first holds a copy of its loop and not a
    // reference.
    replaced = std::exchange(list, std::move(reported));
    return first;
  });
  return fresh;
}

Notice sidechain_cycle_notice(const SidechainCycle& cycle) {
  const auto& [source, key] = cycle;
  Notice notice{.key = "sidechain-cycle", .level = NoticeLevel::Warn};
  // Without its own wording, a source that ducks under itself would read as a loop "between Mic
  // and Mic".
  if (source == key) {
    notice.message = "Sidechain loop on " + source + " was broken";
    notice.detail =
        source + " can't duck under itself. Its sidechain compressor gets silence until you pick another source.";
  } else {
    notice.message = "Sidechain loop between " + source + " and " + key + " was broken";
    notice.detail = source + " and " + key + " can't duck under each other. " + source +
                    "'s sidechain compressor gets silence until you change one.";
  }
  return notice;
}

void record_sidechain_cycles(const Engine& engine, const json::Value& stats) {
  auto fresh = remember_sidechain_cycles(engine.live_watch().known_sidechain_cycles, reported_sidechain_cycles(stats));
  if (fresh) publish_notice(engine, sidechain_cycle_notice(*fresh));
}

}  // namespace corvalith::engine
