/*
 * Matches each exported points row to a viewer known on the export's platform and sets that
 * viewer's balance, or parks the points in pending_points. The known identities and the waiting
 * rows are loaded into maps first; then the rows are walked once, in export order. A row ends as
 * skipped, added, a conflict, a needs-match or waiting, and the caller's section gets the count
 * and reason. The write flag gates only the two table writes, so a preview takes the same
 * decisions as an apply.
 */
#include "store/import/import_points.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/chat/chat_send.hpp"
#include "core/model/platform.hpp"
#include "core/text/number_words.hpp"
#include "store/tables/audience/loyalty.hpp"

namespace corvalith::store {

namespace {

constexpr std::string_view kNeedsMatchReason =
    "YouTube names aren't unique and this list has no channel id, so Corvalith won't pay it automatically. Add their "
    "points by hand from their viewer card once they chat.";

struct Identity {
  std::string user_id;
  std::string login;
  std::int64_t viewer_id = 0;
};

struct Waiting {
  std::string login;
  std::int64_t points = 0;
};

// Removes a whole run of leading signs, so "@@ann" becomes "ann"; one further inside the name
// stays.
std::string_view strip_at_signs(std::string_view s) {
  while (s.starts_with('@')) s.remove_prefix(1);
  return s;
}

// A row already held for the same platform and login is overwritten, not added to: 500 held and
// 700 given leaves 700.
StoreStatus upsert_pending(Connection& c, std::string_view platform, std::string_view login,
                           const std::optional<std::string>& user_id, bool needs_match, std::int64_t points,
                           std::string_view source) {
  auto done = execute(c,
                      "INSERT INTO pending_points(platform, login, user_id, needs_match, points, source, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(platform, login) DO UPDATE SET "
                      "points = excluded.points, user_id = excluded.user_id, needs_match = excluded.needs_match, "
                      "source = excluded.source, updated_at = excluded.updated_at",
                      {platform, login, user_id, needs_match ? 1 : 0, points, source, base::now_unix_ms()});
  if (!done) return std::unexpected(std::move(done.error()));
  return {};
}

}  // namespace

// Keeps the range for callers that haven't capped the amount themselves: -5 is stored as 0, and
// 2'000'000'000'000 as 1'000'000'000'000.
StoreStatus set_imported_balance(Connection& c, std::int64_t viewer_id, std::int64_t points) {
  return write_balance(c, viewer_id, std::clamp<std::int64_t>(points, 0, kMaxImportedPoints));
}

StoreStatus import_points(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                          ImportSection& section) {
  const std::string source_display(import_source_display(tool_export.source));
  // Without a platform there are no identities to look up, so the rows are counted and skipped
  // before any query runs.
  if (!tool_export.points_platform) {
    for (const auto& row : tool_export.points) {
      ++section.found;
      note_skipped_entry(section.report, row.name, "Corvalith doesn't know which platform these points belong to.");
    }
    return {};
  }
  const core::Platform platform_value = *tool_export.points_platform;
  const std::string platform(core::platform_name(platform_value));
  const bool youtube = platform_value == core::Platform::Youtube;

  // Read in order of last_seen, so the most recently seen viewer wins a shared id or login.
  CORVALITH_TRY(const auto identities,
      query_rows(c, "SELECT user_id, login, viewer_id FROM viewer_identities WHERE platform = ?1 ORDER BY last_seen",
                 {platform}, [](const Row& r) -> StoreResult<Identity> {
                   CORVALITH_TRY(std::string user_id, r.text(0));
                   CORVALITH_TRY(std::string login, r.text(1));
                   CORVALITH_TRY(const std::int64_t viewer, r.i64(2));
                   return Identity{std::move(user_id), std::move(login), viewer};
                 }));
  std::unordered_map<std::string, std::int64_t> by_id;
  std::unordered_map<std::string, std::int64_t> by_login;
  for (const auto& i : identities) {
    by_id[i.user_id] = i.viewer_id;
    // YouTube names can be shared by several people, so they stay out of this map and a YouTube
    // row can find a viewer only by id. Other logins are lowercased to meet the lowercased row
    // names below.
    if (!youtube) by_login[base::to_lower(base::trim(i.login))] = i.viewer_id;
  }
  CORVALITH_TRY(const auto waiting_rows, query_rows(c, "SELECT login, points FROM pending_points WHERE platform = ?1", {platform},
                                          [](const Row& r) -> StoreResult<Waiting> {
                                            CORVALITH_TRY(std::string login, r.text(0));
                                            CORVALITH_TRY(const std::int64_t points, r.i64(1));
                                            return Waiting{std::move(login), points};
                                          }));
  std::unordered_map<std::string, std::int64_t> waiting;
  // Lowercased because the stored login may carry the export's own capitals, and the lookup below
  // lowercases too.
  for (const auto& w : waiting_rows) waiting[base::to_lower(w.login)] = w.points;

  std::unordered_set<std::string> seen;
  // The name under which each viewer was first matched. It catches what `seen` can't: a row with
  // id 42 and a row with only the login ann have different keys, yet both may lead to one viewer.
  std::unordered_map<std::int64_t, std::string> paid;
  for (const auto& row : tool_export.points) {
    ++section.found;
    // Trimmed before and after the signs are stripped, so " @ Ann " gives "Ann".
    const std::string bare(base::trim(strip_at_signs(base::trim(row.name))));
    std::optional<std::string> id;
    if (row.user_id) {
      // An id of nothing but whitespace counts as no id, which sends the row to the lookup by
      // name.
      if (auto t = base::trim(*row.user_id); !t.empty()) id = std::string(t);
    }
    const std::string display = bare.empty() && id ? *id : bare;
    const std::string lowered = base::to_lower(bare);
    // Capped before any comparison: a row of 5'000'000'000'000 then equals the 1'000'000'000'000
    // an earlier import stored and is skipped, not reported as a conflict. Zero and negative
    // values pass through here and are skipped below.
    const std::int64_t amount = std::min(row.points, kMaxImportedPoints);

    if (lowered.empty() && !id) {
      note_skipped_entry(section.report, row.name, "It has no name.");
      continue;
    }
    // Recorded before the bot and zero rules, so those rows still block a later duplicate.
    if (!seen.insert(import_identity_key(id, lowered)).second) {
      note_skipped_entry(section.report, display,
                         fmt::format("{} lists {} twice; the first balance was used.", source_display, display));
      continue;
    }
    if (core::is_known_bot_name(lowered)) {
      note_skipped_entry(section.report, display, "A chat bot; bots don't earn points in Corvalith.");
      continue;
    }
    if (row.points <= 0) {
      note_skipped_entry(section.report, display, "They have 0 points, so there's nothing to bring over.");
      continue;
    }

    std::optional<std::int64_t> viewer;
    // A row with an id is matched by that id alone. If the id is unknown, its login isn't tried
    // and the row goes on to the pending part.
    if (id) {
      if (auto it = by_id.find(*id); it != by_id.end()) viewer = it->second;
    } else if (auto it = by_login.find(lowered); it != by_login.end()) {
      viewer = it->second;
    }

    if (viewer) {
      if (auto earlier = paid.find(*viewer); earlier != paid.end()) {
        note_skipped_entry(section.report, display,
                           fmt::format("Corvalith knows {} and {} as the same person; {}'s balance was used.", display,
                                       earlier->second, earlier->second));
        continue;
      }
      // Claimed before the balance is read, so a row whose balance turns out equal or is kept
      // still blocks a second row for this viewer.
      paid.emplace(*viewer, display);
      CORVALITH_TRY(const auto balance,
          query_optional(c, "SELECT points FROM loyalty_balances WHERE viewer_id = ?1", {*viewer}, col0_i64));
      bool take = true;
      if (balance && *balance == amount) {
        note_skipped_entry(section.report, display, "Corvalith already has the same balance.");
        continue;
      }
      // With no balance, or none above zero, there is nothing to lose, so the row is taken
      // whatever `replace` says.
      if (!balance || *balance <= 0) {
        ++section.added;
      } else {
        // A positive, different balance is a conflict. With 300 here and 500 in the export,
        // `replace` stores 500 and otherwise 300 stays; the two are never summed.
        note_conflict(section.report, display,
                      fmt::format("Corvalith has {}, {} has {}.", core::format_thousands(*balance), source_display,
                                  core::format_thousands(amount)),
                      replace);
        take = replace;
      }
      if (take && write) CORVALITH_CHECK_OR_RETURN(set_imported_balance(c, *viewer, amount));
      continue;
    }

    const bool needs_match = youtube && !id;
    // A known id is held under a prefixed key such as "id:42", so it can't be mistaken for a
    // viewer whose name is 42.
    const std::string login = id ? "id:" + *id : display;
    bool take = true;
    if (needs_match) {
      note_needs_match(section, fmt::format("{} ({})", display, core::format_thousands(amount)),
                       std::string(kNeedsMatchReason));
    } else if (auto held = waiting.find(base::to_lower(login)); held != waiting.end()) {
      if (held->second == amount) {
        note_skipped_entry(section.report, display, "Already waiting for them from an earlier import.");
        continue;
      }
      note_conflict(section.report, display,
                    fmt::format("An earlier import is holding {} for them; {} has {}.",
                                core::format_thousands(held->second), source_display, core::format_thousands(amount)),
                    replace);
      take = replace;
    } else {
      // Counts only rows that nothing is held for yet; a held row with another amount was counted
      // as a conflict above.
      ++section.waiting;
    }
    if (take && write) {
      CORVALITH_CHECK_OR_RETURN(upsert_pending(c, platform, login, id, needs_match, amount, import_source_text(tool_export.source)));
    }
  }
  return {};
}

}  // namespace corvalith::store
