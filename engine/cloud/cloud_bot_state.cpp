/*
 * Ties each member of Saved to its JSON key. The key strings are the stored format, so changing
 * one leaves values already saved under the old key unread.
 */
#include "engine/cloud/cloud_bot_state.hpp"

#include "base/json/form.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine::cloud_bot {

CORVALITH_JSON_RECORD_FORM(Saved, "Saved", json::kAllDefault, json::field("enabled", &Saved::enabled),
                           json::field("version", &Saved::version), json::field("pushed_hash", &Saved::pushed_hash),
                           json::field("synced_at", &Saved::synced_at),
                           json::field("counters_seen", &Saved::counters_seen), json::field("error", &Saved::error))

}  // namespace corvalith::engine::cloud_bot
