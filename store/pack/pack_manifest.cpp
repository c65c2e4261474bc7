/*
 * Defines the JSON form of PackManifest by pairing each of its fields with the member name that
 * stands for it in a pack's manifest.json.
 */
#include "store/pack/pack_manifest.hpp"

#include "base/json/form.hpp"

namespace corvalith::store {

CORVALITH_JSON_RECORD_FORM(PackManifest, "PackManifest", json::field("format", &PackManifest::format),
                           json::field("version", &PackManifest::version),
                           json::field("app_version", &PackManifest::app_version),
                           json::field("created_at", &PackManifest::created_at),
                           json::field("counts", &PackManifest::counts))

}  // namespace corvalith::store
