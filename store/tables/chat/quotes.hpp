// The chat bot's quotes and named counters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/db/database.hpp"

namespace corvalith::store {

struct Quote {
  std::int64_t id = 0;
  std::string text;
  std::string added_by;
  std::int64_t at = 0;
  friend bool operator==(const Quote&, const Quote&) = default;
};

inline constexpr std::size_t kMaxQuoteChars = 400;

// The text as a quote keeps it (trimmed), or "quotes are 1 to 400 characters".
[[nodiscard]] StoreResult<std::string> checked_quote_text(std::string_view text);

// Without an id, a quote picked at random.
[[nodiscard]] StoreResult<std::optional<Quote>> get_quote(Database& db, std::optional<std::int64_t> id);
[[nodiscard]] StoreResult<std::int64_t> count_quotes(Database& db);
[[nodiscard]] StoreResult<std::vector<Quote>> list_quotes(Database& db);
[[nodiscard]] StoreResult<Quote> add_quote(Database& db, std::string_view text, std::string_view added_by);
[[nodiscard]] StoreResult<Quote> update_quote_text(Database& db, std::int64_t id, std::string_view text);
[[nodiscard]] StoreStatus delete_quote(Database& db, std::int64_t id);

[[nodiscard]] StoreResult<std::vector<std::pair<std::string, std::int64_t>>> list_counters(Database& db);
[[nodiscard]] StoreResult<std::int64_t> set_counter(Database& db, std::string_view name, std::int64_t value);
[[nodiscard]] StoreStatus delete_counter(Database& db, std::string_view name);

}  // namespace corvalith::store
