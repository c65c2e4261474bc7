// The application router: the API tables under /api/v1 behind the request
// authentication with their body limits and the API fallback, the sockets,
// the pages of the web interface and of the overlays, and the Host check
// around everything. The API tables themselves plug in through ApiTables.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "server/http/router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::uint64_t kApiBodyLimit = 1'048'576;
inline constexpr std::uint64_t kUploadSlack = 65'536;

// The body limits of the upload routes: a file size plus 64 KiB.
struct UploadLimit {
  std::string_view method;
  std::string_view path;
  std::uint64_t limit;
};
inline constexpr UploadLimit kUploadLimits[] = {
    {"POST", "/media", 50ull * 1024 * 1024 + kUploadSlack},
    {"POST", "/export", 50ull * 1024 * 1024 + kUploadSlack},
    {"POST", "/import/streamlabs/preview", 20ull * 1024 * 1024 + kUploadSlack},
    {"POST", "/designs/import", 100ull * 1024 * 1024 + kUploadSlack},
    {"POST", "/studio/engine/library/collections/overlay/preview", 150ull * 1024 * 1024 + kUploadSlack},
    {"POST", "/plugins", 2ull * 1024 * 1024 + kUploadSlack},
    {"PUT", "/tips/brand/{kind}", 3'000'000 + kUploadSlack},
    {"DELETE", "/tips/brand/{kind}", 3'000'000 + kUploadSlack},
    {"POST", "/import", 2ull * 1024 * 1024 * 1024 + kUploadSlack},
};
// The limit an upload route carries; none for any other route.
std::optional<std::uint64_t> upload_limit(std::string_view method, std::string_view path);

// Until the API tables bring theirs: every path is "/(unknown)", and no API
// key or remote device may reach any route.
ApiAccessRules closed_access_rules();

using PanelLookup = std::function<async::Task<engine::EngineResult<json::Value>>(std::string id)>;

// What the API's route tables bring to the application.
struct ApiTables {
  Router api;      // every API route, paths inside /api/v1
  Router uploads;  // the upload routes, each with its limit from kUploadLimits already set
  Router sockets;  // the overlay socket route
  ApiAccessRules rules = closed_access_rules();
  std::optional<PanelLookup> plugin_panel;  // the plug-in manager's panel request
};
using ApiTablesBuilder = std::function<std::expected<ApiTables, RouteError>(const ServerState& state)>;

// No API routes yet: the API answers its fallback, keys and remote devices are refused.
std::expected<ApiTables, RouteError> no_api_tables(const ServerState& state);

async::Task<Response> check_request_host(const ServerState& state, Request& request, const Handler& next);
async::Task<Response> no_route_fallback(Request& request);

std::expected<Router, RouteError> build_app_router(const ServerState& state, ApiTables tables);

}  // namespace corvalith::server
