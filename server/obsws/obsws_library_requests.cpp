/*
 * Lists and switches scene collections and profiles, and creates collections, all through calls on
 * the Studio's library. One set of helpers serves both kinds; the kind ("collections" or
 * "profiles") and the client's member names are passed in. Clients work with names while the
 * library switches by id, so a switch first fetches the list, finds the entry and then sends its
 * id. Library errors are turned into obs-websocket errors before they leave.
 */
#include "server/obsws/obsws_library_requests.hpp"

#include <utility>

#include "base/text/whitespace.hpp"
#include "engine/tasks/studio_library.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

namespace op = studio::shelf_op;

// Gives null for a non-object, an absent member or one that is not text, so callers need a single
// test before get_ref. The pointer leads into `object`.
const json::Value* text_member(const json::Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(std::string(name));
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

// Shared by listing and switching, so both report a failed library call in the same way.
async::Task<engine::ObswsResult<json::Value>> list_kind(const engine::EngineRef& engine, std::string kind) {
  auto listing = engine::studio_library_call(engine, std::move(kind), op::List{});
  auto listed = co_await std::move(listing);
  if (!listed) co_return std::unexpected(obsws_status_from_error(listed.error()));
  co_return std::move(*listed);
}

// The member names are views held across a suspension, so they must outlive the task; the callers
// pass literals.
async::Task<engine::ObswsResult<json::Value>> list_names(engine::EngineRef engine, std::string kind,
                                                         std::string_view current_member, std::string_view names_member) {
  auto listing = list_kind(engine, std::move(kind));
  auto listed = co_await std::move(listing);
  if (!listed) co_return std::unexpected(std::move(listed.error()));
  auto [current, names] = library_listing_names(*listed);
  json::Value out = json::Value::object();
  out[std::string(current_member)] = std::move(current);
  json::Value list = json::Value::array();
  for (auto& n : names) list.push_back(std::move(n));
  out[std::string(names_member)] = std::move(list);
  co_return out;
}

}  // namespace

// Unlike list_kind, a failed call is not reported: the caller gets an empty name and no names, and
// can't tell that from a library that lists nothing.
async::Task<std::pair<std::string, std::vector<std::string>>> obsws_library_names(engine::EngineRef engine,
                                                                                std::string kind) {
  auto listing = engine::studio_library_call(engine, std::move(kind), op::List{});
  auto listed = co_await std::move(listing);
  if (!listed) co_return std::pair<std::string, std::vector<std::string>>{};
  co_return library_listing_names(*listed);
}

namespace {

// By name first, then by id; the first match in the library's order wins.
async::Task<engine::ObswsResult<json::Value>> switch_to(engine::EngineRef engine, std::string kind, std::string wanted) {
  // `kind` is copied here because the switch call further down needs it again.
  auto listing = list_kind(engine, kind);
  auto listed = co_await std::move(listing);
  if (!listed) co_return std::unexpected(std::move(listed.error()));
  // Points into `listed`, which must stay untouched until the id has been copied into the switch
  // call.
  const json::Value* match = nullptr;
  if (const auto it = listed->find("list"); it != listed->end() && it->is_array()) {
    for (const auto& entry : *it) {
      if (!entry.is_object()) continue;
      const auto* name = text_member(entry, "name");
      const auto* id = text_member(entry, "id");
      // Name and id are both tested on each entry in a single pass, so an earlier entry whose id
      // matches is taken before a later one whose name does.
      if ((name != nullptr && name->get_ref<const std::string&>() == wanted) ||
          (id != nullptr && id->get_ref<const std::string&>() == wanted)) {
        match = &entry;
        break;
      }
    }
  }
  const auto* id = match != nullptr ? text_member(*match, "id") : nullptr;
  // Covers two cases: no entry matched, or the matching entry has no text id and so can't be
  // switched to.
  if (id == nullptr) {
    co_return std::unexpected(engine::obsws_request_error(engine::kObswsResourceNotFound, "No entry was found by that name."));
  }
  auto switching = engine::studio_library_call(engine, std::move(kind), op::Switch{id->get<std::string>()});
  auto switched = co_await std::move(switching);
  if (!switched) co_return std::unexpected(obsws_status_from_error(switched.error()));
  co_return nullptr;
}

// Checks the request's member before the library is asked, so a request without a name costs no
// library call.
async::Task<engine::ObswsResult<json::Value>> switch_request(engine::EngineRef engine, std::string kind,
                                                             const json::Value& data, std::string_view member) {
  auto wanted = require_string(data, member);
  if (!wanted) co_return std::unexpected(std::move(wanted.error()));
  auto switching = switch_to(std::move(engine), std::move(kind), std::move(*wanted));
  co_return co_await std::move(switching);
}

async::Task<engine::ObswsResult<json::Value>> create_collection(engine::EngineRef engine, const json::Value& data) {
  auto name = require_string(data, "sceneCollectionName");
  if (!name) co_return std::unexpected(std::move(name.error()));
  // The name is created without the whitespace around it: " Show " becomes "Show".
  auto creating = engine::studio_library_call(engine, "collections",
                                              op::Create{std::string(base::trim(*name)), false});
  auto created = co_await std::move(creating);
  if (!created) co_return std::unexpected(obsws_status_from_error(created.error()));
  co_return nullptr;
}

}  // namespace

