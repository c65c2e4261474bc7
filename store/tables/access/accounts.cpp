/*
 * Reads and writes two tables: accounts, with one row per platform, and channel_totals, with one
 * row per platform and metric. Reads go through a reader connection and changes through a write
 * transaction. The tables are tied by platform: replacing an account with another user's, or
 * deleting it, also removes that platform's totals in the same transaction. Reading is strict for
 * accounts, where a bad row fails the list, and lenient for totals, where a row with an unknown
 * name is skipped.
 */
#include "store/tables/access/accounts.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

// The names follow the order of the enumerators, Followers then PaidSubs. They are also the text
// kept in the metric column, so changing one would make stored rows unknown to
// list_channel_totals.
CORVALITH_JSON_ENUM_FORM(ChannelMetric, "followers", "paid_subs");

namespace {

// The conflict on platform turns a second insert into an update of every other column,
// connected_at included, so a platform keeps a single account.
constexpr std::string_view kAccountUpsert =
    "INSERT INTO accounts(platform, user_id, login, display_name, avatar_url, scopes, connected_at)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
    "             ON CONFLICT(platform) DO UPDATE SET user_id = excluded.user_id, login = excluded.login,\n"
    "               display_name = excluded.display_name, avatar_url = excluded.avatar_url,\n"
    "               scopes = excluded.scopes, connected_at = excluded.connected_at";

// Takes a connection rather than the database so that it joins the caller's transaction. The
// scopes arrive already turned into JSON text.
StoreStatus write_account(Connection& c, const ConnectedAccount& a, const std::string& scopes) {
  CORVALITH_CHECK_OR_RETURN(execute(c, kAccountUpsert,
                {a.platform, a.user_id, a.login, a.display_name, a.avatar_url, scopes, a.connected_at}));
  return {};
}

}  // namespace

StoreResult<std::vector<ConnectedAccount>> list_accounts(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    return query_rows(c,
                      "SELECT platform, user_id, login, display_name, avatar_url, scopes, connected_at FROM accounts "
                      "ORDER BY platform",
                      {}, [](const Row& r) -> StoreResult<ConnectedAccount> {
                        ConnectedAccount a;
                        CORVALITH_TRY(a.platform, r.text(0));
                        CORVALITH_TRY(a.user_id, r.text(1));
                        CORVALITH_TRY(a.login, r.text(2));
                        CORVALITH_TRY(a.display_name, r.text(3));
                        CORVALITH_TRY(a.avatar_url, r.opt_text(4));
                        // The column must hold a JSON list of strings. Something else, such as
                        // "{}", fails the whole listing instead of dropping the row.
                        CORVALITH_TRY(a.scopes, read_json_string_list_column(r, 5));
                        CORVALITH_TRY(a.connected_at, r.i64(6));
                        return a;
                      });
  });
}

StoreStatus upsert_account(Database& db, const ConnectedAccount& account) {
  const std::string scopes = json::to_text(account.scopes);
  return db.with_write_transaction([&](Connection& c) { return write_account(c, account, scopes); });
}

// The lookup, the deletion and the write share one transaction, so a new user's account is not
// stored beside the previous user's totals. Going from "u1" to "u2" returns true; writing "u1"
// again returns false and keeps the totals.
StoreResult<bool> upsert_account_clearing_totals(Database& db, const ConnectedAccount& account) {
  const std::string scopes = json::to_text(account.scopes);
  return db.with_write_transaction([&](Connection& c) -> StoreResult<bool> {
    // This must come before write_account, which overwrites the user_id being compared. With no
    // row stored the result is empty, and a first connection counts as no change of user.
    CORVALITH_TRY(auto stored,
        query_optional(c, "SELECT user_id FROM accounts WHERE platform = ?1", {account.platform}, col0_text));
    const bool other_user = stored && *stored != account.user_id;
    if (other_user) CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM channel_totals WHERE platform = ?1", {account.platform}));
    CORVALITH_CHECK_OR_RETURN(write_account(c, account, scopes));
    return other_user;
  });
}

