// The order in which the library page lists the collections of another program.
#pragma once

#include <vector>

#include "studio/scenes/studio_host_results.hpp"

namespace corvalith::studio {


// By name turned to lower case (Unicode), then bytes; equal names keep their order.
void sort_collection_list(std::vector<CollectionSummary>& list);

}  // namespace corvalith::studio
