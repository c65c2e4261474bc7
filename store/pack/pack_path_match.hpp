// Resolving a file that an imported theme pack refers to by a path that is
// not exactly one of the pack's entries: the entry whose lower-cased path and
// the wanted path end in one another at a "/". Paths that climb out of the
// pack ("..") or start at the root never match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value_fwd.hpp"

namespace corvalith::store {

// The wanted path as the importer compares it: white space trimmed, "\" as
// "/", every leading "./" and "/" removed, ASCII letters in lower case.
[[nodiscard]] std::string normalize_pack_path(std::string_view wanted);

// The position of the first entry from `from` on that matches the (already
// normalised) wanted path; an exact equal is not a match here. The caller
// asks again after a match and takes it only when no second entry matches.
[[nodiscard]] std::optional<std::size_t> pack_path_suffix_match(std::string_view wanted,
                                                                std::span<const std::string> entry_paths,
                                                                std::size_t from = 0);

// The largest integer "id" of the objects in a list; ids that don't fit a
// signed 64-bit integer and fractions are passed over.
[[nodiscard]] std::optional<std::int64_t> max_numeric_id(const json::Value& list);

}  // namespace corvalith::store
