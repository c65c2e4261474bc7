// Stream markers: the moments of a stream worth finding again, with the
// start of the stream they belong to. At most the newest 20,000 are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/moment_kind.hpp"
#include "core/moments/moment_exports.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kMarkersKept = 20'000;
inline constexpr std::size_t kMarkerLabelChars = 200;


[[nodiscard]] StoreResult<core::Marker> insert_marker(Database& db, core::MomentKind kind, std::string_view label,
                                        std::optional<core::Platform> platform,
                                        std::optional<std::int64_t> stream_started_at, bool clip);
[[nodiscard]] StoreStatus mark_marker_clipped(Database& db, std::int64_t id);
[[nodiscard]] StoreStatus delete_marker(Database& db, std::int64_t id);
[[nodiscard]] StoreResult<std::vector<core::Marker>> list_markers_since(Database& db, std::int64_t since, std::uint32_t limit);

// At most 200 characters, control characters as spaces, trimmed.
std::string clean_marker_label(std::string_view label);

}  // namespace corvalith::store
