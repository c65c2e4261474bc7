/*
 * Merges the tips, timers and commands of a tool's export into the database, noting in the
 * section's report what was skipped or clashed. With `write` false the same checks and counts run
 * and only the inserts are left out, which gives a preview. Timers and commands are compared with
 * a list read from the database and updated as entries are accepted, so later entries are judged
 * against earlier ones even in a preview. An unusable entry is noted and passed over, while a
 * database error or a damaged stored record ends the function. No transaction is opened here, so
 * undoing rows already written is up to the caller.
 */
#include "store/import/import_chat_bot.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/bot/commands/chatbot.hpp"
#include "core/bot/commands/duels.hpp"
#include "core/model/money.hpp"
#include "store/ids.hpp"

namespace corvalith::store {

namespace {

// Turns a parse failure into a damaged-data error; `what` names the record in it.
template <class T>
StoreResult<T> parse_saved(std::string_view text, std::string_view what) {
  auto parsed = json::from_text<T>(text);
  if (!parsed) return std::unexpected(StoreError::damaged(std::string(what), json::to_text(parsed.error())));
  return std::move(*parsed);
}

// The query must select the JSON text as its first column, the only one read.
template <class T>
StoreResult<std::vector<T>> stored_records(Connection& c, std::string_view sql, std::string_view what) {
  return query_rows(c, sql, {}, [&](const Row& r) -> StoreResult<T> {
    CORVALITH_TRY(const std::string text, r.text(0));
    return parse_saved<T>(text, what);
  });
}

std::string cant_use(const core::CommandError& e) {
  return fmt::format("Corvalith can't use it: {}.", core::command_error_text(e));
}

// Two timers are the same when their names differ only in case or outer spaces: " Hydrate " and
// "hydrate" share one key.
std::string timer_key(std::string_view name) { return base::to_lower(base::trim(name)); }

// Whether a command other than `id` answers to `word`, by name or alias. Leaving out its own id
// lets a command that replaces a stored one keep the aliases it already had.
bool taken_by_other(const std::vector<core::Command>& list, const std::string& id, std::string_view word) {
  return std::any_of(list.begin(), list.end(), [&](const core::Command& other) {
    if (other.id == id) return false;
    if (base::eq_ignore_ascii_case(other.name, word)) return true;
    return std::any_of(other.aliases.begin(), other.aliases.end(),
                       [&](const std::string& a) { return base::eq_ignore_ascii_case(a, word); });
  });
}

}  // namespace

StoreResult<core::Timer> parse_saved_timer(std::string_view text) {
  return parse_saved<core::Timer>(text, "a saved timer");
}

StoreResult<core::Command> parse_saved_command(std::string_view text) {
  return parse_saved<core::Command>(text, "a saved command");
}

StoreStatus import_tips(Connection& c, const ToolExport& tool_export, bool write, ImportSection& section) {
  const std::string source(import_source_text(tool_export.source));
  std::unordered_set<std::string> seen;
  for (const auto& tip : tool_export.tips) {
    ++section.found;
    const std::string item =
        fmt::format("{} ({})", tip.name, core::format_money(core::money_with_code(tip.amount_minor, tip.currency)));
    // The query below finds only stored rows, so in a preview, which stores none, a tip listed
    // twice would be counted twice without this set.
    if (!seen.insert(tip.source_id).second) {
      note_skipped_entry(section.report, item, "Listed twice; it was kept once.");
      continue;
    }
    // A tip is known by its source together with its id there, so equal ids from two tools are
    // different tips.
    CORVALITH_TRY(const std::int64_t known,
        query_one(c, "SELECT EXISTS (SELECT 1 FROM imported_tips WHERE source = ?1 AND source_id = ?2)",
                  {source, tip.source_id}, col0_i64));
    if (known != 0) {
      note_skipped_entry(section.report, item, "Already imported.");
      continue;
    }
    // The table refuses a negative amount, and OR IGNORE would drop the row
    // silently while the report counted it as added.
    if (tip.amount_minor < 0) {
      note_skipped_entry(section.report, item, "Corvalith can't use it: the amount can't be below zero.");
      continue;
    }
    // Counted before the write check, so a preview reports the same number as the import itself.
    ++section.added;
    if (!write) continue;
    auto done = execute(c,
                        "INSERT OR IGNORE INTO imported_tips(source, source_id, occurred_at, name, amount_minor, "
                        "currency, message, provider, imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                        {source, tip.source_id, tip.occurred_at, tip.name, tip.amount_minor, tip.currency,
                         tip.message, tip.provider, base::now_unix_ms()});
    if (!done) return std::unexpected(std::move(done.error()));
  }
  return {};
}

