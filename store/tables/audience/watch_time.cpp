/*
 * Keeps one running total of minutes per platform and user id, read on a reader connection and
 * raised inside a write transaction.
 */
#include "store/tables/audience/watch_time.hpp"

#include "base/time.hpp"
#include "base/try.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

StoreResult<std::optional<std::int64_t>> get_watch_minutes(Database& db, core::Platform platform, std::string_view user_id) {
  return db.with_reader_connection([&](Connection& c) {
    return query_optional(c, "SELECT minutes FROM watch_time WHERE platform = ?1 AND user_id = ?2",
                          {core::platform_name(platform), user_id}, col0_i64);
  });
}

StoreResult<std::uint64_t> add_watch_minutes(Database& db, std::span<const AccountRef> accounts, std::int64_t minutes) {
  // An empty list returns before a write transaction is opened.
  if (accounts.empty()) return 0;
  const std::int64_t now = base::now_unix_ms();
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::uint64_t> {
    // Prepared once and bound again for each account. The cap sits in the conflict branch, so it
    // limits sums, while a first insert stores the minutes as given. The number in the SQL equals
    // kWatchMinutesCap and has to change with it.
    CORVALITH_TRY(auto st,
        Statement::prepare(c,
                           "INSERT INTO watch_time(platform, user_id, minutes, updated_at) VALUES (?1, ?2, ?3, ?4)\n"
                           "             ON CONFLICT(platform, user_id) DO UPDATE SET minutes = "
                           "MIN(watch_time.minutes + excluded.minutes, 100000000),\n"
                           "             updated_at = excluded.updated_at"));
    for (const auto& [platform, user_id] : accounts) {
      CORVALITH_CHECK_OR_RETURN(st.bind({core::platform_name(platform), user_id, minutes, now}));
      CORVALITH_CHECK_OR_RETURN(st.execute());
    }
    // Counts list entries, so an account listed twice counts twice.
    return accounts.size();
  });
}

}  // namespace corvalith::store
