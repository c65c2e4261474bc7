/*
 * Finds an embedded file by bisecting a table that must be sorted by path; the named lookups only
 * choose the table.
 */
#include "server/pages/embedded_assets.hpp"

#include <algorithm>
#include <string>

namespace corvalith::server {

const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view path) {
  std::string key(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  // std::string_view compares as unsigned bytes via char_traits<char>::compare.
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const AssetEntry& e, const std::string& k) { return e.path < k; });
  // The bisection gives the first path not below the key, which may be a neighbour, or end() when
  // the key sorts after every path.
  if (it == table.end() || it->path != key) return nullptr;
  return &*it;
}

const AssetEntry* lookup_ui_asset(std::string_view path) { return find_asset(ui_asset_table(), path); }
const AssetEntry* lookup_overlay_asset(std::string_view path) { return find_asset(overlay_asset_table(), path); }

}  // namespace corvalith::server
