// A scene collection read from its text before it goes on a Stage. Collections come
// from outside (other computers, imports, hand edits), so what would make the walks
// over it run away is refused with a sentence: text past the size limit, scenes and
// groups that show each other, nesting past the depth the Studio follows. Members of
// the wrong type are not refused: they read as their defaults, and the first reading
// of each source with such members logs one warning that names the source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage_error.hpp"

namespace corvalith::studio {

// Scenes and groups nested deeper than this are refused (OBS's own dialogs stop far
// earlier); every walk over the document stays within it.
inline constexpr std::size_t kDeepestNesting = 64;

// OBS 29 saves groups in a top-level "groups" array; the Studio's document keeps
// every group in "sources" (OBS reads groups from either), so they move there.
[[nodiscard]] StageResult<json::Value> read_collection(std::string_view text);
void take_groups_into_sources(json::Value& document);
// Cycles and depth; nothing about member types.
[[nodiscard]] StageResult<void> check_collection(const json::Value& document);
// The members of each source that are of the wrong type, one line per source.
[[nodiscard]] std::vector<std::string> wrong_type_warnings(const json::Value& document);

}  // namespace corvalith::studio
