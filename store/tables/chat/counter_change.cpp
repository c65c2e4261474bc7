/*
 * Works out a counter's next value and stores it. The arithmetic touches no database, so it can be
 * tested alone; the stored change wraps it between a read and an upsert.
 */
#include "store/tables/chat/counter_change.hpp"

#include <algorithm>
#include <limits>

#include "base/try.hpp"

namespace corvalith::store {

std::int64_t next_counter_value(std::int64_t current, const CounterChange& change) {
  switch (change.kind) {
    case CounterChange::Kind::reset:
      return 0;
    case CounterChange::Kind::set:
      return std::clamp(change.amount, -kCounterLimit, kCounterLimit);
    case CounterChange::Kind::add: {
      std::int64_t sum = 0;
      // Signed overflow is undefined, so it has to be caught before the clamp. The amount's sign
      // tells which end was passed: maximum + 1 holds at the maximum, then clamps to
      // 1,000,000,000.
      if (__builtin_add_overflow(current, change.amount, &sum)) {
        sum = change.amount > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
      }
      return std::clamp(sum, -kCounterLimit, kCounterLimit);
    }
  }
  // Reached only when kind holds a value outside the enumeration.
  return 0;
}

StoreResult<std::int64_t> change_counter(Database& db, std::string_view name, CounterChange change) {
  return db.with_write_transaction([&](Connection& c) -> StoreResult<std::int64_t> {
    // An unreadable value returns here, before anything is written.
    CORVALITH_TRY(auto stored, query_optional(c, "SELECT value FROM counters WHERE name = ?1", {name}, col0_i64));
    const std::int64_t next = next_counter_value(stored.value_or(0), change);
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO counters(name, value) VALUES (?1, ?2) ON CONFLICT(name) DO UPDATE SET "
                  "value = excluded.value",
                  {name, next}));
    return next;
  });
}

}  // namespace corvalith::store
