/*
 * Serves the list, create and revoke routes for API keys. Each handler first asks for the
 * local-admin check, then validates its input, then awaits an engine job on the store, and turns
 * an error at any of these steps into an API error answer. Creating a key returns the token in the
 * answer, while the row gets a preview and a digest. A successful revoke also publishes the key's
 * id on a channel shared by the whole process.
 */
#include "server/routes/api_keys.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "core/access/api_key_names.hpp"
#include "engine/access/api_key_jobs.hpp"
#include "engine/engine.hpp"
#include "server/engine_access.hpp"
#include "server/http/json_body.hpp"
#include "server/session_tokens.hpp"
#include "server/routes/core/route_answers.hpp"
#include "store/ids.hpp"

namespace corvalith::server {

using json::field;

CORVALITH_JSON_RECORD_FORM(ApiKeyCreate, "ApiKeyCreate", field("name", &ApiKeyCreate::name),
                           field("scopes", &ApiKeyCreate::scopes),
                           field("expires_at", &ApiKeyCreate::expires_at, json::kDefault))
CORVALITH_JSON_RECORD_FORM(ApiKeyCreated, "ApiKeyCreated", field("key", &ApiKeyCreated::key),
                           field("token", &ApiKeyCreated::token))
CORVALITH_JSON_RECORD_FORM(ApiKeysView, "ApiKeysView", field("audit", &ApiKeysView::audit),
                           field("keys", &ApiKeysView::keys))

namespace {

constexpr base::LogTarget kLog{"corvalith_server::api_keys"};
constexpr std::size_t kKeyRandomBytes = 32;

// A function-local static is initialised once even when threads race to it, so publishers and
// subscribers meet on the same channel.
async::Broadcast<std::string>& revocations() {
  static async::Broadcast<std::string> channel{kRevocationCapacity};
  return channel;
}

ApiError invalid(std::string message) { return api_error(400, "invalid", std::move(message)); }

}  // namespace

async::BroadcastReceiver<std::string> subscribe_api_key_revocations() { return revocations().subscribe(); }

// The result of the send is dropped, so the revoke route's answer doesn't depend on it.
void publish_api_key_revocation(std::string id) {
  (void)revocations().send(std::make_shared<const std::string>(std::move(id)));
}

// The remote mark is tested before the peer, because a relayed request can carry a loopback peer
// and would pass the second test alone. A request with no known peer is not refused.
std::optional<ApiError> require_local_key_admin(const Request& request) {
  if (request.remote) {
    return api_error(403, "forbidden", "API keys are managed on this computer, not over remote access.");
  }
  if (request.peer && !request.peer->is_loopback()) {
    return api_error(403, "forbidden", "API keys are managed on this computer, not from another device.");
  }
  return std::nullopt;
}

// No expiry at all passes. With now at 1,000 ms, 1,000 is refused and 1,001 is accepted; the upper
// limit itself still passes. The future test comes first, so the subtraction below works on a
// later time minus an earlier one.
std::optional<ApiError> check_key_expiry(std::optional<std::int64_t> expires_at, std::int64_t now_ms) {
  if (!expires_at) return std::nullopt;
  if (*expires_at <= now_ms) return invalid("Expiry time must be in the future.");
  if (*expires_at - now_ms > kMaxKeyLifeMs) return invalid("Expiry time cannot be more than 5 years in the future.");
  return std::nullopt;
}

async::Task<Response> list_api_keys_route(ServerState state, Request& request) {
  if (auto refused = require_local_key_admin(request)) co_return api_error_response(std::move(*refused));
  auto load = engine::load_api_key_rows(state.engine->store_handle());
  auto rows = co_await std::move(load);
  if (!rows) co_return api_error_response(api_error_from_engine(std::move(rows.error())));
  // The braces follow the struct's member order, keys before audit, although the JSON form above
  // names audit first.
  co_return json_reply(200, json::to_text(ApiKeysView{std::move(rows->keys), std::move(rows->audit)}));
}

async::Task<Response> create_api_key_route(ServerState state, Request& request) {
  if (auto refused = require_local_key_admin(request)) co_return api_error_response(std::move(*refused));
  // The body is read after the admin check, so a refused caller's JSON is never parsed.
  auto read = read_json_body<ApiKeyCreate>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));

  // The row below takes the checked name and the normalised scopes, not the raw values of the
  // body.
  auto name = core::check_api_key_name(body->name);
  if (!name) co_return api_error_response(invalid(std::string(core::to_text(name.error()))));
  auto scopes = core::normalize_api_key_scopes(body->scopes);
  if (!scopes) co_return api_error_response(invalid(std::string(core::to_text(scopes.error()))));
  if (auto refused = check_key_expiry(body->expires_at, base::now_unix_ms())) {
    co_return api_error_response(std::move(*refused));
  }

  // A failure of the system's randomness ends the request here, before a row exists; there is no
  // weaker source to fall back on.
  auto digits = try_random_hex_token(kKeyRandomBytes);
  if (!digits) {
    base::log_error(kLog, "couldn't make an API key detail=OS randomness failed: {}", digits.error().text);
    co_return api_error_response(api_error_from_engine(engine::EngineError::internal("OS randomness failed: " +
                                                                                    digits.error().text)));
  }
  std::string token = std::string(kApiKeyPrefix) + *digits;
  // Preview and digest are both taken from the whole token, prefix included, so a digest made for
  // comparison has to cover the prefix too. The token itself is not put in the row.
  engine::NewApiKeyRow row{store::new_ulid(), std::move(*name), core::api_key_preview(token), api_key_digest(token),
                           std::move(*scopes), body->expires_at};
  auto insert = engine::insert_api_key_row(state.engine->store_handle(), std::move(row));
  auto created = co_await std::move(insert);
  if (!created) co_return api_error_response(api_error_from_engine(std::move(created.error())));
  // The token leaves in this answer after the insert succeeded, so a caller never receives one
  // whose row failed to be stored.
  co_return json_reply(201, json::to_text(ApiKeyCreated{std::move(*created), std::move(token)}));
}

async::Task<Response> revoke_api_key_route(ServerState state, Request& request) {
  if (auto refused = require_local_key_admin(request)) co_return api_error_response(std::move(*refused));
  // The dereference relies on the route's template having an id segment. An id of blanks trims to
  // nothing and is answered as not found without asking the store.
  const std::string id(base::trim(*request.param("id")));
  if (id.empty()) co_return api_error_response(not_found_error("API key"));
  auto revoke = engine::revoke_api_key_row(state.engine->store_handle(), id);
  auto done = co_await std::move(revoke);
  if (!done) co_return api_error_response(api_error_from_engine(std::move(done.error())));
  // Published after the store has confirmed the revoke; a failed one returns above and announces
  // nothing.
  publish_api_key_revocation(id);
  co_return Response::empty(204);
}

}  // namespace corvalith::server
