// Data exports of other tools (StreamElements, Streamlabs) as the import reads
// them, and the report of one import: one section per kind of data, with its
// counts and its capped item lists, in the forms a preview and an apply answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "core/bot/chat_bot_records.hpp"
#include "core/model/platform.hpp"
#include "store/import/import_report.hpp"

namespace corvalith::store {

enum class ImportSource : std::uint8_t { StreamElements, Streamlabs };
CORVALITH_JSON_ENUM(ImportSource);
std::string_view import_source_text(ImportSource s);     // "streamelements", "streamlabs"
std::string_view import_source_display(ImportSource s);  // "StreamElements", "Streamlabs"

enum class ImportKind : std::uint8_t { Commands, Timers, Points, LoyaltySettings, Tips };
CORVALITH_JSON_ENUM(ImportKind);

struct PointsRow {
  std::string name;
  std::optional<std::string> user_id;
  std::int64_t points = 0;
};

struct TipRow {
  std::string source_id;
  std::string name;
  std::string currency;
  std::string provider;
  std::optional<std::string> message;
  std::int64_t occurred_at = 0;
  std::int64_t amount_minor = 0;
};

// A row the export reader could not use.
struct RejectedRow {
  ImportKind kind = ImportKind::Commands;
  std::string name;
  std::string reason;
};

struct ImportNote {
  ImportKind kind = ImportKind::Commands;
  std::string text;
};

// Something in the export that no section takes.
struct NotImported {
  std::string what;
  std::uint64_t count = 0;
  std::string reason;
  friend bool operator==(const NotImported&, const NotImported&) = default;
};
CORVALITH_JSON_RECORD(NotImported);

struct ToolExport {
  std::vector<ImportKind> kinds;                 // the sections, in the order they are worked
  std::optional<json::Value> loyalty_settings;  // an object with the points settings' member names
  std::vector<core::Command> commands;
  std::vector<core::Timer> timers;
  std::vector<PointsRow> points;
  std::optional<core::Platform> points_platform;
  std::vector<TipRow> tips;
  std::vector<RejectedRow> rejected_rows;
  std::vector<ImportNote> notes;
  std::vector<NotImported> not_imported;
  ImportSource source = ImportSource::StreamElements;
};

inline constexpr std::size_t kImportNoteLimit = 20;

// The export with every text made valid UTF-8 (each ill-formed sequence
// becomes U+FFFD), as the text helpers repair text elsewhere: what an import
// stores must read back.
ToolExport with_valid_text(ToolExport tool_export);

// One section while it is worked: skips and conflicts in the store's import
// report, and what only the tool imports count.
struct ImportSection {
  ImportReport report;
  std::vector<ImportReportEntry> needs_match_items;  // at most 100
  std::vector<std::string> notes;                    // at most 20, no two equal
  std::uint64_t found = 0;
  std::uint64_t added = 0;  // rows taken that meet nothing existing
  std::uint64_t waiting = 0;
  std::uint64_t needs_match = 0;
};

void add_import_note(ImportSection& section, std::string text);
void note_needs_match(ImportSection& section, std::string name, std::string reason);

struct ImportItem {
  std::string name;
  std::string reason;
  friend bool operator==(const ImportItem&, const ImportItem&) = default;
};
CORVALITH_JSON_RECORD(ImportItem);

struct PreviewSection {
  ImportKind kind = ImportKind::Commands;
  std::uint64_t found = 0;
  std::uint64_t fresh = 0;  // written "new"
  std::uint64_t conflicts = 0;
  std::uint64_t waiting = 0;
  std::uint64_t needs_match = 0;
  std::uint64_t skipped = 0;
  std::vector<ImportItem> conflict_items;
  std::vector<ImportItem> needs_match_items;
  std::vector<ImportItem> skipped_items;
  std::vector<std::string> notes;
  friend bool operator==(const PreviewSection&, const PreviewSection&) = default;
};
CORVALITH_JSON_RECORD(PreviewSection);

struct AppliedSection {
  ImportKind kind = ImportKind::Commands;
  std::uint64_t found = 0;
  std::uint64_t added = 0;
  std::uint64_t replaced = 0;
  std::uint64_t kept = 0;
  std::uint64_t waiting = 0;
  std::uint64_t needs_match = 0;
  std::uint64_t skipped = 0;
  std::vector<ImportItem> skipped_items;
  std::vector<ImportItem> needs_match_items;
  std::vector<std::string> notes;
  friend bool operator==(const AppliedSection&, const AppliedSection&) = default;
};
CORVALITH_JSON_RECORD(AppliedSection);

PreviewSection preview_section(ImportKind kind, const ImportSection& s);
AppliedSection applied_section(ImportKind kind, const ImportSection& s);

// The account the export belongs to at the other tool.
struct ImportAccount {
  std::string name;
  std::optional<core::Platform> platform;
  friend bool operator==(const ImportAccount&, const ImportAccount&) = default;
};
CORVALITH_JSON_RECORD(ImportAccount);

// What an import would do, shown before anything is written; the id and the
// expiry are given by whoever keeps the preview until it is confirmed.
struct ImportPreview {
  std::string preview_id;
  ImportSource source = ImportSource::StreamElements;
  std::optional<ImportAccount> account;  // none: the export names none
  std::int64_t expires_at = 0;           // Unix ms
  std::vector<PreviewSection> sections;
  std::vector<NotImported> not_imported;
  friend bool operator==(const ImportPreview&, const ImportPreview&) = default;
};
CORVALITH_JSON_RECORD(ImportPreview);

[[nodiscard]] json::Value import_preview_to_json(const ImportPreview& preview);

struct ImportResult {
  std::string backup;  // the id of the backup taken first
  std::vector<AppliedSection> sections;
  std::vector<NotImported> not_imported;
  ImportSource source = ImportSource::StreamElements;
  bool replace = false;
};

}  // namespace corvalith::store
