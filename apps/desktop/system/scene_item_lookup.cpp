/*
 * Walks a scene's item tree recursively, checking an item itself before going into its children,
 * and stops at the first usable match. A member of the wrong type is skipped or defaulted, never
 * an error.
 */
#include "apps/desktop/system/scene_item_lookup.hpp"

#include <limits>

#include "base/json/members.hpp"

namespace corvalith::desktop {

namespace {

using json::member;

// Integers only: 3.0 or 3e0 written by a client is no id.
std::optional<std::int64_t> item_id(const json::Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto n = v->get<std::uint64_t>();
    // Above 9223372036854775807 the cast below would turn the id negative.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

std::optional<FoundItem> find_item_by_name(const json::Value& tree, std::string_view name) {
  if (!tree.is_array()) return std::nullopt;
  for (const auto& item : tree) {
    if (!item.is_object()) continue;
    const auto* n = member(item, "name");
    if (n && n->is_string() && n->get_ref<const std::string&>() == name) {
      if (auto id = item_id(member(item, "id"))) {
        const auto* visible = member(item, "visible");
        return FoundItem{*id, !(visible && visible->is_boolean()) || visible->get<bool>()};
      }
    }
    // Also reached when the name matched but the id was refused; children that aren't a list give
    // none.
    if (const auto* children = member(item, "children")) {
      if (auto found = find_item_by_name(*children, name)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace corvalith::desktop
