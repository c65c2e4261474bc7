/*
 * Hands out one shared record per source and turns a record into a reading. A lookup tries the
 * shared lock first and takes the exclusive one only when the record is missing.
 */
#include "ziroraraz/engine/sound/level_registry.hpp"

#include <limits>
#include <mutex>

namespace corvalith::ziroraraz {

SourceLevels::SourceLevels() {
  // Zero would be a loud level in dB, so a new record starts at silence.
  for (auto& l : levels) l.store(-std::numeric_limits<float>::infinity());
}

std::shared_ptr<SourceLevels> source_levels(LevelRegistry& registry, SourceId id) {
  {
    std::shared_lock read(registry.lock);
    if (auto it = registry.records.find(id); it != registry.records.end()) return it->second;
  }
  std::unique_lock write(registry.lock);
  auto& slot = registry.records[id];  // looked up again: another thread may have made it meanwhile
  if (!slot) slot = std::make_shared<SourceLevels>();
  return slot;
}

LevelReading read_levels(const SourceLevels& record, std::uint64_t now) {
  LevelReading out;
  out.levels.fill(-std::numeric_limits<float>::infinity());
  const auto updated = record.updated.load();
  // Adding to `updated` avoids an unsigned wrap when the record is newer than `now`.
  if (updated == 0 || now > updated + kLevelsStaleAfterNs) return out;
  for (std::size_t i = 0; i < out.levels.size(); ++i) out.levels[i] = record.levels[i].load();
  for (std::size_t i = 0; i < out.flags.size(); ++i) out.flags[i] = record.flags[i].load() != 0;
  return out;
}

}  // namespace corvalith::ziroraraz
