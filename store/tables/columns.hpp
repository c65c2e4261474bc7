// How the shared record values are kept in columns: a platform as its
// lower-case name (core::platform_name), enumerations as their JSON names without quotes, JSON
// documents as compact text read with the JSON reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "core/model/platform.hpp"
#include "store/db/sqlite.hpp"

namespace corvalith::store {

// An enumeration stored by name: the text, wrapped in double quotes, read as
// the enumeration's JSON form; another name is a conversion failure.
template <class E>
[[nodiscard]] StoreResult<E> read_enum_column(const Row& r, int idx) {
  auto text = r.text(idx);
  if (!text) return std::unexpected(std::move(text.error()));
  auto v = json::from_text<E>("\"" + *text + "\"");
  if (!v) return std::unexpected(r.conversion_error(idx, json::to_text(v.error())));
  return *v;
}

[[nodiscard]] inline StoreResult<core::Platform> read_platform_column(const Row& r, int idx) {
  return read_enum_column<core::Platform>(r, idx);
}

// A JSON document column read whole with the type's form; a failure is a
// conversion failure of the column carrying the reader's message.
template <class T>
[[nodiscard]] StoreResult<T> read_json_column(const Row& r, int idx) {
  auto text = r.text(idx);
  if (!text) return std::unexpected(std::move(text.error()));
  auto v = json::from_text<T>(*text);
  if (!v) return std::unexpected(r.conversion_error(idx, json::to_text(v.error())));
  return std::move(*v);
}

[[nodiscard]] inline StoreResult<std::vector<std::string>> read_json_string_list_column(const Row& r, int idx) {
  return read_json_column<std::vector<std::string>>(r, idx);
}

}  // namespace corvalith::store
