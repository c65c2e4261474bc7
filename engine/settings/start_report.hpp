// What a start had to work around, for the page to show: the settings in use
// with their defaults, the saved records left out, a staged backup that was
// refused, the backup restored, an empty database file and its newest backup.
// The engine keeps it in a slot of its own; saving over a damaged document
// takes that document off the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/locked_value.hpp"
#include "engine/settings/damaged_setting.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::engine {

class Engine;

struct StartReport {
  std::vector<DamagedSetting> damaged_settings;
  std::optional<std::string> restore_refused;  // why a staged backup was not restored
  std::optional<std::string> restored_backup;  // the id of the backup restored
  std::vector<store::DamagedRow> damaged_rows;  // saved records left out of this run
  // The newest backup, when the database file was found empty (zero bytes)
  // and the run started from an empty store.
  std::optional<std::string> empty_database_backup;
};

class StartReportSlot {
 public:
  [[nodiscard]] StartReport get() const { return report_.get(); }
  void set(StartReport report) { report_.set(std::move(report)); }
  // The document of `key` was saved again and is sound.
  void forget_damaged(std::string_view key);
  // A document found damaged after the start; one note per key.
  void note_damaged(DamagedSetting damaged);

 private:
  LockedValue<StartReport> report_;
};

[[nodiscard]] StartReport start_report(const Engine& engine);

}  // namespace corvalith::engine
