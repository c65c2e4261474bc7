/*
 * Takes a speech model off the computer by the id in the request's path. A failed deletion ends in
 * a not-found error, and a successful one answers with the list of models as it stands afterwards.
 */
#include "server/routes/studio/engine/speech_model_routes.hpp"

#include <utility>

#include "core/speech/speech_models.hpp"
#include "engine/addresses.hpp"
#include "engine/engine.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

engine::EngineError no_such_model() {
  return {engine::EngineError::NotFoundRecord{"speech_model_not_found", "There's no speech model by that name.",
                                              "Pick Fast or Better for Hindi."}};
}

// Nothing is refused beyond an unknown id: captions that use the model find it gone.
async::Task<Response> delete_speech_model_route(ServerState state, Request& request) {
  const auto data_folder = state.engine->addresses().data_folder();
  // A false result ends the request here, so the list below is read and sent only once the
  // deletion has gone through.
  if (!core::delete_speech_model(data_folder, path_text(request, "id"))) {
    co_return studio_engine_error_reply(no_such_model());
  }
  // Read after the deletion, because a list taken earlier would still show the removed model's old
  // state.
  const auto models = core::list_speech_models(data_folder);
  co_return studio_value_reply(200, core::speech_models_to_json(models));
}

}  // namespace

void add_speech_model_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "DELETE", "/speech/models/{id}", delete_speech_model_route);
}

}  // namespace corvalith::server
