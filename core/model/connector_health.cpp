/*
 * Finds connections in trouble one call at a time, with the caller keeping the position between
 * calls, and names the JSON members of an entry.
 */
#include "core/model/connector_health.hpp"

#include <fmt/format.h>

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(ConnectorHealth, "ConnectorHealth",
                           json::field("platform", &ConnectorHealth::platform),
                           json::field("state", &ConnectorHealth::state),
                           json::field("detail", &ConnectorHealth::detail, json::kDefault));

std::optional<std::string> first_connection_problem(std::span<const ConnectorHealth> entries, std::size_t& position) {
  for (; position < entries.size(); ++position) {
    const ConnectorHealth& e = entries[position];
    // Other words are passed over, "connected" and "idle" among them.
    if (e.state != "error" && e.state != "reconnecting" && e.state != "sign_in_needed" && e.state != "scopes_missing") {
      continue;
    }
    // Moved on before returning; otherwise the next call would find the same entry again.
    ++position;
    if (e.detail) return fmt::format("{} ({}: {})", platform_label(e.platform), e.state, *e.detail);
    return fmt::format("{} ({})", platform_label(e.platform), e.state);
  }
  return std::nullopt;
}

}  // namespace corvalith::core
