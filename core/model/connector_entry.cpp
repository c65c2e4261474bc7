/*
 * Turns a connector's status into the entry the page shows, and a map of such entries into one
 * JSON value. The state word comes from connector_state_name, so it is the same word the status
 * carries as its own JSON tag.
 */
#include "core/model/connector_entry.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"

namespace corvalith::core {

using json::field;

CORVALITH_JSON_RECORD_FORM(ConnectorAccount, "ConnectorAccount", field("name", &ConnectorAccount::name),
                           field("avatar_url", &ConnectorAccount::avatar_url),
                           field("login", &ConnectorAccount::login), field("url", &ConnectorAccount::url))

CORVALITH_JSON_RECORD_FORM(ConnectorEntry, "ConnectorEntry", field("state", &ConnectorEntry::state),
                           field("account", &ConnectorEntry::account), field("detail", &ConnectorEntry::detail),
                           field("last_event_at", &ConnectorEntry::last_event_at))

ConnectorEntry connector_entry_for(const ConnectorStatus& status) {
  namespace cs = connector_status;
  using Detail = std::optional<std::string>;
  // There is one lambda for each alternative, so a new kind of status does not compile until it
  // gets a detail here. A disconnect with an empty reason gives an empty string, not null.
  Detail detail = std::visit(
      base::Overload{
          [](const cs::Connected&) -> Detail { return std::nullopt; },
          [](const cs::Reconnecting& r) -> Detail { return "Attempt " + std::to_string(r.attempt); },
          [](const cs::Disconnected& d) -> Detail { return d.reason; },
          [](const cs::SignInNeeded&) -> Detail { return "Sign in again to keep events coming."; },
          [](const cs::ScopesMissing&) -> Detail {
            return "Needs more permission: reconnect it in Settings, Accounts.";
          },
      },
      static_cast<const ConnectorStatus::variant&>(status));
  // The nullopt is the account; last_event_at is left out of the list and so starts empty.
  return ConnectorEntry{std::string(connector_state_name(status)), std::nullopt, std::move(detail)};
}

json::Value account_status_to_json(const std::map<std::string, ConnectorEntry>& entries) {
  return json::to_value(entries);
}

}  // namespace corvalith::core
