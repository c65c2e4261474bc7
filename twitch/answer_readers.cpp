/*
 * Builds and reads Twitch data without doing any network work: each function takes an address, an
 * answer or a change and returns a value. The readers skip rows they can't use and go on to the
 * next, so one odd row doesn't spoil an answer.
 */
#include "twitch/answer_readers.hpp"

#include <algorithm>
#include <utility>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "twitch/helix_calls.hpp"
#include "twitch/notifications.hpp"

namespace corvalith::twitch {

std::string with_keepalive_param(std::string address) {
  if (address.find("keepalive_timeout_seconds=") != std::string::npos) return address;
  // Starts the query, or joins one that is already there.
  address += address.find('?') == std::string::npos ? "?" : "&";
  address += "keepalive_timeout_seconds=30";
  return address;
}

std::optional<std::uint64_t> live_viewer_count(const json::Value& answer) {
  const auto* data = connector::find_at(answer, "/data");
  if (data == nullptr || !data->is_array()) return std::nullopt;
  for (const auto& row : *data) {
    if (!row.is_object() || connector::text_at(row, "/type") != "live") continue;
    // A live row without a usable count doesn't end the search; a later live row may have one.
    if (auto n = connector::count_at(row, "/viewer_count")) return n;
  }
  return std::nullopt;
}

std::optional<std::string> pick_ingest_base(const json::Value& answer) {
  const auto* ingests = connector::find_at(answer, "/ingests");
  if (ingests == nullptr || !ingests->is_array()) return std::nullopt;
  constexpr std::string_view kKey = "{stream_key}";
  for (const auto& row : *ingests) {
    if (!row.is_object()) continue;
    // Only a number of 0 or less rules a row out; a missing or non-numeric availability passes.
    if (const auto* a = connector::find_at(row, "/availability"); a && a->is_number() && !(a->get<double>() > 0)) continue;
    std::string name = connector::text_at(row, "/name").value_or("");
    for (char& c : name) c = base::ascii_lower(c);
    // Both spellings are matched, after lowercasing, so the case used in the name doesn't matter.
    if (name.find("deprecated") != std::string::npos || name.find("depracated") != std::string::npos) continue;
    auto templ = connector::text_at(row, "/url_template_secure");
    if (!templ) continue;
    std::string_view t = base::trim(*templ);
    if (!t.ends_with(kKey)) continue;
    t.remove_suffix(kKey.size());
    while (t.ends_with('/')) t.remove_suffix(1);
    if (t.size() <= 8 || !t.starts_with("rtmps://")) continue;
    return std::string(t);
  }
  return std::nullopt;
}

json::Value chat_settings_body(const core::ChatModeChange& change) {
  json::Value body = json::Value::object();
  using core::ChatMode;
  switch (change.mode) {
    case ChatMode::FollowersOnly:
      body["follower_mode"] = change.on;
      // The duration goes along only when the mode is turned on: none given means 0, and more than
      // 129600 is lowered to that.
      if (change.on) body["follower_mode_duration"] = std::min<std::uint32_t>(change.value.value_or(0), 129'600);
      break;
    case ChatMode::SubscribersOnly: body["subscriber_mode"] = change.on; break;
    case ChatMode::EmoteOnly: body["emote_mode"] = change.on; break;
    case ChatMode::Slow:
      body["slow_mode"] = change.on;
      // A wait of 1 becomes 3, 200 becomes 120, and none given becomes 10.
      if (change.on) body["slow_mode_wait_time"] = change.value ? std::clamp<std::uint32_t>(*change.value, 3, 120) : 10u;
      break;
    case ChatMode::UniqueChat: body["unique_chat_mode"] = change.on; break;
  }
  return body;
}

std::vector<core::Event> collect_backfill_events(const std::vector<json::Value>& rows, std::int64_t since,
                                                 std::int64_t now) {
  std::vector<core::Event> out;
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    const auto followed = connector::text_at(row, "/followed_at");
    const auto at = followed ? parse_rfc3339_ms(*followed) : std::nullopt;
    const auto user = connector::filled_text_at(row, "/user_id");
    // With since at 1000, a follow at 1000 is dropped and one at 1001 kept. Rows without a
    // readable time or user id are dropped too.
    if (!at || !user || *at <= since) continue;
    core::Event e;
    e.platform = core::Platform::Twitch;
    e.kind = core::kind::Follow{actor_from_payload(row, "user")};
    // Built from user and follow time alone, so reading the same follow again gives the same id.
    e.source_id = "backfill-follow-" + *user + "-" + std::to_string(*at);
    e.occurred_at = *at;
    e.received_at = now;
    e.origin = core::EventOrigin::Backfill;
    out.push_back(std::move(e));
  }
  std::stable_sort(out.begin(), out.end(), [](const core::Event& a, const core::Event& b) { return a.occurred_at < b.occurred_at; });
  return out;
}

}  // namespace corvalith::twitch
