/*
 * Edits the start report's list of damaged settings, each change in one update of the locked slot,
 * and copies the report out for readers.
 */
#include "engine/settings/start_report.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace corvalith::engine {

void StartReportSlot::forget_damaged(std::string_view key) {
  report_.update([&](StartReport& r) {
    std::erase_if(r.damaged_settings, [&](const DamagedSetting& d) { return d.key == key; });
  });
}

void StartReportSlot::note_damaged(DamagedSetting damaged) {
  report_.update([&](StartReport& r) {
    // Removing the old note first lets a newer error replace it, so a key is listed once.
    std::erase_if(r.damaged_settings, [&](const DamagedSetting& d) { return d.key == damaged.key; });
    r.damaged_settings.push_back(std::move(damaged));
  });
}

StartReport start_report(const Engine& engine) { return engine.start_report().get(); }

}  // namespace corvalith::engine
