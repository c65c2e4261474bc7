// Small lists that route handlers and the engine's reports build from data
// they already hold: input kind ids, the diagnostics' connector entries, the
// header pairs a fallback keeps, the system's voice lines, the alert rules
// that use a media file, the encoder benchmark's destinations, a viewer's
// other identities, the WebSocket subprotocols a client asks for, and the
// obs-websocket filter list. Each walks its input once and copies what it
// yields.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/model/platform.hpp"
#include "engine/settings_state.hpp"
#include "golive/golive_config.hpp"
#include "server/http/message.hpp"
#include "server/access/remote_gateway.hpp"
#include "store/tables/audience/viewers.hpp"

namespace corvalith::server {

// Each text element, and each object's text "id", in order.
[[nodiscard]] std::vector<std::string> input_kind_ids(const json::Value* list);

struct ConnectorReportEntry {
  core::Platform platform = core::Platform::Twitch;
  std::string state;
  std::optional<std::string> detail;
};
// Twitch, YouTube, Kick and Facebook, those that have an entry.
[[nodiscard]] std::vector<ConnectorReportEntry> connector_report_entries(
    const std::map<std::string, engine::AccountStatus>& entries);

// The first value of each named header, when it is printable ASCII.
[[nodiscard]] HeaderPairs text_header_pairs(std::span<const std::string_view> names, const Headers& headers);

struct VoiceLine {
  std::string id;
  std::string name;
  std::string language;
};
// "name|culture" lines of the system's voice listing.
[[nodiscard]] std::vector<VoiceLine> parse_voice_lines(std::string_view output);

// "Rule → Variation" for each variation whose picture or sound is the media.
[[nodiscard]] std::vector<std::string> media_uses_in_alert_rules(std::span<const core::AlertRule> rules,
                                                                 std::string_view media_id);

struct BenchmarkDestination {
  std::string label;
  bool exempt = false;
  golive::DestinationKind kind = golive::DestinationKind::Twitch;
};
// The enabled destinations of the main canvas that no encode group holds.
[[nodiscard]] std::vector<BenchmarkDestination> main_encode_destinations(
    std::span<const golive::DestinationConfig> destinations, std::span<const std::string> assigned, bool all_exempt);

// {"platform", "login"} of every identity but the one in the path.
[[nodiscard]] json::Value other_identity_entries(std::span<const store::ViewerIdentity> rows, std::string_view platform,
                                                 std::string_view user_id);

// The comma-separated items of every printable "sec-websocket-protocol" value.
[[nodiscard]] std::vector<std::string_view> requested_subprotocols(const Headers& headers);

// The obs-websocket "filters" list of one source.
[[nodiscard]] json::Value obsws_filter_entries(const json::Value& filters);

}  // namespace corvalith::server
