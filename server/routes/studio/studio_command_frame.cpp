/*
 * Carries one Studio command from a route to the engine and shapes what comes back. The answer
 * helpers sit on the run helpers, which sit on engine::run_studio_command, so an engine failure
 * becomes an ApiError once, at the bottom, and travels up unchanged until it is made a Response.
 * These tasks take the state by reference, so the caller's state must live until they have
 * finished; a bound route meets this by holding its own copy.
 */
#include "server/routes/studio/studio_command_frame.hpp"

#include <charconv>
#include <utility>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_commands.hpp"

namespace corvalith::server {

async::Task<std::expected<json::Value, ApiError>> run_studio_command_json(const ServerState& state,
                                                                         studio::StudioCommand command) {
  auto running = engine::run_studio_command(*state.engine, std::move(command));
  auto ran = co_await std::move(running);
  if (!ran) co_return std::unexpected(api_error_from_engine(std::move(ran.error())));
  co_return std::move(*ran);
}

async::Task<std::expected<void, ApiError>> run_studio_command_no_content(const ServerState& state,
                                                                        studio::StudioCommand command) {
  auto running = run_studio_command_json(state, std::move(command));
  auto ran = co_await std::move(running);
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  co_return std::expected<void, ApiError>{};
}

async::Task<Response> answer_studio_json(const ServerState& state, studio::StudioCommand command, unsigned status) {
  auto running = run_studio_command_json(state, std::move(command));
  auto ran = co_await std::move(running);
  if (!ran) co_return studio_error_reply(std::move(ran.error()));
  co_return studio_value_reply(status, *ran);
}

async::Task<Response> answer_studio_no_content(const ServerState& state, studio::StudioCommand command) {
  auto running = run_studio_command_no_content(state, std::move(command));
  auto ran = co_await std::move(running);
  if (!ran) co_return studio_error_reply(std::move(ran.error()));
  co_return Response::empty(204);
}

Response studio_value_reply(unsigned status, const json::Value& value) {
  return Response::text(status, "application/json", json::value_to_text(value));
}

Response studio_error_reply(ApiError error) { return api_error_response(std::move(error)); }

Response studio_engine_error_reply(engine::EngineError error) {
  return api_error_response(api_error_from_engine(std::move(error)));
}

std::string path_text(const Request& request, std::string_view name) {
  const auto* text = request.param(name);
  return text ? *text : std::string();
}

// from_chars takes a leading minus but no plus, so one plus is stripped first and a minus is left
// for the parser. An absent segment reads as empty and is refused like any other bad id. The view
// points into text, which must stay alive for both the parse and the message.
std::expected<std::int64_t, Response> item_id_param(const Request& request, std::string_view name) {
  const std::string text = path_text(request, name);
  std::string_view digits = text;
  const bool plus = digits.starts_with('+');
  if (plus) digits.remove_prefix(1);
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Each test catches a different input: "+" leaves nothing to parse, "+-5" would otherwise read
  // as -5, 9223372036854775808 overflows by one, and "12x" stops before the end.
  if (digits.empty() || (plus && digits.starts_with('-')) || ec != std::errc{} ||
      end != digits.data() + digits.size()) {
    return std::unexpected(Response::text(400, "text/plain; charset=utf-8",
                                          "Invalid URL: Cannot parse `" + text + "` to a `i64`"));
  }
  return id;
}

std::expected<std::uint32_t, Response> u32_param(const Request& request, std::string_view name) {
  const std::string text = path_text(request, name);
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // 4294967295 is the largest number accepted; one more sets ec. "-1" is refused by its sign, and
  // so is "+-1" once the plus is gone.
  if (digits.empty() || digits.starts_with('-') || ec != std::errc{} || end != digits.data() + digits.size()) {
    return std::unexpected(Response::text(400, "text/plain; charset=utf-8",
                                          "Invalid URL: Cannot parse `" + text + "` to a `u32`"));
  }
  return n;
}

void bind_studio_route(const ServerState& state, std::vector<RouteHandler>& handlers, std::string_view method,
                       std::string_view path, StudioRoute route) {
  // The lambda keeps its own copy of the state and hands each call another by value, so a route
  // never leans on the caller's reference. The request goes by reference and must outlive the
  // task.
  handlers.push_back({method, path, [state, route](Request& r) { return route(state, r); }});
}

}  // namespace corvalith::server
