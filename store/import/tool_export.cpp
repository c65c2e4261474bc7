/*
 * Gives the import's types their JSON forms, repairs the text of an export, and turns a worked
 * section into what a preview or an apply answers. An export goes through with_valid_text before
 * it is worked. The sections then fill their ImportSection through the note helpers, which cap the
 * lists while the counters run on. At the end preview_section or applied_section copies that one
 * state into its own shape, the first with the conflicts listed, the second with them split into
 * replaced and kept.
 */
#include "store/import/tool_export.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::store {

// The texts stand in the order in which the header declares the enumerators. The two source texts
// are repeated in import_source_text, so a change to one needs the other.
CORVALITH_JSON_ENUM_FORM(ImportSource, "streamelements", "streamlabs")
CORVALITH_JSON_ENUM_FORM(ImportKind, "commands", "timers", "points", "loyalty_settings", "tips")

CORVALITH_JSON_RECORD_FORM(NotImported, "NotImported", json::field("what", &NotImported::what),
                           json::field("count", &NotImported::count), json::field("reason", &NotImported::reason))

CORVALITH_JSON_RECORD_FORM(ImportItem, "ImportItem", json::field("name", &ImportItem::name),
                           json::field("reason", &ImportItem::reason))

CORVALITH_JSON_RECORD_FORM(PreviewSection, "PreviewSection", json::field("kind", &PreviewSection::kind),
                           json::field("found", &PreviewSection::found), json::field("new", &PreviewSection::fresh),
                           json::field("conflicts", &PreviewSection::conflicts),
                           json::field("waiting", &PreviewSection::waiting),
                           json::field("needs_match", &PreviewSection::needs_match),
                           json::field("skipped", &PreviewSection::skipped),
                           json::field("conflict_items", &PreviewSection::conflict_items),
                           json::field("needs_match_items", &PreviewSection::needs_match_items),
                           json::field("skipped_items", &PreviewSection::skipped_items),
                           json::field("notes", &PreviewSection::notes))

CORVALITH_JSON_RECORD_FORM(ImportAccount, "ImportAccount", json::field("name", &ImportAccount::name),
                           json::field("platform", &ImportAccount::platform))

CORVALITH_JSON_RECORD_FORM(ImportPreview, "ImportPreview", json::field("preview_id", &ImportPreview::preview_id),
                           json::field("source", &ImportPreview::source), json::field("account", &ImportPreview::account),
                           json::field("expires_at", &ImportPreview::expires_at),
                           json::field("sections", &ImportPreview::sections),
                           json::field("not_imported", &ImportPreview::not_imported))

CORVALITH_JSON_RECORD_FORM(AppliedSection, "AppliedSection", json::field("kind", &AppliedSection::kind),
                           json::field("found", &AppliedSection::found), json::field("added", &AppliedSection::added),
                           json::field("replaced", &AppliedSection::replaced),
                           json::field("kept", &AppliedSection::kept), json::field("waiting", &AppliedSection::waiting),
                           json::field("needs_match", &AppliedSection::needs_match),
                           json::field("skipped", &AppliedSection::skipped),
                           json::field("skipped_items", &AppliedSection::skipped_items),
                           json::field("needs_match_items", &AppliedSection::needs_match_items),
                           json::field("notes", &AppliedSection::notes))

namespace {

// The label becomes the name and the detail becomes the reason; order is kept, so the lists show
// the earliest entries first.
std::vector<ImportItem> items_of(const std::vector<ImportReportEntry>& entries) {
  std::vector<ImportItem> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back({e.label, e.detail});
  return out;
}

}  // namespace

