// A change of one named counter: add, set or reset, read and written in one
// transaction on the writer so that two changes of one counter both count.
// Values stay within ±1,000,000,000; a reset writes 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kCounterLimit = 1'000'000'000;

struct CounterChange {
  enum class Kind { add, set, reset };
  Kind kind = Kind::add;
  std::int64_t amount = 1;  // for add and set
  friend bool operator==(const CounterChange&, const CounterChange&) = default;
};

// The value after `change` of a counter holding `current`; the sum of an add
// holds at the 64-bit limits before it is clamped.
[[nodiscard]] std::int64_t next_counter_value(std::int64_t current, const CounterChange& change);

// The value written. A counter without a row starts at 0; a stored value that
// is not an integer fails the change and is left as it is.
[[nodiscard]] StoreResult<std::int64_t> change_counter(Database& db, std::string_view name, CounterChange change);

}  // namespace corvalith::store
