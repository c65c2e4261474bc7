// The checks a pack's row must pass before it is merged: the checks the
// program runs before it saves such a record itself (alert rules, designs,
// overlays, commands, timers, auto-replies, goals, quotes, settings
// documents), and the rules the pack tables keep (a media row needs its
// file, a balance its viewer, points their range). A row that passes may be
// rewritten into the form the program itself writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

// A media file found in the pack, as the file itself describes it.
struct PackMediaEntry {
  MediaKind kind = MediaKind::Image;
  std::string mime;
  std::uint64_t bytes = 0;
  std::string sha256;
};

// A pack row left out, for the import summary.
struct SkippedPackRow {
  std::string table;
  std::string name;    // the row's id, key or name, else "row {n}"
  std::string reason;  // why, for the user
  friend bool operator==(const SkippedPackRow&, const SkippedPackRow&) = default;
};

// Nothing when the row may be merged, else why not. Runs on the merge's
// connection, inside its transaction, so that rows merged before count.
StoreResult<std::optional<std::string>> pack_row_problem(Connection& c, std::string_view table, json::Value& row,
                                                          const std::map<std::string, PackMediaEntry>& media);

// How a row is named to the user: its id, key, source id, login or name, else "row
// {index + 1}".
std::string pack_row_name(const json::Value& row, std::size_t index);

// Nothing when `value` reads as the document stored under `key` and passes
// the check that document gets before it is saved, else why not.
std::optional<std::string> settings_document_problem(std::string_view key, std::string_view value);

}  // namespace corvalith::store
