/*
 * Holds the small conversions that routes use to turn settings, headers, program output and store
 * rows into the lists they answer with. The functions share no state, work only on their arguments
 * and don't report errors: an entry that doesn't fit is skipped or filled with a default. Results
 * follow the order of the input, except for the connector report, which has a fixed order.
 */
#include "server/routes/route_lists.hpp"

#include <algorithm>

#include "base/json/members.hpp"
#include "base/text/whitespace.hpp"
#include "server/config.hpp"

namespace corvalith::server {

namespace {

using json::member;

// Changes only A to Z and leaves other bytes alone, so UTF-8 text stays intact and the locale
// plays no part.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Strips spaces and tabs only, and returns a view into the same text, so nothing is copied.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view kind_label(golive::DestinationKind kind) {
  switch (kind) {
    case golive::DestinationKind::Twitch: return "Twitch";
    case golive::DestinationKind::Youtube: return "Youtube";
    case golive::DestinationKind::Kick: return "Kick";
    case golive::DestinationKind::Custom: return "Custom";
  }
  // Reached only by a value outside the named kinds, which then reads as a custom destination.
  return "Custom";
}

}  // namespace

// Accepts both plain strings and objects with a string "id": ["a", {"id": "b"}, 5] gives "a" and
// "b". A null pointer or a value that isn't an array gives an empty list.
std::vector<std::string> input_kind_ids(const json::Value* list) {
  std::vector<std::string> out;
  if (!list || !list->is_array()) return out;
  for (const json::Value& e : *list) {
    if (e.is_string()) {
      out.push_back(e.get<std::string>());
    } else if (const json::Value* id = member(e, "id"); id && id->is_string()) {
      out.push_back(id->get<std::string>());
    }
  }
  return out;
}

// Walks the fixed table, not the map, so Twitch comes first although the map sorts "facebook"
// first. Accounts outside the table are left out, and so are platforms without an entry.
std::vector<ConnectorReportEntry> connector_report_entries(const std::map<std::string, engine::AccountStatus>& entries) {
  constexpr std::pair<core::Platform, std::string_view> kStreaming[] = {{core::Platform::Twitch, "twitch"},
                                                                        {core::Platform::Youtube, "youtube"},
                                                                        {core::Platform::Kick, "kick"},
                                                                        {core::Platform::Facebook, "facebook"}};
  std::vector<ConnectorReportEntry> out;
  for (const auto& [platform, name] : kStreaming) {
    auto it = entries.find(std::string(name));
    if (it != entries.end()) out.push_back({platform, it->second.state, it->second.detail});
  }
  return out;
}

// The result follows the order of names, with the names in lower case. A header that is missing or
// holds other than visible text is left out, not sent as empty.
HeaderPairs text_header_pairs(std::span<const std::string_view> names, const Headers& headers) {
  HeaderPairs out;
  for (std::string_view name : names) {
    const std::string* value = headers.find(name);
    if (value && is_visible_header_text(*value)) out.emplace_back(lower_ascii(name), *value);
  }
  return out;
}

// Reads "name|rest" lines, splitting at the first bar, so a second bar stays in the last field.
// "Anna | en" gives "Anna" twice and then "en". Lines without a bar, such as blank ones, are
// skipped.
std::vector<VoiceLine> parse_voice_lines(std::string_view output) {
  std::vector<VoiceLine> out;
  while (!output.empty()) {
    const std::size_t nl = output.find('\n');
    const std::string_view line = output.substr(0, nl);
    // The last line may lack a newline: nl is then npos, substr took all that was left, and the
    // empty view ends the loop.
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    const std::string name(base::trim(line.substr(0, bar)));
    out.push_back({name, name, std::string(base::trim(line.substr(bar + 1)))});
  }
  return out;
}

// Names each variation that uses the file, as "rule → variation". A variation using it for both
// image and sound is listed once, but a rule appears once for each matching variation.
std::vector<std::string> media_uses_in_alert_rules(std::span<const core::AlertRule> rules, std::string_view media_id) {
  std::vector<std::string> out;
  for (const auto& rule : rules) {
    for (const auto& v : rule.variations) {
      if ((v.image && *v.image == media_id) || (v.sound && *v.sound == media_id)) {
        out.push_back(rule.name + " \u2192 " + v.name);
      }
    }
  }
  return out;
}

// Keeps the enabled destinations on the main canvas whose id isn't in assigned. One without a name
// is shown by its kind, and all_exempt sets the exempt flag for the whole list, whatever each
// one's own setting.
std::vector<BenchmarkDestination> main_encode_destinations(std::span<const golive::DestinationConfig> destinations,
                                                           std::span<const std::string> assigned, bool all_exempt) {
  std::vector<BenchmarkDestination> out;
  for (const auto& d : destinations) {
    if (!d.enabled || d.canvas != golive::DestinationCanvas::Main) continue;
    if (std::ranges::find(assigned, d.id) != assigned.end()) continue;
    out.push_back({d.name ? *d.name : std::string(kind_label(d.kind)), d.enhanced || all_exempt, d.kind});
  }
  return out;
}

json::Value other_identity_entries(std::span<const store::ViewerIdentity> rows, std::string_view platform,
                                   std::string_view user_id) {
  json::Value out = json::Value::array();
  for (const auto& row : rows) {
    // Platform and user id must both match to be left out, since the same id on another platform
    // can belong to someone else.
    if (row.platform == platform && row.user_id == user_id) continue;
    json::Value entry = json::Value::object();
    entry["platform"] = row.platform;
    entry["login"] = row.login;
    out.push_back(std::move(entry));
  }
  return out;
}

// The views point into the headers, which must outlive the result. Repeated headers are read in
// order as one list, and empty items are kept: "a,," gives "a" and two empty names.
std::vector<std::string_view> requested_subprotocols(const Headers& headers) {
  std::vector<std::string_view> out;
  for (const Header& h : headers.all()) {
    if (lower_ascii(h.name) != "sec-websocket-protocol" || !is_visible_header_text(h.value)) continue;
    std::string_view rest = h.value;
    while (true) {
      const std::size_t comma = rest.find(',');
      out.push_back(trim_blanks(rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

// Each element of the array gives one entry, even when its members are missing, so filterIndex
// stays equal to the position in the input. Kind and name fall back to null, enabled to false
// unless it is a real boolean, and the settings are left as an empty object.
json::Value obsws_filter_entries(const json::Value& filters) {
  json::Value out = json::Value::array();
  if (!filters.is_array()) return out;
  std::uint64_t index = 0;
  for (const json::Value& f : filters) {
    json::Value entry = json::Value::object();
    const json::Value* enabled = member(f, "enabled");
    entry["filterEnabled"] = enabled && enabled->is_boolean() ? enabled->get<bool>() : false;
    entry["filterIndex"] = index++;
    const json::Value* kind = member(f, "kind");
    entry["filterKind"] = kind ? *kind : json::Value(nullptr);
    const json::Value* name = member(f, "name");
    entry["filterName"] = name ? *name : json::Value(nullptr);
    entry["filterSettings"] = json::Value::object();
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace corvalith::server
