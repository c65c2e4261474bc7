// Reading and writing one settings document by its key (store::delete_setting
// removes one). A key without a row reads as nothing (the caller then uses the
// type's defaults); a document that does not parse as its type is the store's
// damaged-data error for "the {key} settings", and the stored row stays as it
// is: a read never repairs or deletes. These run on the calling thread: the engine calls them inside one
// blocking job each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "store/db/database.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {

// The text of `key` parsed as T, with only white space after it.
template <class T>
[[nodiscard]] store::StoreResult<T> parse_setting(std::string_view key, std::string_view text) {
  auto doc = json::from_text<T>(text);
  if (!doc) {
    return std::unexpected(store::StoreError::damaged(fmt::format("the {} settings", key), json::to_text(doc.error())));
  }
  return std::move(*doc);
}

// The raw text on the next reader connection, held for the query alone.
[[nodiscard]] store::StoreResult<std::optional<std::string>> read_setting(store::Database& db, std::string_view key);

template <class T>
[[nodiscard]] store::StoreResult<std::optional<T>> get_setting(store::Database& db, std::string_view key) {
  auto text = read_setting(db, key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<T>{};
  auto doc = parse_setting<T>(key, **text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  return std::optional<T>(std::move(*doc));
}

// Compact JSON, upserted with the time of writing, in a transaction of its own.
template <class T>
[[nodiscard]] store::StoreStatus put_setting(store::Database& db, std::string_view key, const T& doc) {
  return store::upsert_setting(db, key, json::to_text(doc));
}

}  // namespace corvalith::engine