// Must stay in step with handle_library_request, which takes whatever its four tests don't match
// as CreateSceneCollection.
bool is_library_request(std::string_view type) {
  return type == "GetSceneCollectionList" || type == "SetCurrentSceneCollection" ||
         type == "CreateSceneCollection" || type == "GetProfileList" || type == "SetCurrentProfile";
}

// The listing names its current entry by id, and this looks up the name. With current "b2" and
// entries a1 "Home" and b2 "Show", it gives "Show" and the names Home, Show. Entries without a
// text name are left out.
std::pair<std::string, std::vector<std::string>> library_listing_names(const json::Value& listing) {
  const auto* current_id = text_member(listing, "current");
  const std::string id = current_id != nullptr ? current_id->get<std::string>() : std::string();
  // Starts as the id, so if no named entry carries it the client is given the id itself.
  std::string current = id;
  std::vector<std::string> names;
  if (listing.is_object()) {
    if (const auto it = listing.find("list"); it != listing.end() && it->is_array()) {
      for (const auto& entry : *it) {
        const auto* name = text_member(entry, "name");
        if (name == nullptr) continue;
        names.push_back(name->get<std::string>());
        const auto* entry_id = text_member(entry, "id");
        // The loop goes on after a match because the remaining names are still to be collected; if
        // two entries shared the id, the later name would stand.
        if (entry_id != nullptr && entry_id->get_ref<const std::string&>() == id) current = names.back();
      }
    }
  }
  return {std::move(current), std::move(names)};
}

// `data` is held here by value because switch_request and create_collection take it by reference
// and may run after a suspension. Moving `engine` in each branch is fine, as each one returns.
async::Task<engine::ObswsResult<json::Value>> handle_library_request(engine::EngineRef engine, std::string type,
                                                                     json::Value data) {
  if (type == "GetSceneCollectionList") {
    auto listing = list_names(std::move(engine), "collections", "currentSceneCollectionName", "sceneCollections");
    co_return co_await std::move(listing);
  }
  if (type == "GetProfileList") {
    auto listing = list_names(std::move(engine), "profiles", "currentProfileName", "profiles");
    co_return co_await std::move(listing);
  }
  if (type == "SetCurrentSceneCollection") {
    auto switching = switch_request(std::move(engine), "collections", data, "sceneCollectionName");
    co_return co_await std::move(switching);
  }
  if (type == "SetCurrentProfile") {
    auto switching = switch_request(std::move(engine), "profiles", data, "profileName");
    co_return co_await std::move(switching);
  }
  auto creating = create_collection(std::move(engine), data);
  co_return co_await std::move(creating);
}

}  // namespace corvalith::server
