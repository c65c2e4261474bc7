/*
 * Gives the show session, its steps and its phase their JSON names, so a session can be written
 * with its steps nested inside.
 */
#include "core/show/show_session.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// The names are matched to the enumerators by position, so a phase added or moved in the enum
// needs the same change here.
CORVALITH_JSON_ENUM_FORM(SessionPhase, "starting", "countdown", "live", "ended")
CORVALITH_JSON_RECORD_FORM(ShowStep, "ShowStep", json::field("id", &ShowStep::id),
                           json::field("label", &ShowStep::label), json::field("status", &ShowStep::status),
                           json::field("detail", &ShowStep::detail))
CORVALITH_JSON_RECORD_FORM(ShowSession, "ShowSession", json::field("id", &ShowSession::id),
                           json::field("phase", &ShowSession::phase),
                           json::field("started_at", &ShowSession::started_at),
                           json::field("countdown_ends_at", &ShowSession::countdown_ends_at),
                           json::field("live_scene", &ShowSession::live_scene),
                           json::field("ended_at", &ShowSession::ended_at), json::field("steps", &ShowSession::steps))

}  // namespace corvalith::core
