/*
 * Sorts collection summaries by lower-cased name, working out each key once and moving the entries
 * instead of copying them.
 */
#include "studio/importers/collection_list.hpp"

#include <algorithm>
#include <utility>

#include "base/text/unicode.hpp"

namespace corvalith::studio {

void sort_collection_list(std::vector<CollectionSummary>& list) {
  if (list.size() < 2) return;
  std::vector<std::pair<std::string, CollectionSummary>> keyed;
  keyed.reserve(list.size());
  for (auto& e : list) keyed.emplace_back(base::to_lower(e.name), std::move(e));
  // Stable, so names that differ only in case, such as "Main" and "main", keep their incoming
  // order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  list.clear();
  for (auto& [key, e] : keyed) list.push_back(std::move(e));
}

}  // namespace corvalith::studio
