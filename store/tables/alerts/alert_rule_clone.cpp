/*
 * Splits one platform off a stored alert rule, inside one write transaction. The stored rule is
 * read and parsed, its platforms and kinds are divided into what moves and what stays, and the
 * outcome is either a change in place or one or two new rules placed right after the old one. All
 * resulting rules are checked before the first write. After the inserts, widgets that list the old
 * rule are given the new ids, and the full rule list is read back on the same connection.
 */
#include "store/tables/alerts/alert_rule_clone.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "core/alerts/rules/alert_rule_check.hpp"
#include "core/design/design.hpp"
#include "core/design/widget.hpp"
#include "core/model/platform.hpp"
#include "store/tables/alerts/alert_rule_widgets.hpp"
#include "store/tables/alerts/alert_rules.hpp"

namespace corvalith::store {

namespace {

using core::Platform;

bool contains(std::span<const std::string> list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

StoreStatus check_rule(const core::AlertRule& rule) {
  if (auto problem = core::validate_alert_rule(rule)) return std::unexpected(rule_validation_to_store_error(*problem));
  return {};
}

std::string copy_name(const core::AlertRule& stored, Platform platform) {
  return fmt::format("{} ({})", stored.name, core::platform_label(platform));
}

// The edited id when it can be used as it is.
StoreResult<std::optional<std::string>> usable_edited_id(Connection& c, const core::AlertRule& edited,
                                                         std::string_view stored_id) {
  // Nothing here is a failure of the request: an empty, unchanged, overlong or taken id, or one
  // with control characters, gives none, and the caller then derives an id. Length and equality
  // are judged after trimming, so " follows " counts as the stored id "follows".
  const std::string id(base::trim(edited.id));
  if (id.empty() || id == stored_id || base::has_control(id) || id.size() > kMaxRuleIdBytes) return std::nullopt;
  CORVALITH_TRY(const bool taken, alert_rule_exists(c, id));
  if (taken) return std::nullopt;
  return id;
}

}  // namespace

StoreError rule_validation_to_store_error(const core::RuleError& error) {
  return StoreError::invalid(core::rule_validation_error_fmt(error));
}

// Kinds are matched exactly, so "Follow" has no platform. A rule without a platform list whose
// kinds all give nothing here cannot be cloned to any platform.
std::vector<Platform> platforms_for_kind(std::string_view kind) {
  using P = Platform;
  if (kind == "tip") return {P::Tips};
  if (kind == "raid" || kind == "follow" || kind == "reward_redemption") return {P::Twitch, P::Kick};
  if (kind == "gift_batch" || kind == "subscription" || kind == "platform_gift") return {P::Twitch, P::Youtube, P::Kick};
  if (kind == "paid_message") return {P::Youtube};
  return {};
}

std::vector<Platform> rule_kind_platforms(std::span<const std::string> kinds) {
  std::vector<Platform> out;
  // The outer loop over platforms fixes the order of the result, and the break keeps a platform
  // from being added twice. For "tip" and "paid_message" the result is YouTube, then Tips,
  // whichever kind comes first.
  for (Platform p : {Platform::Twitch, Platform::Youtube, Platform::Kick, Platform::Tips}) {
    for (const std::string& k : kinds) {
      const auto list = platforms_for_kind(k);
      if (std::find(list.begin(), list.end(), p) != list.end()) {
        out.push_back(p);
        break;
      }
    }
  }
  return out;
}

StoreResult<ClonedRules> clone_alert_rule_for_platform(Database& db, std::string_view id, Platform platform,
                                                       const std::optional<core::AlertRule>& edited) {
  // Reading and writing share one transaction, so the rule cannot change between the decision and
  // the updates.
  return db.with_write_transaction([&](Connection& c) -> StoreResult<ClonedRules> {
    const std::int64_t now = base::now_unix_ms();
    struct StoredRow {
      std::int64_t position = 0;
      std::string text;
    };
    CORVALITH_TRY(const auto row, query_optional(c, "SELECT position, rule FROM alert_rules WHERE id = ?1", {id},
                                       [](const Row& r) -> StoreResult<StoredRow> {
                                         CORVALITH_TRY(std::int64_t pos, r.i64(0));
                                         CORVALITH_TRY(std::string text, r.text(1));
                                         return StoredRow{pos, std::move(text)};
                                       }));
    if (!row) return std::unexpected(StoreError::not_found("alert rule"));
    auto parsed = json::from_text<core::AlertRule>(row->text);
    if (!parsed) return std::unexpected(StoreError::damaged("alert rule", json::to_text(parsed.error())));
    const core::AlertRule loaded = std::move(*parsed);
    const std::string_view label = core::platform_label(platform);

    // An empty platform list stands for every platform the rule's kinds can happen on: a "follow"
    // rule without a list serves Twitch and Kick.
    const std::vector<Platform> effective = loaded.platforms.empty() ? rule_kind_platforms(loaded.kinds) : loaded.platforms;
    if (std::find(effective.begin(), effective.end(), platform) == effective.end()) {
      return std::unexpected(StoreError::invalid(fmt::format("{} doesn't have that kind of alert.", label)));
    }
    std::vector<Platform> remaining;
    for (Platform p : effective) {
      if (p != platform) remaining.push_back(p);
    }

    // By default all kinds move and none are left behind. That also holds for an edited copy with
    // an empty kind list.
    std::vector<std::string> split = loaded.kinds;
    std::vector<std::string> rest;
    if (edited && !edited->kinds.empty()) {
      for (const std::string& k : edited->kinds) {
        // An edited copy may choose among the stored kinds but not add one.
        if (!contains(loaded.kinds, k)) {
          return std::unexpected(StoreError::invalid(fmt::format(
              "That alert rule no longer has the {} alert (it was changed in another screen). Reload and try again.", k)));
        }
      }
      // When the copy names every stored kind, split stays as loaded, which keeps the stored order
      // and ignores repeats in the edited list.
      const bool all = std::all_of(loaded.kinds.begin(), loaded.kinds.end(),
                                   [&](const std::string& k) { return contains(edited->kinds, k); });
      if (!all) {
        // With stored kinds follow and raid and an edited list of raid, raid, split becomes raid
        // and rest becomes follow.
        split.clear();
        for (const std::string& k : edited->kinds) {
          if (!contains(split, k)) split.push_back(k);
        }
        for (const std::string& k : loaded.kinds) {
          if (!contains(split, k)) rest.push_back(k);
        }
      }
    }

    ClonedRules out;
    if (remaining.empty() && rest.empty()) {
      // The rule serves only this platform already: changed in place.
      core::AlertRule rule = edited ? *edited : loaded;
      // The stored id wins over an edited one, so widgets that list this rule still find it, and
      // changed_overlays and changed_designs stay empty.
      rule.id = loaded.id;
      rule.kinds = split;
      rule.platforms = {platform};
      CORVALITH_CHECK_OR_RETURN(check_rule(rule));
      CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE alert_rules SET rule = ?2, updated_at = ?3 WHERE id = ?1",
                    {loaded.id, json::to_text(rule), now}));
      out.written.push_back(std::move(rule));
      CORVALITH_TRY(out.rules, query_alert_rules(c));
      return out;
    }

    core::AlertRule for_platform = edited ? *edited : loaded;
    if (!edited) for_platform.name = copy_name(loaded, platform);
    for_platform.kinds = split;
    for_platform.platforms = {platform};
    std::optional<std::string> chosen;
    if (edited) {
      CORVALITH_TRY(chosen, usable_edited_id(c, *edited, loaded.id));
    }
    if (!chosen) {
      CORVALITH_TRY(chosen, make_alert_rule_id(c, loaded.id, platform, false, std::nullopt));
    }
    for_platform.id = *chosen;

    core::AlertRule stored = loaded;
    // If other platforms remain, the stored rule keeps all its kinds and gives up this platform.
    // If not, it keeps the platform and gives up the kinds that moved; rest cannot be empty then,
    // because that case was handled in place.
    if (!remaining.empty()) {
      stored.platforms = remaining;
    } else {
      stored.kinds = rest;
    }

    std::optional<core::AlertRule> rest_rule;
    // Needed when both platforms and kinds are left over. Take follow and raid on Twitch and Kick,
    // with raid moved to Kick: the stored rule keeps both kinds on Twitch, the copy has raid on
    // Kick, and without this third rule follow on Kick would be lost.
    if (!remaining.empty() && !rest.empty()) {
      core::AlertRule r = loaded;
      r.name = copy_name(loaded, platform);
      r.kinds = rest;
      r.platforms = {platform};
      // The copy is not in the table yet, so its id is passed along; a lookup in the table could
      // not show it as taken.
      CORVALITH_TRY(r.id, make_alert_rule_id(c, loaded.id, platform, true, for_platform.id));
      rest_rule = std::move(r);
    }

    CORVALITH_CHECK_OR_RETURN(check_rule(for_platform));
    if (rest_rule) CORVALITH_CHECK_OR_RETURN(check_rule(*rest_rule));
    CORVALITH_CHECK_OR_RETURN(check_rule(stored));

    const std::int64_t added = rest_rule ? 2 : 1;
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE alert_rules SET rule = ?2, updated_at = ?3 WHERE id = ?1",
                  {loaded.id, json::to_text(stored), now}));
    // Opens a gap of one or two places after the stored rule. This must run before the inserts, or
    // the new rows would be moved as well. With rules at 0, 1 and 2 and the one at 1 split in two,
    // the last goes to 3 and the copy takes 2.
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE alert_rules SET position = position + ?2 WHERE position > ?1", {row->position, added}));
    CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO alert_rules(id, position, rule, updated_at) VALUES (?1, ?2, ?3, ?4)",
                  {for_platform.id, row->position + 1, json::to_text(for_platform), now}));
    if (rest_rule) {
      CORVALITH_CHECK_OR_RETURN(execute(c, "INSERT INTO alert_rules(id, position, rule, updated_at) VALUES (?1, ?2, ?3, ?4)",
                    {rest_rule->id, row->position + 2, json::to_text(*rest_rule), now}));
    }

    std::vector<std::string> new_ids = {for_platform.id};
    if (rest_rule) new_ids.push_back(rest_rule->id);
    CORVALITH_TRY(auto widgets, extend_alert_widget_rule_ids(c, loaded.id, new_ids, now));
    out.changed_overlays = std::move(widgets.overlays);
    out.changed_designs = std::move(widgets.designs);
    out.written.push_back(std::move(stored));
    out.written.push_back(std::move(for_platform));
    if (rest_rule) out.written.push_back(std::move(*rest_rule));
    CORVALITH_TRY(out.rules, query_alert_rules(c));
    return out;
  });
}

StoreResult<ClonedRules> refuse_platform_without_alerts(Database& db, Platform platform, std::string_view id,
                                                        const std::optional<core::AlertRule>& edited) {
  // Checked first because no kind maps to these two: a rule without a platform list would
  // otherwise be refused with the text about that kind of alert.
  if (platform == Platform::Facebook || platform == Platform::Corvalith) {
    return std::unexpected(
        StoreError::invalid(fmt::format("{} doesn't have stream alerts.", core::platform_label(platform))));
  }
  return clone_alert_rule_for_platform(db, id, platform, edited);
}

}  // namespace corvalith::store
