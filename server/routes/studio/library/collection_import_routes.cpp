/*
 * Mounts the list, preview and import routes twice, once for OBS and once for Streamlabs, with
 * CollectionSource choosing between them. List and preview look up the host themselves and pass on
 * its JSON, while import hands the id to an engine task. All three end in the same helper, which
 * turns a result into a 200 or an error reply.
 */
#include "server/routes/studio/library/collection_import_routes.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/collection_import.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

using engine::CollectionSource;

// The id must be text, so a number is refused with 400. Further fields are ignored, and the array
// form ["a"] reads as well.
struct IdBody {
  std::string id;
};
CORVALITH_JSON_RECORD(IdBody);
CORVALITH_JSON_RECORD_FORM(IdBody, "IdBody", json::field("id", &IdBody::id))

Response answer(engine::EngineResult<json::Value> done) {
  if (!done) return engine_error_reply(std::move(done.error()));
  return json_reply(200, json::value_to_text(*done));
}

async::Task<Response> list_route(ServerState state, CollectionSource source) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return engine_error_reply(std::move(host.error()));
  auto listing = source == CollectionSource::Obs ? (*host)->obs_collections() : (*host)->streamlabs_collections();
  // Drops this request's handle before the wait. The task has to be made first, since it is called
  // through that handle.
  host->reset();
  co_return answer(engine::from_host(co_await std::move(listing)));
}

// Reads OBS's or Streamlabs' files only: no lock, no look at the list first.
async::Task<Response> preview_route(ServerState state, CollectionSource source, Request& request) {
  auto read = read_json_body<IdBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Comes before the host lookup, so a malformed id gets 400 even where there is no Studio.
  if (auto checked = engine::check_collection_id(source, body->id); !checked) {
    co_return engine_error_reply(std::move(checked.error()));
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return engine_error_reply(std::move(host.error()));
  // Only the chosen branch is evaluated, so the id is moved once; body->id isn't to be read after
  // this.
  auto preview = source == CollectionSource::Obs ? (*host)->preview_obs_collection(std::move(body->id))
                                                 : (*host)->preview_streamlabs_collection(std::move(body->id));
  host->reset();
  co_return answer(engine::from_host(co_await std::move(preview)));
}

async::Task<Response> import_route(ServerState state, CollectionSource source, Request& request) {
  auto read = read_json_body<IdBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The id goes in as it was sent. The task's result carries a refusal of the id as well as one
  // from the Studio, so neither is checked here.
  auto importing = engine::import_scene_collection(state.engine, source, std::move(body->id));
  co_return answer(co_await std::move(importing));
}

}  // namespace

void add_collection_import_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  struct Mount {
    std::string_view list, preview, import;
    CollectionSource source;
  };
  constexpr Mount kMounts[] = {
      {"/studio/engine/obs-collections", "/studio/engine/obs-collections/preview",
       "/studio/engine/obs-collections/import", CollectionSource::Obs},
      {"/studio/engine/streamlabs-collections", "/studio/engine/streamlabs-collections/preview",
       "/studio/engine/streamlabs-collections/import", CollectionSource::Streamlabs},
  };
  for (const auto& m : kMounts) {
    // Copied so that each handler holds its own value, since kMounts is gone once this function
    // returns. The paths are views of string literals and stay valid.
    const auto source = m.source;
    handlers.push_back({"GET", m.list, [state, source](Request&) { return list_route(state, source); }});
    handlers.push_back({"POST", m.preview, [state, source](Request& r) { return preview_route(state, source, r); }});
    handlers.push_back({"POST", m.import, [state, source](Request& r) { return import_route(state, source, r); }});
  }
}

}  // namespace corvalith::server