StoreResult<bool> delete_account(Database& db, core::Platform platform) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<bool> {
    // Runs whether or not an account row exists, so totals without an account are cleared too. The
    // result reflects the accounts row alone.
    CORVALITH_CHECK_OR_RETURN(execute(c, "DELETE FROM channel_totals WHERE platform = ?1", {core::platform_name(platform)}));
    CORVALITH_TRY(auto n, execute(c, "DELETE FROM accounts WHERE platform = ?1", {core::platform_name(platform)}));
    return n > 0;
  });
}

StoreResult<std::vector<StoredChannelTotal>> list_channel_totals(Database& db) {
  // Platform, metric and status stay as text here, so that an unknown name can be skipped after
  // the query instead of failing it.
  struct Raw {
    std::string platform, metric, status;
    std::optional<std::int64_t> value, updated_at;
    std::optional<std::string> reason;
    std::int64_t rounded = 0, since_connected = 0;
  };
  CORVALITH_TRY(auto rows, db.with_reader_connection([](Connection& c) {
    return query_rows(c,
                      "SELECT platform, metric, value, status, reason, rounded, since_connected, updated_at\n"
                      "             FROM channel_totals",
                      {}, [](const Row& r) -> StoreResult<Raw> {
                        Raw raw;
                        CORVALITH_TRY(raw.platform, r.text(0));
                        CORVALITH_TRY(raw.metric, r.text(1));
                        CORVALITH_TRY(raw.value, r.opt_i64(2));
                        CORVALITH_TRY(raw.status, r.text(3));
                        CORVALITH_TRY(raw.reason, r.opt_text(4));
                        CORVALITH_TRY(raw.rounded, r.i64(5));
                        CORVALITH_TRY(raw.since_connected, r.i64(6));
                        CORVALITH_TRY(raw.updated_at, r.opt_i64(7));
                        return raw;
                      });
  }));
  std::vector<StoredChannelTotal> out;
  for (auto& raw : rows) {
    const auto platform = json::enum_from_name<core::Platform>(raw.platform);
    const auto metric = json::enum_from_name<ChannelMetric>(raw.metric);
    const auto status = json::enum_from_name<core::TotalStatus>(raw.status);
    if (!platform || !metric || !status) continue;
    StoredChannelTotal t{*platform, *metric, {}};
    // A negative number can't be a total, so the value stays unset while the row is kept: -5 reads
    // back as no value.
    if (raw.value && *raw.value >= 0) t.total.value = static_cast<std::uint64_t>(*raw.value);
    t.total.status = *status;
    t.total.reason = std::move(raw.reason);
    t.total.rounded = raw.rounded != 0;
    t.total.since_connected = raw.since_connected != 0;
    t.total.updated_at = raw.updated_at;
    out.push_back(std::move(t));
  }
  return out;
}

StoreStatus upsert_channel_total(Database& db, core::Platform platform, ChannelMetric metric,
                                 const core::ChannelTotal& total) {
  std::optional<std::int64_t> value;
  // The column is a signed 64-bit integer, so larger totals are capped. UINT64_MAX is stored as
  // INT64_MAX; a plain cast would give -1, which reads back as no value.
  if (total.value) value = static_cast<std::int64_t>(std::min<std::uint64_t>(*total.value, INT64_MAX));
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // A conflict on platform and metric replaces every other column, nulls included, so an old
    // reason doesn't outlive the total it explained.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO channel_totals(platform, metric, value, status, reason, rounded, since_connected, "
                  "updated_at)\n"
                  "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)\n"
                  "             ON CONFLICT(platform, metric) DO UPDATE SET value = excluded.value, status = "
                  "excluded.status,\n"
                  "               reason = excluded.reason, rounded = excluded.rounded, since_connected = "
                  "excluded.since_connected,\n"
                  "               updated_at = excluded.updated_at",
                  {core::platform_name(platform), json::enum_name(metric), value, json::enum_name(total.status), total.reason,
                   total.rounded, total.since_connected, total.updated_at}));
    return {};
  });
}

}  // namespace corvalith::store
