// The obs-websocket requests on the Studio library: the scene collections and
// profiles listed by name, one made current by its name or its library id, and
// a new empty collection. The library's ids are never sent to the client.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_library_request(std::string_view type);

// Only for the types `is_library_request` names.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_library_request(engine::EngineRef engine,
                                                                                   std::string type,
                                                                                   json::Value data);

// A library listing's current entry's name (its id when no entry has that id)
// and every entry's name, in the library's order.
[[nodiscard]] std::pair<std::string, std::vector<std::string>> library_listing_names(const json::Value& listing);

// The same for one kind ("collections" or "profiles") as the library lists it
// now; a listing that fails gives an empty name and no names, which no event
// reads as a change.
[[nodiscard]] async::Task<std::pair<std::string, std::vector<std::string>>> obsws_library_names(engine::EngineRef engine,
                                                                                              std::string kind);

}  // namespace corvalith::server
