// Every route of the local API under /api/v1, in registration order: the
// main table, the Studio table, the feature tables (clips first) and the
// upload routes. One constant table from which the router binds the routes
// whose handlers are built, the audit names a request's route template and
// the API documents list their operations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/api_key_scope.hpp"

namespace corvalith::server {

enum class RouteGroup : std::uint8_t {
  Main,
  Studio,
  Clips,
  GoLive,
  Schedule,
  AutoReplies,
  RemoteDevices,
  Plugins,
  Automations,
  Store,
  Uploads,
};

struct ApiRoute {
  std::string_view method;
  std::string_view path;  // a template: `{name}` takes one segment
  RouteGroup group;
};

[[nodiscard]] std::span<const ApiRoute> api_route_table();

// The template of the first row whose path fits (methods are not looked at),
// "/(refused)" for a path the access lists refuse, "/(unknown)" for no row.
// A query is dropped.
[[nodiscard]] std::string route_template_for_path(std::string_view path);

// The scopes whose keys may call the route, in scope order.
[[nodiscard]] std::vector<core::ApiKeyScope> route_scopes(const ApiRoute& route);
// Whether an owner's remote device is kept off the route (it stays on the PC).
[[nodiscard]] bool route_pc_only(const ApiRoute& route);

}  // namespace corvalith::server
