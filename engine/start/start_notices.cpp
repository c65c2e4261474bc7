/*
 * Turns a start report into a list of warnings, leaving the report unchanged and publishing
 * nothing itself. Damaged settings come first, then damaged rows, an empty database file and a
 * refused restore, with the raw error or some advice as the detail. A clean start gives an empty
 * list, and a backup that was restored adds no notice.
 */
#include "engine/start/start_notices.hpp"

#include <fmt/format.h>

namespace corvalith::engine {

namespace {

std::string damaged_row_message(std::string_view table) {
  if (table == "alert_rules") return "A saved alert rule couldn't be read, so it is left out.";
  if (table == "commands") return "A saved chat command couldn't be read, so it is left out.";
  if (table == "timers") return "A saved timer couldn't be read, so it is left out.";
  if (table == "goals") return "A saved goal couldn't be read, so it is left out.";
  // Every table not named above ends here, so a table whose unreadable rows are left out needs its
  // own line, or the user is told that defaults are in use.
  return "A saved setting couldn't be read, so its defaults are in use.";
}

}  // namespace

std::vector<Notice> start_report_notices(const StartReport& report) {
  std::vector<Notice> out;
  for (const auto& damaged : report.damaged_settings) {
    out.push_back(Notice{.message = "A saved setting couldn't be read, so its defaults are in use.",
                         .key = "settings:" + damaged.key,
                         .detail = damaged.error,
                         .level = NoticeLevel::Warn});
  }
  for (const auto& row : report.damaged_rows) {
    // The key joins table and id so that equal ids in two tables stay apart: row 7 of goals gives
    // "rows:goals:7", row 7 of timers "rows:timers:7".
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
