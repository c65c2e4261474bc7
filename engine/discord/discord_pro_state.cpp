/*
 * Sets the JSON keys under which the outbox records are written and read.
 */
#include "engine/discord/discord_pro_state.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine::discord::pro {

// The keys are strings of their own, so renaming a member leaves the JSON as it was, while a
// changed key no longer matches records written before.
CORVALITH_JSON_RECORD_FORM(Queued, "Queued", json::field("seq", &Queued::seq), json::field("event", &Queued::event))

CORVALITH_JSON_RECORD_FORM(LiveRun, "LiveRun", json::field("started_at", &LiveRun::started_at),
                           json::field("peak", &LiveRun::peak), json::field("seen_at", &LiveRun::seen_at))

CORVALITH_JSON_RECORD_FORM(Saved, "Saved", json::kAllDefault, json::field("go_live", &Saved::go_live),
                           json::field("queue", &Saved::queue), json::field("ends", &Saved::ends),
                           json::field("live", &Saved::live), json::field("next_seq", &Saved::next_seq))

}  // namespace corvalith::engine::discord::pro