StoreStatus import_timers(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                          ImportSection& section) {
  CORVALITH_TRY(auto list, stored_records<core::Timer>(c, "SELECT timer FROM timers ORDER BY rowid", "a saved timer"));
  const std::string_view source = import_source_display(tool_export.source);
  std::unordered_set<std::string> seen;
  for (core::Timer timer : tool_export.timers) {
    ++section.found;
    const std::string key = timer_key(timer.name);
    if (!seen.insert(key).second) {
      note_skipped_entry(section.report, timer.name,
                         fmt::format("{} has a timer called {} twice; the first one was used.", source, timer.name));
      continue;
    }
    if (auto valid = core::validate_timer(timer); !valid) {
      note_skipped_entry(section.report, timer.name, cant_use(valid.error()));
      continue;
    }
    // Looked up afresh for each timer, since the push_back below may move the list's storage and
    // leave an older iterator dangling.
    auto match = std::find_if(list.begin(), list.end(), [&](const core::Timer& t) { return timer_key(t.name) == key; });
    if (match != list.end()) {
      note_conflict(section.report, timer.name, fmt::format("You already have a timer called {}.", match->name),
                    replace);
      // A kept timer leaves both the list and the database as they were.
      if (!replace) continue;
      // With the stored id the statement below updates that row; a new id would add a second timer
      // of the same name. The stored platforms also win over those of the export.
      timer.id = match->id;
      timer.platforms = match->platforms;
      *match = timer;
    } else {
      ++section.added;
      timer.id = new_ulid();
      list.push_back(timer);
    }
    if (!write) continue;
    auto done = execute(c,
                        "INSERT INTO timers(id, timer) VALUES (?1, ?2)\n"
                        "                 ON CONFLICT(id) DO UPDATE SET timer = excluded.timer",
                        {timer.id, json::to_text(timer)});
    if (!done) return std::unexpected(std::move(done.error()));
  }
  return {};
}

// The order inside the loop matters: the id is settled first, because the alias check tells
// commands apart by it, then the aliases are thinned, and only then is the command validated and
// stored.
StoreStatus import_commands(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                            ImportSection& section) {
  CORVALITH_TRY(auto list, stored_records<core::Command>(c, "SELECT command FROM commands ORDER BY rowid", "a saved command"));
  const std::string_view source = import_source_display(tool_export.source);
  std::unordered_set<std::string> seen;
  for (core::Command command : tool_export.commands) {
    ++section.found;
    if (!seen.insert(base::to_lower(command.name)).second) {
      note_skipped_entry(section.report, command.name,
                         fmt::format("{} has {} twice; the first one was used.", source, command.name));
      continue;
    }
    // A stored alias counts as a match too, so an imported "!hi" can replace a stored "!hello"
    // that has "!hi" as an alias, name included.
    auto match = std::find_if(list.begin(), list.end(),
                              [&](const core::Command& cmd) { return core::matches_name_or_alias(cmd, command.name); });
    if (match != list.end()) {
      // The id is taken over even if the stored command is later kept, so that the alias check
      // below doesn't see that command as a rival.
      command.id = match->id;
      command.platforms = match->platforms;
    } else {
      command.id = new_ulid();
    }

    // Keeps the first spelling of each alias that is still free. For "!hello" with the aliases
    // "!Hello", "!hi" and "!HI", the first repeats the name and the last repeats "!hi", so only
    // "!hi" is kept if no other command uses it.
    std::vector<std::string> kept;
    for (auto& alias : command.aliases) {
      const bool dropped =
          base::eq_ignore_ascii_case(alias, command.name) ||
          std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return base::eq_ignore_ascii_case(k, alias); }) ||
          taken_by_other(list, command.id, alias);
      // Moving the text out leaves an emptied slot behind but doesn't shorten command.aliases, so
      // the sizes compared below still show whether something was dropped.
      if (!dropped) kept.push_back(std::move(alias));
    }
    if (kept.size() != command.aliases.size()) {
      add_import_note(section, fmt::format("{}: aliases another command already uses were left off.", command.name));
    }
    command.aliases = std::move(kept);

    // Validated with its final id and aliases, so an alias dropped above can no longer count
    // against the command.
    if (auto valid = core::validate_command(command, list); !valid) {
      note_skipped_entry(section.report, command.name, cant_use(valid.error()));
      continue;
    }
    if (match != list.end()) {
      // Has to come before the assignment below, which overwrites the stored name this note shows.
      note_conflict(section.report, command.name, fmt::format("You already have {} in Corvalith.", match->name),
                    replace);
      // The list keeps the stored command as well, so the aliases of later entries are checked
      // against what really stays.
      if (!replace) continue;
      *match = command;
    } else {
      ++section.added;
      // `match` may dangle after this and mustn't be used again in this round.
      list.push_back(command);
    }
    if (!write) continue;
    auto done = execute(c,
                        "INSERT INTO commands(id, command) VALUES (?1, ?2)\n"
                        "                 ON CONFLICT(id) DO UPDATE SET command = excluded.command",
                        {command.id, json::to_text(command)});
    if (!done) return std::unexpected(std::move(done.error()));
  }
  return {};
}

}  // namespace corvalith::store
