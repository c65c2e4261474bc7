/*
 * Defines the JSON forms for the cutter's states: Running and Failed list their fields, and the
 * union writes a "state" tag.
 */
#include "golive/cut_state.hpp"

#include "base/json/form.hpp"

namespace corvalith::golive {

namespace cut_state {
CORVALITH_JSON_RECORD_FORM(Running, "Running", json::field("encoder", &Running::encoder),
                           json::field("on", &Running::on))
CORVALITH_JSON_RECORD_FORM(Failed, "Failed", json::field("reason", &Failed::reason))
}  // namespace cut_state

// Readers tell the alternatives apart by these tag words, so changing one changes the JSON format.
CORVALITH_JSON_UNION_FORM(CutState, "CutState", json::tag("state"), json::alt<cut_state::Waiting>("waiting"),
                          json::alt<cut_state::Starting>("starting"), json::alt<cut_state::Running>("running"),
                          json::alt<cut_state::Failed>("failed"))

}  // namespace corvalith::golive
