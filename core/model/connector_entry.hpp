// One platform's connector as the page shows it: its state word, the
// signed-in account, a sentence that goes with the state and the time of the
// last event. The status frame and the engine status carry a map of them
// keyed by platform word.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/model/connector_status.hpp"

namespace corvalith::core {

struct ConnectorAccount {
  std::string name;
  std::optional<std::string> avatar_url;
  std::string login;
  std::optional<std::string> url;  // the channel page
  bool operator==(const ConnectorAccount&) const = default;
};
CORVALITH_JSON_RECORD(ConnectorAccount);

struct ConnectorEntry {
  std::string state;  // "connected", "reconnecting", "disconnected", "sign_in_needed", "scopes_missing"
  std::optional<ConnectorAccount> account;
  std::optional<std::string> detail;
  std::optional<std::int64_t> last_event_at;  // Unix ms
  bool operator==(const ConnectorEntry&) const = default;
};
CORVALITH_JSON_RECORD(ConnectorEntry);

// The entry's state word and detail for a connector's status; the account and
// the last event time are the caller's.
[[nodiscard]] ConnectorEntry connector_entry_for(const ConnectorStatus& status);

// {"twitch": {...}, ...}: members sorted by platform word, absent values null.
[[nodiscard]] json::Value account_status_to_json(const std::map<std::string, ConnectorEntry>& entries);

}  // namespace corvalith::core
