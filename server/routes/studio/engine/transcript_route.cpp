/*
 * Turns GET /transcript into a search: the query string is read into a text and an optional start
 * time, the engine searches, and the hits go out as a JSON array of at and text. A malformed query
 * is answered before the search begins.
 */
#include "server/routes/studio/engine/transcript_route.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/transcripts/transcript_search.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/query_values.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

struct TranscriptQuery {
  std::string q;
  std::optional<std::int64_t> since;
};

// Fields other than q and since are skipped. The have_q flag is needed because q may be given
// empty: q=&q=a is refused as a duplicate, which a look at the text alone would miss.
std::expected<TranscriptQuery, std::string> read_transcript_query(std::optional<std::string_view> query) {
  TranscriptQuery out;
  bool have_q = false;
  for (auto& [key, value] : query_pairs(query)) {
    if (key == "q") {
      if (have_q) return std::unexpected(duplicate_query_field(key));
      out.q = std::move(value);
      have_q = true;
    } else if (key == "since") {
      // The optional itself marks a since already seen, so since=1&since=2 stops here at the
      // second one.
      if (out.since) return std::unexpected(duplicate_query_field(key));
      auto since = query_decimal<std::int64_t>(value);
      if (!since) return std::unexpected(std::move(since.error()));
      out.since = *since;
    }
  }
  return out;
}

// The day files are read here, on the request's worker: at most 32 small files.
async::Task<Response> transcript_route(ServerState state, Request& request) {
  auto query = read_transcript_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  auto found = engine::search_transcripts(*state.engine, query->q, query->since);
  if (!found) co_return studio_engine_error_reply(std::move(found.error()));
  json::Value lines = json::Value::array();
  for (const auto& line : *found) lines.push_back(json::Value{{"at", line.at}, {"text", line.text}});
  co_return studio_value_reply(200, lines);
}

}  // namespace

void add_transcript_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/transcript", transcript_route);
}

}  // namespace corvalith::server
