/*
 * Joins the handlers that exist to the rows of the route table and sorts them into one router per
 * group. Handlers are matched first, so a duplicate or a stray one stops the build before any
 * route is made. Then rows become routes, the clips group gets its guard, and the groups are
 * merged into one API router. Uploads stay in a router of their own, and the access rules are
 * attached as callbacks.
 */
#include "server/routes/api_router.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "base/try.hpp"
#include "server/routes/api_routes.hpp"
#include "server/access/key_scopes.hpp"
#include "server/access/remote_roles.hpp"

namespace corvalith::server {

namespace {

// Rests on Uploads being the last enumerator; a group added after it would index past the array of
// routers.
constexpr std::size_t kGroupCount = static_cast<std::size_t>(RouteGroup::Uploads) + 1;

}  // namespace

std::expected<ApiTables, RouteError> build_api_tables(std::vector<RouteHandler> handlers, Router sockets) {
  const auto table = api_route_table();
  // Each row's handler, and the paths with at least one built method.
  std::vector<bool> bound(handlers.size(), false);
  std::vector<std::optional<std::size_t>> row_handler(table.size());
  std::set<std::string_view> built_paths;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const ApiRoute& row = table[r];
    for (std::size_t i = 0; i < handlers.size(); ++i) {
      if (handlers[i].method != row.method || handlers[i].path != row.path) continue;
      // An index already set means that an earlier handler took this row.
      if (row_handler[r]) return std::unexpected(RouteError{"two handlers for " + std::string(row.method) + " " + std::string(row.path)});
      bound[i] = true;
      row_handler[r] = i;
      built_paths.insert(row.path);
    }
  }
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    if (!bound[i]) {
      return std::unexpected(RouteError{"no route " + std::string(handlers[i].method) + " " +
                                        std::string(handlers[i].path) + " in the route table"});
    }
  }

  std::array<Router, kGroupCount> groups;
  Router uploads;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const ApiRoute& row = table[r];
    // A method not built yet at a path that has others answers as any unbuilt
    // route does, not 405, so the path's methods are the documents' ones.
    if (!row_handler[r] && !built_paths.contains(row.path)) continue;
    // The handler is moved out, which relies on each row being a different method and path: a
    // repeated row would find its handler already emptied.
    Handler handler = row_handler[r] ? std::move(handlers[*row_handler[r]].handler) : Handler(no_route_fallback);
    if (row.group == RouteGroup::Uploads) {
      // Each upload route carries its own limit, so it is limited alone and then joined.
      Router one;
      CORVALITH_CHECK_OR_RETURN(one.route(row.method, row.path, std::move(handler)));
      if (auto limit = upload_limit(row.method, row.path)) one.limit_bodies(*limit);
      CORVALITH_CHECK_OR_RETURN(uploads.merge(std::move(one)));
    } else {
      CORVALITH_CHECK_OR_RETURN(groups[static_cast<std::size_t>(row.group)].route(row.method, row.path, std::move(handler)));
    }
  }
  // Laid on the clips group before the merge, so the other groups don't get the guard.
  groups[static_cast<std::size_t>(RouteGroup::Clips)].layer(clips_pc_only_guard);

  ApiTables out;
  // Stops before the last group: upload rows went to their own router above, so that slot of the
  // array is empty. With 11 groups, indexes 0 to 9 are merged.
  for (std::size_t g = 0; g + 1 < kGroupCount; ++g) CORVALITH_CHECK_OR_RETURN(out.api.merge(std::move(groups[g])));
  out.uploads = std::move(uploads);
  out.sockets = std::move(sockets);
  out.rules = api_access_rules();
  return out;
}

async::Task<Response> clips_pc_only_guard(Request& request, const Handler& next) {
  // The remote mark refuses even with a loopback peer. A request with neither a mark nor a known
  // peer goes on to the handler.
  if (request.remote || (request.peer && !request.peer->is_loopback())) {
    co_return api_error_response(api_error(403, "forbidden", "Clips are managed at this computer.",
                                           "Open Corvalith on the PC to browse, edit or send clips."));
  }
  auto inner = next(request);
  co_return co_await std::move(inner);
}

ApiAccessRules api_access_rules() {
  ApiAccessRules r;
  r.route_template = [](std::string_view path) { return route_template_for_path(path); };
  r.key_scope_allows = [](std::span<const core::ApiKeyScope> scopes, std::string_view method,
                          std::string_view path) { return check_key_scope(scopes, method, path); };
  r.remote_role_allows = [](RemoteRole role, std::string_view method, std::string_view path) {
    return remote_role_allows(role, method, path);
  };
  r.remote_role_refusal = role_refusal;
  return r;
}

}  // namespace corvalith::server