namespace {

void repair(std::string& s) {
  if (!base::valid_utf8(s)) s = base::to_valid_utf8(s);
}

void repair(std::optional<std::string>& s) {
  if (s) repair(*s);
}

// A record or value through its JSON text: the writer copies ill-formed
// bytes as they are, and none of them can be a quote or a backslash, so the
// repaired text reads back as the same record with its texts repaired.
template <class T>
void repair_record(T& record) {
  // The text serves first as a test: a record whose JSON is already valid UTF-8 is left untouched
  // and never parsed. If the repaired text can't be read back as a T, the record stays as it was.
  const std::string text = json::to_text(record);
  if (base::valid_utf8(text)) return;
  if (auto fixed = json::from_text<T>(base::to_valid_utf8(text))) record = std::move(*fixed);
}

// The same round trip for a value of no declared record type, where there are no known members to
// repair one by one.
void repair_value(json::Value& value) {
  const std::string text = json::value_to_text(value);
  if (base::valid_utf8(text)) return;
  if (auto fixed = json::parse_value(base::to_valid_utf8(text))) value = std::move(*fixed);
}

}  // namespace

// Works on its own copy, so a caller that passes an lvalue keeps its export unchanged. Texts are
// repaired member by member, except in commands, timers and the settings value, which go through
// JSON as a whole. A new text member in one of the other rows must be added here, or it passes
// through unrepaired.
ToolExport with_valid_text(ToolExport e) {
  if (e.loyalty_settings) repair_value(*e.loyalty_settings);
  for (auto& c : e.commands) repair_record(c);
  for (auto& t : e.timers) repair_record(t);
  for (auto& p : e.points) {
    repair(p.name);
    repair(p.user_id);
  }
  for (auto& t : e.tips) {
    for (std::string* s : {&t.source_id, &t.name, &t.currency, &t.provider}) repair(*s);
    repair(t.message);
  }
  for (auto& r : e.rejected_rows) {
    repair(r.name);
    repair(r.reason);
  }
  for (auto& n : e.notes) repair(n.text);
  for (auto& n : e.not_imported) {
    repair(n.what);
    repair(n.reason);
  }
  return e;
}

// This text is also stored as the source of pending points and forms part of the backup label, so
// changing it affects more than the JSON.
std::string_view import_source_text(ImportSource s) {
  return s == ImportSource::StreamElements ? "streamelements" : "streamlabs";
}

std::string_view import_source_display(ImportSource s) {
  return s == ImportSource::StreamElements ? "StreamElements" : "Streamlabs";
}

// A note past the limit is dropped without being counted, unlike skips and conflicts. Equality is
// on the exact text, so two notes that differ in one letter are both kept.
void add_import_note(ImportSection& section, std::string text) {
  if (section.notes.size() >= kImportNoteLimit) return;
  if (std::find(section.notes.begin(), section.notes.end(), text) != section.notes.end()) return;
  section.notes.push_back(std::move(text));
}

// The count rises even when the list is full: 130 such rows give a count of 130 and 100 listed
// items.
void note_needs_match(ImportSection& section, std::string name, std::string reason) {
  ++section.needs_match;
  if (section.needs_match_items.size() < kImportReportListLimit) {
    section.needs_match_items.push_back({std::move(name), std::move(reason)});
  }
}

// Filled by position, so the order here must follow the members of PreviewSection. The counts
// share one type, as do the item lists, so two swapped lines would still compile and report wrong
// numbers. The section's `added` lands in `fresh`, which is written as "new".
PreviewSection preview_section(ImportKind kind, const ImportSection& s) {
  return PreviewSection{kind,
                        s.found,
                        s.added,
                        s.report.conflict_count,
                        s.waiting,
                        s.needs_match,
                        s.report.skipped_count,
                        items_of(s.report.conflicts),
                        items_of(s.needs_match_items),
                        items_of(s.report.skipped),
                        s.notes};
}

// Also filled by position, but in a different order from the preview: here the skipped items come
// before the needs-match items. Conflicts appear only as numbers, so 5 conflicts under `replace`
// give 5 replaced and 0 kept, with no list of them.
AppliedSection applied_section(ImportKind kind, const ImportSection& s) {
  return AppliedSection{kind,
                        s.found,
                        s.added,
                        s.report.replaced_count,
                        s.report.kept_count,
                        s.waiting,
                        s.needs_match,
                        s.report.skipped_count,
                        items_of(s.report.skipped),
                        items_of(s.needs_match_items),
                        s.notes};
}

json::Value import_preview_to_json(const ImportPreview& preview) { return json::to_value(preview); }

}  // namespace corvalith::store
