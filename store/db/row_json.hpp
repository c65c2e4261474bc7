// One row as a JSON object, for exporting whole tables: members named by the
// given list, matched to the columns by position.
#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/db/sqlite.hpp"

namespace corvalith::store {

// INTEGER as an integer, REAL as a number (null when not finite), TEXT as a
// string, BLOB and NULL as null. More names than columns is an error.
[[nodiscard]] StoreResult<nlohmann::json> row_to_json(const Row& row, std::span<const std::string_view> names);

}  // namespace corvalith::store
