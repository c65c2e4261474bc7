/*
 * Lists the collection's missing files, points one at a new place and searches a folder for them.
 * The list and the relink become Studio commands and use the shared answer helpers. The search
 * checks its folder here, then calls the engine's Studio host directly and turns its errors into
 * replies itself.
 */
#include "server/routes/studio/sources/missing_files_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// Counted on the decoded string, so a letter outside ASCII uses up more than one.
constexpr std::size_t kPathLimit = 4096;  // bytes

struct FolderBody {
  std::string folder;
};
CORVALITH_JSON_RECORD(FolderBody);
CORVALITH_JSON_RECORD_FORM(FolderBody, "FolderBody", json::field("folder", &FolderBody::folder))

// One entry of the missing-files list with the place it goes to; "to" empty clears it.
struct ReplaceFileBody {
  std::string source;
  std::optional<std::string> parent;
  std::string kind;
  std::string key;
  std::string path;
  std::string to;
};
CORVALITH_JSON_RECORD(ReplaceFileBody);
// Only parent may be left out, and null counts as none. An entry sent back straight from the list
// also carries a label, which has no field here and is passed over.
CORVALITH_JSON_RECORD_FORM(ReplaceFileBody, "ReplaceFileBody", json::field("source", &ReplaceFileBody::source),
                           json::field("parent", &ReplaceFileBody::parent, json::kDefault),
                           json::field("kind", &ReplaceFileBody::kind), json::field("key", &ReplaceFileBody::key),
                           json::field("path", &ReplaceFileBody::path), json::field("to", &ReplaceFileBody::to))

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool is_whole_path(std::string_view path) {
  if (path.starts_with('/')) return true;
  // Two separators of either kind start a network path. A single backslash, as in "\clips", isn't
  // enough: Windows reads it against the current drive.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
  // The separator after the colon is required, since "C:a.mp4" depends on that drive's current
  // folder. The size test comes first and keeps the three indexes in range.
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && is_separator(path[2]);
  return drive;
}

async::Task<Response> search_missing_files_route(ServerState state, Request& request) {
  auto read = read_json_body<FolderBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Checked before the host is asked for, so a bad folder is a 400 whether or not a desktop Studio
  // is there.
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

async::Task<Response> missing_files_route(ServerState state, Request&) {
  auto answering = answer_studio_json(state, studio::command::MissingFiles{});
  co_return co_await std::move(answering);
}

async::Task<Response> relink_file_route(ServerState state, Request& request) {
  auto read = read_json_body<ReplaceFileBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Together these name what holds the file. When parent is set, source is the name of a filter on
  // that parent.
  studio::command::FileHolder holder{std::move(body->source), std::move(body->parent), std::move(body->kind),
                            std::move(body->key)};
  studio::StudioCommand command = studio::command::RelinkFile{std::move(body->path), std::move(body->to),
                                                              std::move(holder)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

void add_missing_files_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The handler keeps its own copy of state, because it is called long after this function has
  // returned.
  handlers.push_back({"POST", "/studio/engine/missing-files/search",
                      [state](Request& r) { return search_missing_files_route(state, r); }});
  bind_studio_route(state, handlers, "GET", "/studio/engine/missing-files", missing_files_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/missing-files", relink_file_route);
}

}  // namespace corvalith::server
