/*
 * Checks a Studio command, runs it on the host and turns the outcome into an expected value or a
 * finished Response. A bad field, a missing host and a refusal by the Studio all become an
 * ApiError, so the answer functions need one error branch each. State and command are taken by
 * value and live in the coroutine's frame while it waits.
 */
#include "server/routes/studio/studio_command_runner.hpp"

#include <memory>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/studio_edit_checks.hpp"

namespace corvalith::server {

async::Task<std::expected<json::Value, ApiError>> run_studio_command_json(ServerState state,
                                                                          studio::StudioCommand command) {
  // This must come before run_command, which takes the command away. It also comes before the host
  // lookup, so a bad field is reported even when no Studio is available.
  if (auto fault = studio_edit_fault(command)) {
    co_return std::unexpected(api_error_from_engine(engine::EngineError::invalid(std::move(*fault))));
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return std::unexpected(api_error_from_engine(std::move(host.error())));
  auto running = (*host)->run_command(std::move(command));
  auto answer = co_await std::move(running);
  if (!answer) co_return std::unexpected(api_error_from_engine(engine::describe_studio_error(std::move(answer.error()))));
  co_return std::move(*answer);
}

async::Task<Response> studio_json_answer(ServerState state, studio::StudioCommand command, unsigned status) {
  auto running = run_studio_command_json(std::move(state), std::move(command));
  auto answer = co_await std::move(running);
  if (!answer) co_return api_error_response(std::move(answer.error()));
  co_return json_reply(status, json::value_to_text(*answer));
}

async::Task<Response> studio_no_content_answer(ServerState state, studio::StudioCommand command) {
  auto running = run_studio_command_json(std::move(state), std::move(command));
  auto answer = co_await std::move(running);
  if (!answer) co_return api_error_response(std::move(answer.error()));
  // Reached for a null value as well, since the value is not looked at.
  co_return Response::empty(204);
}

}  // namespace corvalith::server
