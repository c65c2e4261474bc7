// The audio thread's per-source tables: keys sorted ascending with their values at
// the same index, searched by bisection and walked in key order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvalith::ziroraraz {

template <typename V>
struct KeyedTable {
  std::vector<std::uint64_t> keys;
  std::vector<V> values;

  explicit KeyedTable(std::size_t room = 0) {
    keys.reserve(room);
    values.reserve(room);
  }
  [[nodiscard]] std::size_t size() const { return keys.size(); }
  [[nodiscard]] bool empty() const { return keys.empty(); }
  [[nodiscard]] std::optional<std::size_t> index_of(std::uint64_t key) const {
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    if (it == keys.end() || *it != key) return std::nullopt;
    return static_cast<std::size_t>(it - keys.begin());
  }
  [[nodiscard]] V* find(std::uint64_t key) {
    const auto i = index_of(key);
    return i ? &values[*i] : nullptr;
  }
  // Takes the value out; nothing when the key is not there.
  [[nodiscard]] std::optional<V> remove(std::uint64_t key) {
    const auto i = index_of(key);
    if (!i) return std::nullopt;
    V v = std::move(values[*i]);
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(*i));
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(*i));
    return v;
  }
};

// Stores the value under the key; the value it replaces comes back.
template <typename V>
[[nodiscard]] std::optional<V> keyed_table_insert(KeyedTable<V>& table, std::uint64_t key, V value) {
  const auto it = std::lower_bound(table.keys.begin(), table.keys.end(), key);
  const auto at = it - table.keys.begin();
  if (it != table.keys.end() && *it == key) {
    V old = std::move(table.values[static_cast<std::size_t>(at)]);
    table.values[static_cast<std::size_t>(at)] = std::move(value);
    return old;
  }
  table.keys.insert(it, key);
  table.values.insert(table.values.begin() + at, std::move(value));
  return std::nullopt;
}

}  // namespace corvalith::ziroraraz
