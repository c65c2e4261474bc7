/*
 * Keeps alert rules as JSON documents ordered by a position column and picks free ids for new
 * ones. Saving checks the rule first and then writes it in one transaction, keeping the position
 * of a rule already stored. Both listings fall back to the same seeding step when the table is
 * empty, and a settings flag, set after the last default is saved, stops that from happening
 * twice. Functions that take a connection run inside whatever transaction the caller holds.
 */
#include "store/tables/alerts/alert_rules.hpp"

#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/alerts/rules/alert_rule_check.hpp"
#include "core/alerts/rules/default_alert_rules.hpp"
#include "store/ids.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

namespace {

// The base cut to at most `n` bytes without splitting a character.
std::string_view cut_bytes(std::string_view s, std::size_t n) {
  // Sizes are in bytes, and `end` only moves past whole characters. Cutting "aé" (1 + 2 bytes) to
  // 2 stops at "é", since 1 + 2 > 2, and returns "a".
  if (s.size() <= n) return s;
  std::size_t end = 0;
  for (auto it = base::Utf8Chars(s).begin(); it != base::Utf8Chars(s).end(); ++it) {
    if (it.offset() + it.size() > n) break;
    end = it.offset() + it.size();
  }
  return s.substr(0, end);
}

}  // namespace

StoreStatus save_alert_rule(Database& db, const core::AlertRule& rule) {
  if (auto problem = core::validate_alert_rule(rule)) {
    return std::unexpected(StoreError::invalid(core::rule_validation_error_fmt(*problem)));
  }
  const std::string text = json::to_text(rule);
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // A stored id yields its own position, any other id the highest plus one; in an empty table
    // that is -1 + 1 = 0. Reading it inside the write transaction keeps another save from taking
    // the same place in between.
    CORVALITH_TRY(auto position, query_one(c,
                                 "SELECT COALESCE((SELECT position FROM alert_rules WHERE id = ?1), (SELECT "
                                 "COALESCE(MAX(position), -1) + 1 FROM alert_rules))",
                                 {rule.id}, col0_i64));
    // On conflict the position is left out of the update, so editing a rule never moves it.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO alert_rules(id, position, rule, updated_at) VALUES (?1, ?2, ?3, ?4) ON "
                  "CONFLICT(id) DO UPDATE SET rule = excluded.rule, updated_at = excluded.updated_at",
                  {rule.id, position, text, base::now_unix_ms()}));
    return {};
  });
}

namespace {

// Into a table found empty: the defaults, saved, the first time; nothing
// once they were saved. A flag that can't be read is the damaged-data error.
StoreResult<std::vector<core::AlertRule>> seed_default_rules(Database& db) {
  CORVALITH_TRY(auto flag,
            db.with_reader_connection([](Connection& c) { return read_setting_text(c, kAlertRulesSeededKey); }));
  // A missing flag and a stored false both go on to seeding; only true returns the empty list.
  if (flag) {
    auto seeded = json::from_text<bool>(*flag);
    if (!seeded) return std::unexpected(StoreError::damaged("the alert rules seeded flag", json::to_text(seeded.error())));
    if (*seeded) return std::vector<core::AlertRule>{};
  }
  // Each default in its own transaction: a failure part way leaves the flag
  // unset, so the next listing saves them again over the same ids.
  auto defaults = core::default_alert_rules();
  // Saving in list order gives the defaults positions 0, 1, 2 and so on. The flag must come last,
  // or a failure in between would leave the table short for good.
  for (const auto& rule : defaults) CORVALITH_CHECK_OR_RETURN(save_alert_rule(db, rule));
  CORVALITH_CHECK_OR_RETURN(mark_alert_rules_seeded(db));
  return defaults;
}

}  // namespace

StoreResult<std::vector<core::AlertRule>> list_alert_rules(Database& db) {
  CORVALITH_TRY(auto rules, db.with_reader_connection([](Connection& c) { return query_alert_rules(c); }));
  if (!rules.empty()) return rules;
  return seed_default_rules(db);
}

StoreResult<ReadableRows<core::AlertRule>> list_readable_alert_rules(Database& db) {
  CORVALITH_TRY(auto read, db.with_reader_connection([](Connection& c) {
              return query_readable_rows<core::AlertRule>(c, "alert_rules",
                                                          "SELECT rowid, id, rule FROM alert_rules ORDER BY position, id");
            }));
  // Damaged rows count as content. Seeding over them could replace a damaged rule that has a
  // default's id, because saving overwrites by id.
  if (!read.rows.empty() || !read.damaged.empty()) return read;
  auto seeded = seed_default_rules(db);
  if (seeded) {
    read.rows = std::move(*seeded);
  } else if (seeded.error().is<StoreError::Damaged>()) {
    // An unreadable flag becomes one more damaged entry and the rules stay empty, so the start can
    // go on. Other errors, such as a failed save, still fail the call.
    read.damaged.push_back({"settings", std::string(kAlertRulesSeededKey), to_text(seeded.error())});
  } else {
    return std::unexpected(std::move(seeded.error()));
  }
  return read;
}

StoreStatus remove_alert_rule(Database& db, std::string_view id) {
  CORVALITH_TRY(auto n, db.with_write_transaction(
                  [&](Connection& c) { return execute(c, "DELETE FROM alert_rules WHERE id = ?1", {id}); }));
  if (n == 0) return std::unexpected(StoreError::not_found("alert rule"));
  return {};
}

StoreResult<std::vector<core::AlertRule>> query_alert_rules(Connection& c) {
  return query_rows(c, "SELECT rule FROM alert_rules ORDER BY position, id", {},
                    [](const Row& r) { return read_json_column<core::AlertRule>(r, 0); });
}

StoreResult<bool> alert_rule_exists(Connection& c, std::string_view id) {
  // EXISTS yields exactly one row, 0 or 1, so a missing rule is not an error here.
  CORVALITH_TRY(auto v, query_one(c, "SELECT EXISTS(SELECT 1 FROM alert_rules WHERE id = ?1)", {id}, col0_i64));
  return v != 0;
}

// Tries the plain name, then numbers 2 to 999, then a shortened base with a ULID. The id is not
// reserved: the caller should insert it in the same transaction as this check.
StoreResult<std::string> make_alert_rule_id(Connection& c, std::string_view base, core::Platform platform, bool rest,
                                            std::optional<std::string_view> avoid) {
  std::string suffix(core::platform_name(platform));
  if (rest) suffix += "_rest";
  auto free = [&](const std::string& candidate) -> StoreResult<bool> {
    // An id that is too long counts as taken, and this test comes before the query, so an overlong
    // base runs through all the numbers without touching the database.
    if (candidate.size() > kMaxRuleIdBytes) return false;
    if (avoid && candidate == *avoid) return false;
    CORVALITH_TRY(auto exists, alert_rule_exists(c, candidate));
    return !exists;
  };
  const std::string first = std::string(base) + "_" + suffix;
  CORVALITH_TRY(auto first_free, free(first));
  if (first_free) return first;
  for (int n = 2; n <= 999; ++n) {
    std::string candidate = first + "_" + std::to_string(n);
    CORVALITH_TRY(auto ok, free(candidate));
    if (ok) return candidate;
  }
  // At most 40 + 1 + 26 = 67 bytes, which is within the limit of 80 whatever the base. The
  // platform word is dropped to make room.
  std::string fallback = std::string(cut_bytes(base, 40)) + "_" + new_ulid();
  CORVALITH_TRY(auto fallback_free, free(fallback));
  if (fallback_free) return fallback;
  return new_ulid();
}

}  // namespace corvalith::store
