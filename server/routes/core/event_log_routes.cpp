/*
 * Serves the event log over HTTP: a page of logged events, the replay of one event and the reasons
 * why an event did or didn't show an alert. The page's query text is first turned into a checked
 * set of values or a typed problem, whose wording is produced in one place. The routes then ask
 * the engine and turn its result or error into a reply. They keep no state of their own; paging
 * works through the cursor that the client sends back.
 */
#include "server/routes/core/event_log_routes.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <variant>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"
#include "base/text/whitespace.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_log.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

constexpr std::uint32_t kDefaultPage = 50;
constexpr std::uint32_t kMaxPage = 200;
// Counts the names that are kept. Further names in the query are left out without an error.
constexpr std::size_t kMaxKindFilter = 20;

struct EventsQuery {
  std::uint32_t limit = kDefaultPage;
  std::vector<std::string> kinds;
  // Only events before this place in the log are wanted; unset means starting from the newest.
  std::optional<std::int64_t> before;
};

// Why the page's query is refused.
namespace events_query_problem {
struct RepeatedField { std::string name; };  // "duplicate field `limit`"
enum class BadNumber : std::uint8_t {
  Limit,   // "limit: invalid digit found in string"
  Before,  // "before: invalid digit found in string"
};
}  // namespace events_query_problem

// Takes over the variant's constructors, so either kind of problem can be returned directly and
// converts by itself.
struct EventsQueryProblem : std::variant<events_query_problem::RepeatedField, events_query_problem::BadNumber> {
  using variant::variant;
};

std::string to_text(const EventsQueryProblem& problem) {
  using events_query_problem::BadNumber;
  return std::visit(base::Overload{
                        [](const events_query_problem::RepeatedField& p) { return "duplicate field `" + p.name + "`"; },
                        [](BadNumber n) -> std::string {
                          switch (n) {
                            case BadNumber::Limit: return "limit: invalid digit found in string";
                            case BadNumber::Before: return "before: invalid digit found in string";
                          }
                          // Reached only for a value outside the enum. The switch has no default,
                          // so a compiler can warn when a new value lacks its text.
                          return {};
                        },
                    },
                    static_cast<const EventsQueryProblem::variant&>(problem));
}


// Accepts the text only if all of it is one number that fits T. "12x" stops before its end and
// fails, as do an empty text, a leading plus sign and a number that is too large. For an unsigned
// T, "-1" fails as well.
template <class T>
std::optional<T> whole_number(std::string_view text) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::expected<EventsQuery, EventsQueryProblem> events_query(std::optional<std::string_view> raw) {
  EventsQuery q;
  // query_map keeps the first of a repeated name; a repeat of a name read here
  // is refused, of any other name ignored.
  std::set<std::string_view> seen;
  // The pairs are kept in a variable because the set above holds views of the names and not
  // copies.
  const QueryPairs pairs = query_pairs(raw);
  for (const auto& [name, value] : pairs) {
    if (name != "limit" && name != "before" && name != "kinds") continue;
    if (!seen.insert(name).second) return std::unexpected(events_query_problem::RepeatedField{name});
  }
  // Repeats are dealt with before any value is read, so "limit=x&limit=2" is reported as a
  // repeated field and not as a bad number.
  const QueryMap map = query_map(raw);
  if (auto it = map.find("limit"); it != map.end()) {
    auto v = whole_number<std::uint32_t>(it->second);
    if (!v) return std::unexpected(events_query_problem::BadNumber::Limit);
    // A number out of range is adjusted and not refused: 0 becomes 1 and 500 becomes 200. The
    // lower bound also matters for the cursor in the list route.
    q.limit = std::clamp<std::uint32_t>(*v, 1, kMaxPage);
  }
  if (auto it = map.find("before"); it != map.end()) {
    auto v = whole_number<std::int64_t>(it->second);
    if (!v) return std::unexpected(events_query_problem::BadNumber::Before);
    q.before = *v;
  }
  if (auto it = map.find("kinds"); it != map.end()) {
    std::string_view text = it->second;
    // Takes one piece up to each comma. " follow ,," gives "follow" and two empty pieces, which
    // are skipped and don't count towards the cap. The last piece has no comma after it and ends
    // the loop.
    while (q.kinds.size() < kMaxKindFilter) {
      const auto comma = text.find(',');
      const auto piece = base::trim(text.substr(0, comma));
      if (!piece.empty()) q.kinds.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  }
  return q;
}

}  // namespace

async::Task<Response> list_events_route(ServerState state, Request& request) {
  auto query = events_query(request.query());
  if (!query) co_return query_refusal_reply(to_text(query.error()));
  auto read = engine::event_log_page(state.engine->store_handle(), query->before, query->limit, query->kinds);
  auto page = co_await std::move(read);
  if (!page) co_return engine_error_reply(std::move(page.error()));
  json::Value events = json::Value::array();
  for (const auto& [seq, event] : *page) events.push_back(json::to_value(event));
  json::Value out = json::Value::object();
  // A full page gives the position of its last event as the next cursor; a shorter one means the
  // log has ended. If the log ends exactly with a full page, the next page is empty. The limit is
  // at least 1, so an empty page never counts as full and back() always has an event.
  out["next_before"] = page->size() == query->limit ? json::Value(page->back().first) : json::Value(nullptr);
  out["events"] = std::move(events);
  co_return json_reply(200, json::value_to_text(out));
}

// Has to be registered under a path with an id part, because the parameter is used without a
// check. The 202 is sent only after the engine has accepted the replay; its refusals become error
// replies.
async::Task<Response> replay_event_route(ServerState state, Request& request) {
  auto replay = engine::replay_logged_event(*state.engine, *request.param("id"));
  auto replayed = co_await std::move(replay);
  if (!replayed) co_return engine_error_reply(std::move(replayed.error()));
  co_return json_reply(202, R"({"ok":true})");
}

async::Task<Response> event_decision_route(ServerState state, Request& request) {
  auto decision = state.engine->decisions().latest_for(*request.param("id"));
  // This also covers events that are in the log but have no remembered decision, which is why the
  // hint explains how far back the memory goes.
  if (!decision) {
    co_return api_error_response(api_error(404, "not_found", "That event doesn't exist.",
                                           "Corvalith remembers why for the last 500 events of this session."));
  }
  json::Value out = json::Value::object();
  out["alerted"] = decision->alerted;
  out["reasons"] = json::to_value(decision->reasons);
  co_return json_reply(200, json::value_to_text(out));
}

}  // namespace corvalith::server
