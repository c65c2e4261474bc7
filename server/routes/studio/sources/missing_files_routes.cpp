#include "server/routes/studio/sources/missing_files_routes.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

constexpr std::size_t kPathLimit = 4096;  // bytes

struct FolderBody {
  std::string folder;
};
CORVALITH_JSON_RECORD(FolderBody);
CORVALITH_JSON_RECORD_FORM(FolderBody, "FolderBody", json::field("folder", &FolderBody::folder))

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool is_whole_path(std::string_view path) {
  if (path.starts_with('/')) return true;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && is_separator(path[2]);
  return drive;
}

async::Task<Response> search_missing_files_route(ServerState state, Request& request) {
  auto read = read_json_body<FolderBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  if (body->folder.size() > kPathLimit || !is_whole_path(body->folder)) {
    co_return invalid_reply(std::string(kWholeFolderRule));
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return engine_error_reply(std::move(host.error()));
  auto searching = (*host)->search_missing_files(std::move(body->folder));
  auto found = engine::from_host(co_await std::move(searching));
  if (!found) co_return engine_error_reply(std::move(found.error()));
  co_return json_reply(200, json::value_to_text(*found));
}

void add_missing_files_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"POST", "/studio/engine/missing-files/search",
                      [state](Request& r) { return search_missing_files_route(state, r); }});
}

}  // namespace corvalith::server
