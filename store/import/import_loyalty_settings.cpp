/*
 * Lays an export's points settings over the stored ones, or over the defaults when none are
 * stored, and saves the result as a single settings row. The merged settings must convert back and
 * pass validation before they are compared with the stored ones; the report then gets a skip, an
 * addition or a conflict. With `write` false the report is filled the same way and the database
 * isn't changed.
 */
#include "store/import/import_loyalty_settings.hpp"

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/audience/loyalty.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::store {

namespace {

constexpr std::string_view kItem = "Points settings";

std::string every(std::uint32_t minutes) { return core::format_count_words(minutes, "minute", "minutes"); }

}  // namespace

StoreStatus import_loyalty_settings(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                                    ImportSection& section) {
  if (!tool_export.loyalty_settings) return {};
  ++section.found;

  CORVALITH_TRY(const auto stored_text, query_optional(c, "SELECT value FROM settings WHERE key = 'loyalty'", {}, col0_text));
  core::LoyaltyConfig current;
  if (stored_text) {
    auto parsed = json::from_text<core::LoyaltyConfig>(*stored_text);
    // Stored settings that don't read stop the import with an error, so they aren't replaced by
    // defaults mixed with the export.
    if (!parsed) return std::unexpected(StoreError::damaged("the points settings", json::to_text(parsed.error())));
    current = std::move(*parsed);
  }

  // Only members the points settings have are taken over.
  json::Value overlaid = json::to_value(current);
  // An export value that isn't an object changes nothing, and the current settings go on to the
  // checks below.
  if (tool_export.loyalty_settings->is_object()) {
    for (const auto& [key, value] : tool_export.loyalty_settings->items()) {
      // Laying {"b": 5, "c": 9} over {"a": 1, "b": 2} gives {"a": 1, "b": 5}: absent keys keep
      // their value and unknown ones are dropped.
      if (overlaid.contains(key)) overlaid[key] = value;
    }
  }
  // Values were copied without a look at their type, so one of the wrong kind shows up here. The
  // fault lies in the export, so it is noted and no error is returned.
  auto next = json::from_value<core::LoyaltyConfig>(overlaid);
  if (!next) {
    note_skipped_entry(section.report, kItem, "The settings didn't fit Corvalith's points settings.");
    return {};
  }
  if (auto problem = core::validate_loyalty_config(*next)) {
    note_skipped_entry(section.report, kItem, "Corvalith can't use them: " + std::string(to_text(*problem)));
    return {};
  }
  // Needs a stored row: with none, settings equal to the defaults still count as added and are
  // written.
  if (stored_text && *next == current) {
    note_skipped_entry(section.report, kItem, "Corvalith's points settings are already the same.");
    return {};
  }
  if (!stored_text) {
    ++section.added;
  } else {
    note_conflict(section.report, kItem,
                  fmt::format("You've already set up points in Corvalith (\"{}\", {} every {}); {} uses \"{}\", {} "
                              "every {}.",
                              current.name, current.per_interval, every(current.interval_min),
                              import_source_display(tool_export.source), next->name, next->per_interval,
                              every(next->interval_min)),
                  replace);
    if (!replace) return {};
  }
  if (!write) return {};
  auto done = execute(c,
                      "INSERT INTO settings(key, value, updated_at) VALUES ('loyalty', ?1, ?2)\n"
                      "             ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                      {json::to_text(*next), base::now_unix_ms()});
  if (!done) return std::unexpected(std::move(done.error()));
  return {};
}

}  // namespace corvalith::store
