/*
 * Decides for each request whether it reaches its handler, and adds CORS headers to the answers
 * given once the Origin rule is met. A relayed request is judged by its role alone. Others pass
 * the Origin rule and preflight, then go by session or by API key, told apart by the token's
 * prefix. A key goes through place, failed attempts, lookup, rate limit and scopes in that order,
 * and its use is recorded with the final status.
 */
#include "server/access/auth.hpp"

#include <chrono>

#include "base/text/whitespace.hpp"
#include "server/engine_access.hpp"
#include "server/server_shared.hpp"
#include "server/http/rate_limiter.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kApiPrefix = "/api/v1";
constexpr std::string_view kKeyPrefix = "qx_key_";

std::optional<std::string> cors_origin(const ServerConfig& config, const Headers& headers) {
  const std::string* origin = headers.find("origin");
  if (!origin || !is_visible_header_text(*origin)) return std::nullopt;
  // The match is exact, so scheme, port and letter case all count. The caller's own origin is
  // returned for the response headers, and none when nothing matches.
  for (const auto& allowed : config.allowed_origins) {
    if (*origin == allowed) return *origin;
  }
  return std::nullopt;
}

// Later finds replace earlier ones, so a bearer token wins over the query. Query tokens count only
// on GET, and `key` only on /live when there is no `session`.
std::optional<std::string> presented_token(const Request& request, std::string_view route_path) {
  std::optional<std::string> token;
  if (request.method == "GET") {
    if (auto t = read_query_token(request.query(), "session")) {
      token = std::string(*t);
    } else if (route_path == "/live") {
      if (auto k = read_query_token(request.query(), "key")) token = std::string(*k);
    }
  }
  if (const std::string* auth = request.headers.find("authorization");
      auth && is_visible_header_text(*auth) && auth->size() >= 7 && auth->starts_with("Bearer ")) {
    const std::string_view rest = base::trim(std::string_view(*auth).substr(7));
    // A header with nothing after "Bearer " leaves a token from the query in place.
    if (!rest.empty()) token = std::string(rest);
  }
  return token;
}

Response with_cors(Response r, const std::optional<std::string>& origin) {
  apply_cors_headers(r.headers, origin);
  return r;
}

}  // namespace

// "/api/v1/live" gives "/live" and "/api/v1" alone gives "/"; a path without the prefix comes back
// unchanged.
std::string api_route_path(std::string_view path) {
  if (path.starts_with(kApiPrefix)) path.remove_prefix(kApiPrefix.size());
  return path.empty() ? std::string("/") : std::string(path);
}

ApiError not_signed_in_error() {
  return api_error(401, "unauthorized", "This dashboard isn't signed in to the app.",
                   "Open the dashboard from the Corvalith app, or pair this browser again.");
}

async::Task<Response> authenticate_request(const ServerState& state, Request& request, const Handler& next) {
  const std::string route_path = api_route_path(request.path());
  const ApiAccessRules& rules = *state.rules;

  // Both outcomes return here, so the Origin, session and key checks below never see a relayed
  // request.
  if (request.remote) {
    if (rules.remote_role_allows(request.remote->role, request.method, route_path)) {
      auto inner = next(request);
      co_return co_await std::move(inner);
    }
    co_return api_error_response(rules.remote_role_refusal(request.remote->role));
  }

  if (!origin_allowed(state.config, request.headers)) {
    co_return api_error_response(other_website_error());
  }
  const std::optional<std::string> cors = cors_origin(state.config, request.headers);
  // Browsers send a preflight without credentials, so it has to be answered before the token
  // check; a 401 would make them drop the real request.
  if (request.method == "OPTIONS") co_return with_cors(Response::empty(204), cors);

  const std::optional<std::string> token = presented_token(request, route_path);
  if (!token || !token->starts_with(kKeyPrefix)) {
    // /live and /session/pair reach their handlers even without a valid session; a browser that is
    // still pairing has none to show.
    if (route_path == "/live" || route_path == "/session/pair" || (token && state.shared->sessions.valid(*token))) {
      auto inner = next(request);
      Response r = co_await std::move(inner);
      co_return with_cors(std::move(r), cors);
    }
    co_return with_cors(api_error_response(not_signed_in_error()), cors);
  }
  // A key on /live goes on before the key checks, so request.api_key isn't set for that handler.
  if (route_path == "/live") {
    auto inner = next(request);
    Response r = co_await std::move(inner);
    co_return with_cors(std::move(r), cors);
  }

  // An API key.
  const std::string* origin = request.headers.find("origin");
  // Without an Origin header the caller isn't held to the page rule; with one, the origin must be
  // on the allowed list.
  const bool page_ok = !origin || cors.has_value();
  // A request without a peer counts as local. The LAN setting is asked only for a peer that isn't
  // loopback.
  const bool place_ok = !request.peer || request.peer->is_loopback() || api_keys_over_lan_setting(*state.engine);
  if (!page_ok || !place_ok) {
    co_return with_cors(
        api_error_response(api_error(403, "forbidden",
                                     page_ok ? "API keys only work from this computer."
                                             : "An API key can't be used from a web page.",
                                     "Turn on API keys over LAN in Settings on this PC to use one from another device.")),
        cors);
  }

  const std::string client = request.peer ? request.peer->ip_text() : std::string("local");
  RateLimiter& failures = failed_key_attempts();
  // Tested before the lookup, so a locked client is turned away even with a valid key. Only a
  // failed lookup adds to the count, and callers without a peer share the entry "local".
  if (failures.is_limited(client, std::chrono::steady_clock::now())) {
    co_return with_cors(api_error_response(rate_limited_error(60)), cors);
  }
  auto lookup = verify_api_key(state.engine, *token);
  std::optional<ApiKeyPrincipal> key = co_await std::move(lookup);
  if (!key) {
    (void)failures.check(client, std::chrono::steady_clock::now());
    co_return with_cors(api_error_response(unknown_api_key_error()), cors);
  }

  const auto now = std::chrono::steady_clock::now();
  // Runs before the scope check, so requests refused for their scope use up the limit too. `value`
  // is the wait when limited and what remains otherwise.
  const RateDecision decision = state.key_limiter->check(key->id, now);
  const std::string route = rules.route_template(route_path);
  if (decision.limited) {
    // Only refusals that are due get an audit entry, so a flood of limited requests doesn't write
    // one each.
    if (rate_limit_audit_due(key->id, now)) {
      auto audit = record_api_key_use(state.engine, *key, request.method, route, 429);
      co_await std::move(audit);
    }
    Response r = api_error_response(rate_limited_error(decision.value));
    set_rate_limit_headers(r.headers, decision.limit, 0);
    co_return with_cors(std::move(r), cors);
  }
  if (!rules.key_scope_allows(key->scopes, request.method, route_path)) {
    auto audit = record_api_key_use(state.engine, *key, request.method, route, 403);
    co_await std::move(audit);
    Response r = api_error_response(api_error(
        403, "forbidden", "This API key does not have permission for " + request.method + " " + route + "."));
    set_rate_limit_headers(r.headers, decision.limit, decision.value);
    co_return with_cors(std::move(r), cors);
  }

  // The audit after the handler needs its own copy, because the next line moves the key into the
  // request.
  ApiKeyPrincipal principal = *key;
  request.api_key = std::move(*key);
  auto inner = next(request);
  Response r = co_await std::move(inner);
  auto audit = record_api_key_use(state.engine, std::move(principal), request.method, route, r.status);
  co_await std::move(audit);
  set_rate_limit_headers(r.headers, decision.limit, decision.value);
  co_return with_cors(std::move(r), cors);
}

}  // namespace corvalith::server
