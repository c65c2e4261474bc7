/*
 * Edits the list of damaged settings held in the engine's start report, and turns a report into
 * warnings. Changes go through the slot's update call, while readers work on the report that get
 * returns. Damaged rows, the empty database file and the refused restore are only read here.
 */
#include "engine/start/start_report.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/engine.hpp"

namespace corvalith::engine {

// Drops the entry for this key and leaves damaged rows alone; a key that isn't listed changes
// nothing.
void StartReportSlot::forget_damaged(std::string_view key) {
  report_.update([&](StartReport& r) {
    std::erase_if(r.damaged_settings, [&](const DamagedSetting& d) { return d.key == key; });
  });
}

void StartReportSlot::note_damaged(DamagedSetting damaged) {
  report_.update([&](StartReport& r) {
    // Erasing first keeps one entry per key: noting "music" twice leaves only the second error,
    // now last in the list. The erase compares against damaged.key, so it has to run before the
    // move below empties it.
    std::erase_if(r.damaged_settings, [&](const DamagedSetting& d) { return d.key == damaged.key; });
    r.damaged_settings.push_back(std::move(damaged));
  });
}

StartReport start_report(const Engine& engine) { return engine.start_report().get(); }

namespace {

std::string damaged_row_message(std::string_view table) {
  if (table == "alert_rules") return "A saved alert rule couldn't be read, so it is left out.";
  if (table == "commands") return "A saved chat command couldn't be read, so it is left out.";
  if (table == "timers") return "A saved timer couldn't be read, so it is left out.";
  if (table == "goals") return "A saved goal couldn't be read, so it is left out.";
  // The fallback for every other table; its wording fits only rows that are replaced by defaults.
  return "A saved setting couldn't be read, so its defaults are in use.";
}

}  // namespace

// Builds the list in a fixed order: settings, rows, empty database, refused restore. The two
// optional parts add at most one notice each, under a fixed key.
std::vector<Notice> start_report_notices(const StartReport& report) {
  std::vector<Notice> out;
  for (const auto& damaged : report.damaged_settings) {
    out.push_back(Notice{.message = "A saved setting couldn't be read, so its defaults are in use.",
                         .key = "settings:" + damaged.key,
                         .detail = damaged.error,
                         .level = NoticeLevel::Warn});
  }
  for (const auto& row : report.damaged_rows) {
    out.push_back(Notice{.message = damaged_row_message(row.table),
                         .key = "rows:" + row.table + ":" + row.id,
                         .detail = row.error,
                         .level = NoticeLevel::Warn});
  }
  if (report.empty_database_backup) {
    out.push_back(Notice{.message = "The database file was empty, so Corvalith started with no data.",
                         .key = "backup:empty-database",
                         .detail = fmt::format("Your newest backup is {}. Restore it from the backups list to get your "
                                               "data back.",
                                               *report.empty_database_backup),
                         .level = NoticeLevel::Warn});
  }
  if (report.restore_refused) {
    out.push_back(Notice{.message = "The chosen backup wasn't restored; your current data is kept.",
                         .key = "backup:restore",
                         .detail = report.restore_refused,
                         .level = NoticeLevel::Warn});
  }
  return out;
}

}  // namespace corvalith::engine
