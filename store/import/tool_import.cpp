/*
 * Runs the sections of an export in order and wraps that run as either a preview or an apply. Both
 * go through run_tool_import, which repairs the texts, seeds each section with the reader's
 * rejected rows and notes, and hands it to the importer for its kind. The preview uses a reader
 * connection with `write` off; the apply makes its backup, then runs with `write` on inside a
 * write transaction.
 */
#include "store/import/tool_import.hpp"

#include "base/text/utf8.hpp"
#include "base/try.hpp"
#include "store/db/backup.hpp"
#include "store/import/import_chat_bot.hpp"
#include "store/import/import_loyalty_settings.hpp"
#include "store/import/import_points.hpp"

namespace corvalith::store {

namespace {

// Tips take no `replace` flag. A new kind needs its own case here; without one it would reach the
// last return and count as a success that did nothing.
StoreStatus run_section(Connection& c, ImportKind kind, const ToolExport& e, bool replace, bool write,
                        ImportSection& s) {
  switch (kind) {
    case ImportKind::Commands: return import_commands(c, e, replace, write, s);
    case ImportKind::Timers: return import_timers(c, e, replace, write, s);
    case ImportKind::Points: return import_points(c, e, replace, write, s);
    case ImportKind::LoyaltySettings: return import_loyalty_settings(c, e, replace, write, s);
    case ImportKind::Tips: return import_tips(c, e, write, s);
  }
  return {};
}

}  // namespace

StoreResult<std::vector<std::pair<ImportKind, ImportSection>>> run_tool_import(Connection& c,
                                                                              const ToolExport& given, bool replace,
                                                                              bool write) {
  // Login names and texts that aren't UTF-8 would be stored as they are and
  // could never be read back; they are repaired here, before anything uses them.
  const ToolExport tool_export = with_valid_text(given);
  std::vector<std::pair<ImportKind, ImportSection>> out;
  for (ImportKind kind : tool_export.kinds) {
    ImportSection section;
    // Rejected rows go in before the section's own, so they take the first places in the capped
    // skip list. They count as found too: 3 rejected and 10 readable points rows give 13.
    for (const auto& rejected : tool_export.rejected_rows) {
      if (rejected.kind != kind) continue;
      ++section.found;
      note_skipped_entry(section.report, rejected.name, rejected.reason);
    }
    for (const auto& note : tool_export.notes) {
      if (note.kind == kind) add_import_note(section, note.text);
    }
    CORVALITH_CHECK_OR_RETURN(run_section(c, kind, tool_export, replace, write, section));
    out.emplace_back(kind, std::move(section));
  }
  return out;
}

StoreResult<ImportPreview> import_preview(Database& db, const ToolExport& tool_export) {
  // `replace` has no bearing on what a preview shows, since it reports the total of conflicts and
  // not the split into replaced and kept.
  CORVALITH_TRY(const auto sections, db.with_reader_connection([&](Connection& c) {
    return run_tool_import(c, tool_export, /*replace=*/false, /*write=*/false);
  }));
  ImportPreview preview;
  for (const auto& [kind, section] : sections) preview.sections.push_back(preview_section(kind, section));
  preview.source = tool_export.source;
  // run_tool_import repaired only its own copy, so this list is repaired again from the caller's
  // export.
  preview.not_imported = with_valid_text(tool_export).not_imported;
  return preview;
}

StoreResult<ImportResult> import_apply(Database& db, const ToolExport& tool_export, bool replace) {
  const std::string label = "before-" + std::string(import_source_text(tool_export.source)) + "-import";
  // Must come before the transaction below, so that the backup holds the data as it was before the
  // import.
  CORVALITH_TRY(const std::filesystem::path backup,
      db.with_connection([&](Connection& c) { return make_backup(c, db.data_folder(), label); }));
  // One transaction spans all the sections; an error in one of them is returned instead of a
  // result for those already worked.
  CORVALITH_TRY(const auto sections, db.with_write_transaction([&](Connection& c) {
    return run_tool_import(c, tool_export, replace, /*write=*/true);
  }));
  ImportResult result;
  // The stem leaves out the folder and the extension. A path may hold bytes that aren't UTF-8, so
  // it is repaired like the other texts.
  result.backup = base::to_valid_utf8(backup.stem().string());
  for (const auto& [kind, section] : sections) result.sections.push_back(applied_section(kind, section));
  result.not_imported = with_valid_text(tool_export).not_imported;
  result.source = tool_export.source;
  result.replace = replace;
  return result;
}

}  // namespace corvalith::store
