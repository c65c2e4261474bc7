/*
 * Puts four clip routes into the handler list: read, cancel and dismiss a job, and start a caption
 * job for a clip. Each handler takes the id from the path, asks the engine and turns the result
 * into JSON or an error answer.
 */
#include "server/routes/clips/clip_job_routes.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/clips/clip_jobs.hpp"
#include "engine/tasks/clip_caption_job.hpp"
#include "server/routes/clips/clip_job_accepted.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// A missing parameter becomes an empty id, so callers never dereference null.
std::string id_of(Request& request) {
  const std::string* raw = request.param("id");
  return raw ? *raw : std::string();
}

Response job_not_found() {
  return api_error_response(
      api_error(404, "job_not_found", "That job isn't on the list.", "Reload the list; it may have been cleared."));
}

Response job_reply(const engine::ClipJob& job) {
  return json_reply(200, json::value_to_text(engine::clip_job_to_json(job)));
}

// The state is taken by value, so the coroutine keeps its own copy across suspensions. The request
// is a reference and must outlive the task.
async::Task<Response> read_job_route(ServerState state, Request& request) {
  auto job = engine::get_clip_job(state.engine->clip_jobs(), id_of(request));
  co_return job ? job_reply(*job) : job_not_found();
}

async::Task<Response> cancel_job_route(ServerState state, Request& request) {
  auto job = engine::cancel_clip_job(state.engine->clip_jobs(), id_of(request));
  co_return job ? job_reply(*job) : job_not_found();
}

async::Task<Response> dismiss_job_route(ServerState state, Request& request) {
  switch (engine::dismiss_clip_job(state.engine->clip_jobs(), id_of(request))) {
    case engine::DismissOutcome::Removed:
      co_return Response::empty(204);
    case engine::DismissOutcome::NotFound:
      co_return job_not_found();
    // Leaves the switch for the 409 below it.
    case engine::DismissOutcome::StillRunning:
      break;
  }
  co_return api_error_response(api_error(409, "conflict", "That job is still running: cancel it first."));
}

// The 202 only says that the job was accepted. How it ends has to be read from the job route.
async::Task<Response> make_captions_route(ServerState state, Request& request) {
  auto starting = engine::start_caption_job(state.engine, id_of(request));
  auto job = co_await std::move(starting);
  if (!job) co_return engine_error_reply(engine::EngineError::action(std::move(job.error())));
  co_return clip_job_accepted(*job);
}

}  // namespace

// Each lambda holds a copy of the state. In the captions path {id} is a clip's id, in the others a
// job's.
void add_clip_job_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/clips/jobs/{id}", [state](Request& r) { return read_job_route(state, r); }});
  handlers.push_back({"POST", "/clips/jobs/{id}/cancel", [state](Request& r) { return cancel_job_route(state, r); }});
  handlers.push_back({"DELETE", "/clips/jobs/{id}", [state](Request& r) { return dismiss_job_route(state, r); }});
  handlers.push_back({"POST", "/clips/{id}/captions", [state](Request& r) { return make_captions_route(state, r); }});
}

}  // namespace corvalith::server
