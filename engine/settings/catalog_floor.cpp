#include "engine/settings/catalog_floor.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

// Both members are required: a floor with a time missing is no floor at all.
CORVALITH_JSON_RECORD_FORM(CatalogFloor, "CatalogFloor", json::field("signed_at", &CatalogFloor::signed_at),
                           json::field("generated_at", &CatalogFloor::generated_at));

}  // namespace corvalith::engine
