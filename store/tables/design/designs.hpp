// The streamer's own designs, one row per design holding the whole document.
// Built-in designs ship with the program and are never stored; an update
// keeps where a design came from and when it was made, and always moves its
// time forward.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/design/design.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<core::Design> get_design(Database& db, std::string_view id);
// Most recently changed first, equal times by id.
[[nodiscard]] StoreResult<std::vector<core::Design>> list_designs(Database& db);

// Whether the design may be stored as the streamer's own; touches no table.
[[nodiscard]] StoreStatus check_design_storable(const core::Design& design);

// Stores the design as given, with its own times; returns it unchanged.
[[nodiscard]] StoreResult<core::Design> insert_design(Database& db, const core::Design& design);

// Replaces the stored design of the same id and returns it as stored.
// `expected_updated_at`: the time of the copy the editor started from; a
// stored design changed since is refused. `fill_origin_source`: a stored
// origin without a source takes the new design's.
[[nodiscard]] StoreResult<core::Design> update_design(Database& db, const core::Design& design, bool fill_origin_source,
                                        std::optional<std::int64_t> expected_updated_at);

[[nodiscard]] StoreStatus delete_design(Database& db, std::string_view id);

}  // namespace corvalith::store
