/*
 * Answers with the engine's figures as JSON, taken from snapshots at the moment of the request.
 * The session's counters are copied into a record of this file, whose form sets the member names
 * the page sees. The channel totals are turned into JSON from the engine's own type and wrapped in
 * an object. Neither route waits on anything or has a failure answer.
 */
#include "server/routes/core/session_figures_routes.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/events/session_stats.hpp"
#include "engine/updates/update_state.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

struct SessionTip {
  std::string currency;
  // Sent as a whole number in the currency's minor unit, so 12.50 USD goes out as 1250; the reader
  // does the division.
  std::int64_t minor = 0;
};
CORVALITH_JSON_RECORD(SessionTip);
CORVALITH_JSON_RECORD_FORM(SessionTip, "SessionTip", json::field("currency", &SessionTip::currency),
                           json::field("minor", &SessionTip::minor))

struct SessionStatsAnswer {
  std::uint64_t bits = 0;
  std::uint32_t follows = 0;
  bool live = false;
  std::uint32_t messages = 0;
  std::uint64_t peak_viewers = 0;
  std::optional<std::int64_t> started_at;
  std::uint32_t subs = 0;
  std::vector<SessionTip> tips;
  std::map<std::string, std::uint64_t> viewers;
};
CORVALITH_JSON_RECORD(SessionStatsAnswer);
CORVALITH_JSON_RECORD_FORM(SessionStatsAnswer, "SessionStatsAnswer", json::field("bits", &SessionStatsAnswer::bits),
                           json::field("follows", &SessionStatsAnswer::follows),
                           json::field("live", &SessionStatsAnswer::live),
                           json::field("messages", &SessionStatsAnswer::messages),
                           json::field("peak_viewers", &SessionStatsAnswer::peak_viewers),
                           json::field("started_at", &SessionStatsAnswer::started_at),
                           json::field("subs", &SessionStatsAnswer::subs), json::field("tips", &SessionStatsAnswer::tips),
                           json::field("viewers", &SessionStatsAnswer::viewers))

}  // namespace

async::Task<Response> session_stats_route(ServerState state, Request&) {
  engine::SessionStats s = engine::session_stats_snapshot(*state.engine);
  // The values are matched to members by position, so their order must follow the struct. Swapping
  // follows and messages, both 32-bit counts, would still compile. Tips start empty and are filled
  // below.
  SessionStatsAnswer out{s.bits, s.follows, engine::live_session_snapshot(*state.engine), s.messages, s.peak_viewers,
                         s.started_at, s.subs, {}, std::move(s.viewers)};
  // Each currency and amount pair becomes an object of its own, so USD with 1250 reads as
  // {"currency":"USD","minor":1250}.
  for (auto& [currency, minor] : s.tips) out.tips.push_back({std::move(currency), minor});
  co_return json_reply(200, json::to_text(out));
}

async::Task<Response> channel_totals_route(ServerState state, Request&) {
  json::Value out = json::Value::object();
  out["totals"] = json::to_value(engine::channel_totals_snapshot(*state.engine));
  co_return json_reply(200, json::value_to_text(out));
}

}  // namespace corvalith::server
