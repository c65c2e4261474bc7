// The floor of the community Store catalogue ("store_catalog_floor"): the
// signature and generation times of the last catalogue accepted, so that an
// older catalogue can't be passed off as new. No row is the zero floor.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::engine {

struct CatalogFloor {
  std::int64_t signed_at = 0;
  std::int64_t generated_at = 0;
  bool operator==(const CatalogFloor&) const = default;
};
CORVALITH_JSON_RECORD(CatalogFloor);

}  // namespace corvalith::engine
