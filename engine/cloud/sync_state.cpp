/*
 * Ties the sync progress, and the entry kept for each document, to JSON keys that must stay as
 * they are for stored state to be read back.
 */
#include "engine/cloud/sync_state.hpp"

#include "base/json/form.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

// Unlike SyncState, this form isn't marked kAllDefault. The entries of SyncState's docs map are of
// this type.
CORVALITH_JSON_RECORD_FORM(Seen, "Seen", json::field("version", &Seen::version), json::field("hash", &Seen::hash))

CORVALITH_JSON_RECORD_FORM(SyncState, "SyncState", json::kAllDefault, json::field("enabled", &SyncState::enabled),
                           json::field("use_cloud_overlays", &SyncState::use_cloud_overlays),
                           json::field("since", &SyncState::since), json::field("docs", &SyncState::docs),
                           json::field("last_sync_at", &SyncState::last_sync_at),
                           json::field("last_error", &SyncState::last_error), json::field("notes", &SyncState::notes),
                           json::field("cloud_urls", &SyncState::cloud_urls))

}  // namespace corvalith::engine
