/*
 * Registers the marker and clip routes and answers the marker ones. A handler checks the request
 * first, then awaits one engine or show call, and turns its result or its error into the reply, so
 * a refused label, id or time changes nothing. Listing and exporting share the same "since" rule
 * and the same show::list_markers call; they differ in how the markers are written out.
 */
#include "server/routes/moments/marker_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "base/utc_date.hpp"
#include "core/moments/moment_exports.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/moments/clip_save_route.hpp"
#include "show/markers/markers.hpp"
#include "store/tables/events/markers.hpp"

namespace corvalith::server {

namespace {

struct MarkerBody {
  std::optional<std::string> label;
};
CORVALITH_JSON_RECORD(MarkerBody);
CORVALITH_JSON_RECORD_FORM(MarkerBody, "MomentMarkerCreate", json::field("label", &MarkerBody::label, json::kDefault));

// Counted in characters, not bytes, so accented text gets the same room as plain ASCII. The
// refusal text repeats the number.
constexpr std::size_t kLabelChars = 200;

// Stores a marker of kind Manual with no offset of its own. The length check comes before
// trimming: 200 letters and one trailing space make 201 and are refused, although the trimmed
// label would fit.
async::Task<Response> drop_marker_route(ServerState state, Request& request) {
  auto read = read_json_body<MarkerBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  const std::string sent = body->label.value_or("");
  // Counted as sent: trailing spaces count too.
  if (base::count_chars(sent) > kLabelChars) co_return invalid_reply("label: 200 characters at most.");
  std::string label(base::trim(sent));
  // Covers a missing label and a blank one alike, since both are empty by now: "   " trims to ""
  // and is stored as "Marker".
  if (label.empty()) label = "Marker";
  auto adding = show::add_marker(*state.engine, std::move(label), core::MomentKind::Manual, std::nullopt, false);
  auto marker = co_await std::move(adding);
  if (!marker) co_return engine_error_reply(std::move(marker.error()));
  co_return json_reply(201, json::to_text(*marker));
}

async::Task<Response> delete_marker_route(ServerState state, Request& request) {
  // A missing parameter becomes an empty string, so it goes through the same parsing as a
  // malformed id instead of dereferencing null.
  const std::string* raw = request.param("id");
  auto id = parse_int_param(raw ? *raw : std::string(), "marker");
  if (!id) co_return api_error_response(std::move(id.error()));
  auto deleting = engine::delete_marker_job(*state.engine, *id);
  auto deleted = co_await std::move(deleting);
  // Only a store error of the NotFound kind becomes the 404 with its hint. The stored pointer is
  // null for other engine errors, so it is tested before use, and those errors keep their usual
  // reply.
  if (!deleted) {
    const auto* stored = deleted.error().as<engine::EngineError::Store>();
    if (stored != nullptr && stored->error.is<store::StoreError::NotFound>()) {
      co_return api_error_response(api_error(404, "marker_not_found", "That marker doesn't exist.",
                                             "Reload the list; it may have been deleted."));
    }
    co_return engine_error_reply(std::move(deleted.error()));
  }
  co_return Response::empty(204);
}

async::Task<Response> list_markers_route(ServerState state, Request& request) {
  const auto query = query_map(request.query());
  // The current time is the upper bound for "since"; a later value is refused instead of giving an
  // empty list.
  auto since = query_since_param(query, base::now_unix_ms());
  if (!since) co_return api_error_response(std::move(since.error()));
  auto listing = show::list_markers(*state.engine, *since);
  auto markers = co_await std::move(listing);
  if (!markers) co_return engine_error_reply(std::move(markers.error()));
  co_return json_reply(200, json::to_text(*markers));
}

// Builds a reply that browsers save as a file. file_name goes between the quotes unescaped, so
// pass only names without quotes or line breaks; the callers here use fixed text and a date. With
// no-store, a later export isn't answered from a cache.
Response download(std::string content_type, std::string file_name, std::string body) {
  Response r = Response::text(200, std::move(content_type), std::move(body));
  r.headers.set("Content-Disposition", "attachment; filename=\"" + file_name + "\"");
  r.headers.set("Cache-Control", "no-store");
  return r;
}

// Writes the markers since a given time in one of three formats, csv when none is named. The time
// is checked before the format, so a request with both wrong hears about the time, and an unknown
// format is refused only after the list was read.
async::Task<Response> export_markers_route(ServerState state, Request& request) {
  const auto query = query_map(request.query());
  const auto format_at = query.find("format");
  const std::string format = format_at == query.end() ? "csv" : format_at->second;
  // Read once, so the check of "since" and the day in the file name rest on the same moment.
  const std::int64_t now = base::now_unix_ms();
  auto since = query_since_param(query, now);
  if (!since) co_return api_error_response(std::move(since.error()));
  auto listing = show::list_markers(*state.engine, *since);
  auto markers = co_await std::move(listing);
  if (!markers) co_return engine_error_reply(std::move(markers.error()));
  const std::string day = base::utc_date_text(now);
  if (format == "csv") {
    co_return download("text/csv; charset=utf-8", "corvalith-markers-" + day + ".csv", core::markers_to_csv(*markers));
  }
  if (format == "txt") {
    co_return download("text/plain; charset=utf-8", "corvalith-markers-" + day + ".txt",
                       core::markers_to_text(*markers));
  }
  if (format == "youtube") {
    // Chapters can fail where the other formats can't: with too few usable markers the reason goes
    // back as a refusal, not as an empty file.
    auto chapters = core::youtube_chapters(*markers);
    if (!chapters) co_return invalid_reply(core::to_text(chapters.error()));
    co_return download("text/plain; charset=utf-8", "corvalith-chapters-" + day + ".txt", std::move(*chapters));
  }
  co_return invalid_reply("format: csv, txt or youtube.");
}

}  // namespace

// Each handler keeps its own copy of state, so the reference passed in may end after this call.
// The request is passed on by reference and must live until the returned task is done.
void add_marker_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"POST", "/moments/markers", [state](Request& r) { return drop_marker_route(state, r); }});
  handlers.push_back({"GET", "/moments/markers", [state](Request& r) { return list_markers_route(state, r); }});
  handlers.push_back({"DELETE", "/moments/markers/{id}", [state](Request& r) { return delete_marker_route(state, r); }});
  handlers.push_back({"POST", "/obs/replay/save", [state](Request& r) { return save_replay_route(state, r); }});
  handlers.push_back({"GET", "/moments/markers/export", [state](Request& r) { return export_markers_route(state, r); }});
}

}  // namespace corvalith::server
