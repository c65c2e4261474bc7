/*
 * Assembles the whole application router: the API under its prefix, the sockets, and the pages for
 * the app, plugin panels, alerts and overlays. An API request meets the host check first, then
 * authentication, then its route. Handlers capture copies of the state or engine handle, because
 * the router outlives the reference it was built from. The first step that fails ends the build
 * with its error.
 */
#include "server/routes/app_router.hpp"

#include "base/try.hpp"
#include "server/access/auth.hpp"
#include "server/access/remote_roles.hpp"
#include "server/pages/pages.hpp"

namespace corvalith::server {

namespace {

// Wraps a finished response as a task, so that page functions which don't wait can serve as
// handlers.
async::Task<Response> ready(Response r) { co_return r; }

Handler answer(Response (*make)()) {
  return [make](Request&) { return ready(make()); };
}

// Lookup and id are taken by value, so they live in the coroutine's frame across the wait;
// references could dangle once the calling handler has returned.
async::Task<Response> serve_panel(PanelLookup lookup, std::string id) {
  auto request = lookup(std::move(id));
  auto panel = co_await std::move(request);
  if (!panel) co_return api_error_response(api_error_from_engine(std::move(panel.error())));
  co_return plugin_panel_page(*panel);
}

}  // namespace

// Denies each key scope and remote role and reports every path as unknown, so access has to be
// granted by replacing these rules.
ApiAccessRules closed_access_rules() {
  ApiAccessRules r;
  r.route_template = [](std::string_view) { return std::string("/(unknown)"); };
  r.key_scope_allows = [](std::span<const core::ApiKeyScope>, std::string_view, std::string_view) { return false; };
  r.remote_role_allows = [](RemoteRole, std::string_view, std::string_view) { return false; };
  r.remote_role_refusal = role_refusal;
  return r;
}

// Method and path must both match exactly, with the path written as its template. None means that
// no separate limit is listed.
std::optional<std::uint64_t> upload_limit(std::string_view method, std::string_view path) {
  for (const auto& u : kUploadLimits) {
    if (u.method == method && u.path == path) return u.limit;
  }
  return std::nullopt;
}

std::expected<ApiTables, RouteError> no_api_tables(const ServerState&) { return ApiTables{}; }

async::Task<Response> check_request_host(const ServerState& state, Request& request, const Handler& next) {
  // Runs before the inner handler, so a refused host reaches neither a page nor the API.
  if (!host_allowed(state.config, request.headers, state.local_addresses)) {
    co_return api_error_response(api_error(403, "forbidden", "This address isn't allowed to reach Corvalith.",
                                           "Open it at http://127.0.0.1, or turn on LAN access in Settings."));
  }
  auto inner = next(request);
  co_return co_await std::move(inner);
}

async::Task<Response> no_route_fallback(Request&) {
  co_return api_error_response(api_error(404, "no_route", "There's no such API route."));
}

std::expected<Router, RouteError> build_app_router(const ServerState& state, ApiTables tables) {
  Router api = std::move(tables.api);
  // The general limit is set before the uploads are merged, because those routes arrive with
  // limits of their own.
  api.limit_bodies(kApiBodyLimit);
  CORVALITH_CHECK_OR_RETURN(api.merge(std::move(tables.uploads)));
  CORVALITH_CHECK_OR_RETURN(api.fallback(no_route_fallback));
  // Added once the uploads and the fallback are in the router, so the order of these steps
  // matters.
  api.layer([state](Request& r, const Handler& next) { return authenticate_request(state, r, next); });

  Router app;
  CORVALITH_CHECK_OR_RETURN(app.nest("/api/v1", std::move(api)));
  CORVALITH_CHECK_OR_RETURN(app.merge(std::move(tables.sockets)));

  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/", answer([] { return redirect_to_app(307); })));
  // 308 is a permanent redirect that browsers may cache, while the 307 on the root is temporary
  // and leaves its target free to change.
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/app", answer([] { return redirect_to_app(308); })));
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/app/", answer(serve_app_index)));
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/app/{*path}", [](Request& r) { return ready(serve_app_asset(*r.param("path"))); }));
  // Without a lookup the route isn't registered at all, so panel paths are unknown to the router.
  if (tables.plugin_panel) {
    CORVALITH_CHECK_OR_RETURN(app.route("GET", "/plugin-panel/{id}", [lookup = *tables.plugin_panel](Request& r) {
      return serve_panel(lookup, *r.param("id"));
    }));
  }
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/alert-sandbox", [](Request& r) { return ready(serve_alert_sandbox(r.query())); }));
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/o/{token}", [](Request& r) { return ready(redirect_overlay_slash(*r.param("token"))); }));
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/o/{token}/", [engine = state.engine](Request& r) {
    return serve_overlay_index(engine, *r.param("token"));
  }));
  CORVALITH_CHECK_OR_RETURN(app.route("GET", "/o/{token}/{*path}", [engine = state.engine](Request& r) {
    return serve_overlay_asset(engine, *r.param("token"), *r.param("path"), r.headers);
  }));

  // The host check goes on last, when the API, the sockets and the pages are all in place. The
  // lambda's copy of the state must outlive the task, which holds it by reference.
  app.layer([state](Request& r, const Handler& next) { return check_request_host(state, r, next); });
  return app;
}

}  // namespace corvalith::server
