/*
 * Keeps the state words of a connector in one table, which serves both as the JSON tags of a
 * status and as the names connector_state_name returns, so the two cannot drift apart.
 */
#include "core/model/connector_status.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

namespace connector_status {
CORVALITH_JSON_RECORD_FORM(Reconnecting, "Reconnecting", json::field("attempt", &Reconnecting::attempt))
CORVALITH_JSON_RECORD_FORM(Disconnected, "Disconnected", json::field("reason", &Disconnected::reason))
CORVALITH_JSON_RECORD_FORM(ScopesMissing, "ScopesMissing", json::field("scopes", &ScopesMissing::scopes))
}  // namespace connector_status

namespace {
// Must follow the order of the alternatives in ConnectorStatus, because connector_state_name looks
// the word up by variant index: Disconnected has index 2 and gives "disconnected". A new
// alternative needs its word at the same place.
constexpr std::string_view kStateNames[] = {"connected", "reconnecting", "disconnected", "sign_in_needed",
                                            "scopes_missing"};
}  // namespace

CORVALITH_JSON_UNION_FORM(ConnectorStatus, "ConnectorStatus", json::tag("state"),
                          json::alt<connector_status::Connected>(kStateNames[0]),
                          json::alt<connector_status::Reconnecting>(kStateNames[1]),
                          json::alt<connector_status::Disconnected>(kStateNames[2]),
                          json::alt<connector_status::SignInNeeded>(kStateNames[3]),
                          json::alt<connector_status::ScopesMissing>(kStateNames[4]))

std::string_view connector_state_name(const ConnectorStatus& s) { return kStateNames[s.index()]; }

}  // namespace corvalith::core
